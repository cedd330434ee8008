// The ways out of the configuration program: Save (exit 0), Quit without saving (exit 1),
// and the failure exits, each with its message on standard error.
#pragma once

#include <string>

// Exit codes.
enum {
    CFGEXIT_SAVED = 0,
    CFGEXIT_QUIT = 1,
    CFGEXIT_WINDOWING = 1,
    CFGEXIT_USAGE = 2,
    CFGEXIT_MEMORY = 3,
    CFGEXIT_CANNOTOPEN = 5,
    CFGEXIT_VERSION = 6,
    CFGEXIT_NOTFOUND = 7,
    CFGEXIT_READ = 8,
    CFGEXIT_WRITE = 9,
    CFGEXIT_HELP = 10,
    CFGEXIT_OSVERSION = 11,
    CFGEXIT_BADTAG = 12,
};

// What a failure message is made of besides its fixed text.
struct CfgFatalTexts {
    std::string toolkit; // the toolkit's error text (exit 1)
    std::string reason;  // the system's reason (exits 5, 8, 9)
    int version = 0;     // the version found in the file (exit 6)
};

// The whole text written on standard error for an exit code.
std::string cfgfatalmessage(int code, const CfgFatalTexts& texts);
// The exit code for a load or save failure (cfgerror).
int cfgexitcode(int cfgerr);

// Ends the program with code: the screen cleared (for exit 2 the user's screen put back),
// the terminal given back, the message written. Does not return.
[[noreturn]] void cfgfatal(int code);
// Quit without saving: the user's screen back, exit 1.
[[noreturn]] void cfgquit();
// Save: the working block written into spinfile, the user's screen back, exit 0; a
// failure ends with its own exit code and message instead.
[[noreturn]] void cfgsave();
