// Inside the maintenance layer: the pieces its commands share.
#pragma once

#include "toolkit/keyboard.h"

#include <string>

// The long commands run with the exit question on Ctrl-Break and the hot keys off:
// breakexit cleared and the hot-key list taken away (returned for dbmkeyson).
HotKeyEntry* dbmkeysoff();
// breakexit set again and the hot keys given back.
void dbmkeyson(HotKeyEntry* saved);

// Keys typed ahead of the next question thrown away.
void dbmdiscardkeys();
// A key typed while long work runs, or 0 when none waits; the idle hook keeps the clock.
int dbmtypedkey();

// A window with a single-line frame and a shadow, in the window colours; any toolkit
// failure is fatal exit 1.
void dbmopenwindow(int top, int left, int bottom, int right);
// text centred on the active window's first row in the title colour, sent to the terminal
// as long work allows (at most about 30 times a second).
void dbmshowtitle(const std::string& text);
// What was drawn in a window during long work goes to the terminal likewise.
void dbmdrawn();
// What was drawn goes to the terminal now, whatever was sent a moment ago.
void dbmshownow();

// The name prompt: a window on rows top..top+2 from column 3 to right with title on its
// frame and one upper-case file-name field of width characters over buffer (blank, or
// keep 1 showing what buffer holds). With checkblank an empty or blank text is refused.
// 0 accepted, 1 Esc; the window stays open. Toolkit failures are fatal exit 1.
int dbmaskname(int top, int right, const char* title, char* buffer, int width, int keep,
               bool checkblank);

// The file picker over the databases (*.TRX) at row top: true with the picked name (full,
// no extension). Esc gives false quietly; an empty place or a DOS error gives false after
// its message; any other toolkit failure is fatal exit 1.
bool dbmpickdatabase(int top, std::string& picked);

// Leading and trailing white space taken off, in place.
void dbmtrim(char* text);

// The current database is closed, or gone: curdb and the index reached through it cleared.
void dbmforgetcurrent();
