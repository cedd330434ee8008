// Text from outside the program (a file name from the command line, a name read from a
// file) shown on standard error or the terminal outside the screen grid: control bytes in
// it would be obeyed by the terminal (a name holding ESC ] 0 ; sets the window title), so
// they are shown as escapes instead.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// text with every control character written as \xHH: the C0 bytes 0x00-0x1F, DEL 0x7F,
// and the C1 controls 0x80-0x9F, whether they come as single bytes or as UTF-8 (C2 80 to
// C2 9F). Other UTF-8 sequences and every other byte are kept as they are.
std::string visibletext(std::string_view text);

} // namespace platform
