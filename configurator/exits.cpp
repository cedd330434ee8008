/*
 * Ends the configuration program on each of its paths: save, quit without saving, and every
 * failure. finish and cfgfatal both clear the idle hook. Only when the program holds a console do
 * they close the windows, hide the mouse and turn the cursor back on. Then they pass the exit code
 * and message to platform::exitwithmessage. cfgfatalmessage builds the message from the code and
 * the texts captured at the moment of failure, and cfgexitcode maps a load or save cfgerror to its
 * exit code.
 */
#include "configurator/exits.h"

#include "config/locate.h"
#include "configurator/state.h"
#include "configurator/title.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/terminal_console.h"
#include "platform/visibletext.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The executable's name in double quotes, used by the open, read and write messages.
const std::string quotedname = std::string("\"") + cfgexename + "\"";

// The user's screen back, the cursor one row above where it stood at start-up.
void restoreuserscreen() {
    if (cfgsavedscreen) {
        twscreenrestore(cfgsavedscreen);
        cfgsavedscreen = nullptr;
    }
    // A start-up row of 0 stays at 0 instead of going to -1.
    twsetpos(cfgsavedrow > 0 ? cfgsavedrow - 1 : 0, cfgsavedcol);
}

// The way out of Save and Quit: every window closed, the user's screen and cursor back.
[[noreturn]] void finish(int code) {
    // Cleared before the windows go, because clockidle draws on the screen whenever the toolkit
    // runs the hook.
    twidlehook = nullptr;
    if (platform::hasconsole()) {
        twcloseall();
        if (cfgmousepresent) twmousehide();
        restoreuserscreen();
        twcursoron();
    }
    platform::exitwithmessage(code, "");
}

} // namespace

std::string cfgfatalmessage(int code, const CfgFatalTexts& t) {
    switch (code) {
    case CFGEXIT_WINDOWING:
        return "\n\aAbnormal program termination!\nWindowing Error: " +
               platform::visibletext(t.toolkit) + "\n";
    case CFGEXIT_USAGE:
    case CFGEXIT_HELP:
        return "\n" + cfgtitleline() + cfgusage;
    case CFGEXIT_MEMORY:
        return "\n\aAbnormal program termination!\nMemory allocation error\n";
    case CFGEXIT_CANNOTOPEN:
        return "\aCould not open " + quotedname + ": " + platform::visibletext(t.reason) + "\n";
    case CFGEXIT_VERSION: {
        char found[32];
        // The version is stored in hundredths: 110 gives "1.10" and 205 gives "2.05", the %.2d
        // keeping the leading zero.
        std::snprintf(found, sizeof found, "%d.%.2d", t.version / 100, t.version % 100);
        return std::string("\n\aIncorrect configuration version.\n    SpinConf ver 1.10\n"
                           "    SpinFile ver ") +
               found + "\n";
    }
    case CFGEXIT_NOTFOUND:
        return "\a\n\n\nError! Could not find patch area.\n";
    case CFGEXIT_READ:
        return "\a\n\n\nError Reading " + quotedname + ": " + platform::visibletext(t.reason) +
               "\n";
    case CFGEXIT_WRITE:
        return "\a\n\n\nError Writing " + quotedname + ": " + platform::visibletext(t.reason) +
               "\n";
    case CFGEXIT_OSVERSION:
        return "\a\n\tRequires DOS 2.0 or greater\n";
    case CFGEXIT_BADTAG:
        return "\nInvalid Tag ID in Color Selection\n";
    default:
        return "";
    }
}

// Any code other than these four becomes exit 5, CFG_CANNOTOPEN included.
int cfgexitcode(int cfgerr) {
    switch (cfgerr) {
    case CFG_READERROR:
        return CFGEXIT_READ;
    case CFG_NOTFOUND:
        return CFGEXIT_NOTFOUND;
    case CFG_WRONGVERSION:
        return CFGEXIT_VERSION;
    case CFG_WRITEERROR:
        return CFGEXIT_WRITE;
    default:
        return CFGEXIT_CANNOTOPEN;
    }
}

void cfgfatal(int code) {
    CfgFatalTexts texts;
    texts.reason = std::strerror(errno); // before anything else can change it
    texts.toolkit = twerrmsg();
    texts.version = cfgblock.version;
    twidlehook = nullptr;
    // A failure can come before the program has taken the terminal: then there is no
    // screen to clear or give back, only the message to write.
    if (platform::hasconsole()) {
        // Usage (exit 2) puts the user's screen back so the usage text appears over it. Every
        // other failure clears the screen to cfgsavedattr.
        if (code == CFGEXIT_USAGE) {
            restoreuserscreen();
        } else {
            twcloseall();
            twcls(cfgsavedattr);
        }
        if (cfgmousepresent) twmousehide();
        twcursoron();
    }
    platform::exitwithmessage(code, cfgfatalmessage(code, texts));
}

void cfgquit() {
    finish(CFGEXIT_QUIT);
}

void cfgsave() {
    // ::cfgsave is the file writer from locate.h, which this function's own name would otherwise
    // hide. On a failure cfgfatal ends the program, so finish is reached only after a successful
    // write.
    if (::cfgsave(cfgblock) != 1) cfgfatal(cfgexitcode(cfgerror));
    finish(CFGEXIT_SAVED);
}
