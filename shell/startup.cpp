#include "platform/fileio.h"
#include "platform/osinfo.h"
#include "platform/terminal_console.h"
#include "shell/app.h"
#include "shell/appstate.h"
#include "shell/args.h"
#include "shell/prompts.h"
#include "shell/video.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr uint64_t minimumfree = 88000;

// The terminal the program runs on; given back when the process ends.
std::unique_ptr<platform::TerminalConsole> terminal;

} // namespace

void appstartup() {
    // Nothing has changed yet, so these two end the program directly.
    if (platform::osmajorversion() < 2) {
        std::fputs("Requires DOS 2.0 or greater\n", stderr);
        std::exit(EXIT_OSVERSION);
    }
    if (platform::freememory() < minimumfree) {
        std::fputs("Program too big to fit in memory\n", stderr);
        std::exit(EXIT_TOOBIG);
    }

    // Ctrl-C only raises the break flag; SIGTERM and SIGHUP take the normal exit at the
    // next key wait, so nothing in hand is lost.
    platform::TerminalConsole::setbreakhandler(appbreak);
    platform::TerminalConsole::setterminatehook(appexit);

    twhotkey(KC_ALT_J, appshell, 0);
    twhotkey(KC_ALT_X, appexitconfirm, 0);
    twhotkey(KC_SHIFT_F1, appabout, 0);

    terminal = platform::TerminalConsole::open();
    if (!terminal) {
        std::fputs("\aspinfile needs a terminal: its input and output must be a terminal.\n",
                   stderr);
        std::exit(EXIT_WINDOWING);
    }
    platform::setconsole(terminal.get());
    // Disk errors are shown in the error window (so not before there is a screen); the
    // failing call then reports them.
    platform::setcriticalerrorhandler(appcriterr);

    int row, col;
    twgetpos(&row, &col);
    savedrow = row + 1;
    savedcol = col + 1;
    savedattr = twgetcell(row, col) >> 8;
    savedscreen = twscreensave();
    if (!savedscreen) appfatal(EXIT_MEMORY);

    appvideooptions(appconfig);
}

void appargs(int argc, char** argv) {
    switch (appparseargs(argc, argv, appconfig)) {
    case ARGS_BADSWITCH:
        appfatal(EXIT_USAGE);
    case ARGS_NAMETOOLONG:
        appusagenote = "The database name is longer than 79 characters.";
        appfatal(EXIT_USAGE);
    default:
        break;
    }
    if (twmouseinit()) {
        mousepresent = 1;
        twmouselevel(3);
        twmousecursor(0, 0xFFFF, 0x7700);
    }
    apphelpsetup();
}
