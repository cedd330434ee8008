// The program shell of spinfile: start-up, command line, the normal and the fatal exit,
// the break and critical-error hooks and the clock, and the state the whole program
// shares with them.
#pragma once

#include "config/configblock.h"

#include <csignal>
#include <string>

struct IsamDb;

// The program's settings: its own copy of the configuration block, carried in the
// executable as initialised data. Command-line switches change this copy only.
extern ConfigBlock appconfig;

// The open album database; nullptr until start-up has opened or created it.
extern IsamDb* curdb;

extern volatile sig_atomic_t breakflag; // 1 after Ctrl-C; cleared only by appidle
extern int breakexit; // while non-zero, appidle turns a pending break into the exit question
extern int clockon;   // while non-zero, appidle keeps the clock up to date
extern int diskerror; // set by appcriterr for drive errors
extern int aboutshown;

// Exit codes.
enum {
    EXIT_WINDOWING = 1,
    EXIT_USAGE = 2,
    EXIT_MEMORY = 3,
    EXIT_DATABASE = 4,
    EXIT_OSVERSION = 10,
    EXIT_TOOBIG = 11,
};

// Environment checks, hooks, hot keys, the user's screen saved, the video options.
void appstartup();
// Switches and the database name, in order; a bad switch is fatal exit 2.
void appargs(int argc, char** argv);
// Ends the program with code (1-4 write their message first); does not return.
[[noreturn]] void appfatal(int code);
// The normal exit: the user's screen back, exit code 0; does not return.
[[noreturn]] void appexit();
// Runs on Ctrl-C / Ctrl-Break: only records the request.
void appbreak();
// The keyboard idle hook: the clock, and a pending break request.
void appidle();
// The critical-error handler: the line for a DOS error code (low byte used) and device
// information word (low byte the drive, 0 for A:) shown in the error window; drive errors
// set diskerror. Always answers "fail" (3): the failing call reports the error itself.
int appcriterr(int code, int devinfo);
// A shadow under the active window; a toolkit error is fatal exit 1.
void appshadow();
// The mouse pointer hidden, its cell remembered, and shown there again.
void apphidemouse();
void appshowmouse();
// The OS shell: the command interpreter on the terminal in its normal mode, the
// database flushed first and the program's screen put back exactly afterwards.
void appshell();
// The About box: the title in a window that explodes open and implodes shut.
void appabout();
// Opens nested windows growing from the centre to the rectangle with rising tones; the
// final window's handle, 0 when out of memory.
int appexplode(int top, int left, int bottom, int right, int boxtype, long attrs);
// Closes the newest exploded window set with falling tones; 0, or 4 when none is open.
int appimplode();
// The system information screen.
void appsysinfo();
// The database name completed and the database opened, or created with its indexes.
void appopendb();
// The desktop under the menu bar: a frameless window over the whole screen.
void appdrawdesktop();
// Runs each time the help window opens: shadow, title, Esc closes it, Alt-X asks to exit.
void apphelpopen();
// The help file beside the executable, attached on F1, and the normal help window.
void apphelpsetup();
// The help file beside the executable, named as a PC file ("C:\\DIR\\SPINFILE.HLP") from
// the executable's Linux directory (ending in '/'); just "SPINFILE.HLP" when that is unknown.
std::string apphelpfilename(const std::string& programdir);
