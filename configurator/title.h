// The program's title, its notice and its usage text.
#pragma once

#include <string>

// The title string in code page 437: the name and version, then the small square 0xFE, a
// blank and the notice. The top row shows the part before the square, the bottom row the
// notice.
extern const char cfgtitle[];
extern const char cfgusage[];

// The part of the title shown on the top row ("Opaltune Configuration v1.1 ").
std::string cfgtitlename();
// The notice after the square and its blank.
std::string cfgnotice();
// The whole title as a terminal shows it (UTF-8), for standard error.
std::string cfgtitleline();
