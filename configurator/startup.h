// Start-up of the configuration program, in its fixed order, and the run of its menu.
#pragma once

#include "config/configblock.h"

// The whole program: start-up, then the menu until Save or Quit ends the process.
int cfgmain(int argc, char** argv);

// Whether the first argument asks for help (/? or /h, also with '-').
bool cfghelpswitch(int argc, char** argv);
// Applies the switches among the arguments (groups of letters after '/' or '-', case
// ignored; other arguments are ignored) to block and to the screen at once. 0, or -1 at
// the first letter that is no switch.
int cfgswitches(int argc, char** argv, ConfigBlock& block);
// Shows a critical-error line in the red error window; the failing call then fails.
int cfgcriterr(int code, int devinfo);
