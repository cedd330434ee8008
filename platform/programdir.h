// Where the running program's executable lives, for the files shipped beside it.
#pragma once

#include <string>

namespace platform {

// The directory of the running executable as a Linux path ending in '/', found through
// /proc/self/exe (argv[0] may be a bare name found on PATH). Empty when unknown.
std::string programdir();

} // namespace platform
