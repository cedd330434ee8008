// State the start-up keeps for the exits: the user's screen and cursor as they were.
#pragma once

#include "toolkit/screen.h"

extern ScreenImage savedscreen;
extern int savedattr; // text attribute of the console at start-up
extern int savedrow;  // cursor position at start-up, 1-based
extern int savedcol;
extern int mousepresent;
extern const char* appusagenote; // printed after the usage text
