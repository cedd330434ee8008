// The program's title and its usage text.
#pragma once

#include <string>

// Three lines, each preceded by a newline and four blanks.
extern const char apptitle[];
// The usage text printed after the title line by fatal exit 2.
extern const char appusage[];

// The title folded into one line: "line 1 ■ line 2 line 3".
std::string apptitleline(const char* title = apptitle);
