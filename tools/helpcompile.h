// The help compiler: turns a readable help source into the binary help file the help
// window reads. The source format is described at the top of helpc.cpp and in
// help/README.md.
#pragma once

#include <string>
#include <string_view>

// Compiles source into the bytes of a help file. False with a message naming the source
// line ("line 12: ...") when the source is wrong; out is then untouched.
bool helpcompile(std::string_view source, std::string& out, std::string& error);
