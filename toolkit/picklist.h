// Pick lists and the file picker. A pick list lays an array of strings out in as many
// columns as fit its window and lets the user move a bar over them (cursor keys, paging,
// first letters, the mouse); the file picker lists a directory (subdirectories first, then
// the files matching a pattern, shown without their extension) and walks the tree until
// the user picks a file.
#pragma once

#include "toolkit/keyboard.h"

// Most entries the file picker lists; the rest of a directory is left out.
extern int twpickmax;

// Index of the chosen string, or -1 on Esc (error 1) or failure (error 8 when a string is
// wider than the window's interior, 5 when the window has no interior row, 3 for an empty
// list, or twopen's error). items ends with NULL. right -1 fits the window to the widest
// string. The open function runs once the window is open and filled, with it active.
int twpicklist(int top, int left, int bottom, int right, int boxtype, int borderattr,
               int windowattr, int barattr, const char* const* items, int initial, TwFunc open);

// Full PC name of the chosen file without its extension, in a static buffer overwritten by
// the next call; NULL on Esc (error 1) or failure (2 no memory, 24 nothing to list, 26 a
// directory that does not exist). attrs: border attribute low 16 bits, window attribute
// high 16 bits. bottom is computed from the cursor row and the number of entries; right
// -1 fits the widest entry; showtitle puts the directory and pattern on the top frame.
// The program's current directory never changes.
char* twpickfile(int top, int left, int bottom, int right, int boxtype, long attrs, int barattr,
                 int showtitle, const char* filespec, TwFunc open);
