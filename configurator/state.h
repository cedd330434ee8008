// What the whole configuration program shares: the working block it edits, the factory
// block Reset restores, the colours of its own screens, and what it keeps of the user's
// terminal to give back at the end.
#pragma once

#include "config/configblock.h"
#include "toolkit/screen.h"

#include <csignal>

// The block being edited: loaded from spinfile, changed in place by every command,
// written back by Save. Before the load it holds only the marker.
extern ConfigBlock cfgblock;
// The factory settings, copied over the working block by Reset.
extern const ConfigBlock cfgfactory;
// The working block as it stood when the screen was built (after the switches). The
// program's own windows, menus and prompts take their colours from it, so edits show in
// the sample windows only and the program itself changes colour at its next start.
extern ConfigBlock cfgown;

// The VIDEO_MONO bit as it stood after the switches were read.
extern uint8_t cfgmonoatstart;
// Set by Ctrl-C / Ctrl-Break and never read: the keys do nothing while the program runs.
extern volatile sig_atomic_t cfgbreakflag;

// The user's screen and the console's attribute and cursor (0-based) at start-up.
extern ScreenImage cfgsavedscreen;
extern int cfgsavedattr;
extern int cfgsavedrow, cfgsavedcol;
extern bool cfgmousepresent;

// Two attributes in one argument: low in the low 16 bits, high in the high 16 bits.
long cfgpair(int low, int high);
// A shadow under the active window in the program's own shadow colour; on failure the
// program ends (exit 1).
void cfgshadow();
// The mouse pointer hidden with its cell remembered, and shown there again.
void cfghidemouse();
void cfgshowmouse();
// Any toolkit result above 1 (Esc) ends the program with exit 1.
void cfgcheck(int twresult);
