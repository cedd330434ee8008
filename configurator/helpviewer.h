// The help text viewer on F1: the program's own text on the whole desktop, scrolled with
// the cursor keys.
#pragma once

constexpr int cfghelplines = 76;
extern const char* const cfghelptext[cfghelplines];

// Shows the help text until Esc or q; not entered again while it runs.
void cfghelp();
// The first line shown after key (a PC key code) when line top is first now, or -1 when
// the key closes the viewer.
int cfghelpscroll(int top, int key);
