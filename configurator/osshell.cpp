/*
 * Puts up a centred error window with a tone that waits for a key. Runs the command interpreter
 * between a save and a restore of the program's screen, with the cursor shown and the mouse hidden
 * meanwhile; a failed save or start is reported in the error window.
 */
#include "configurator/osshell.h"

#include "configurator/state.h"
#include "platform/process.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstring>

namespace {

constexpr int redattr = 0x4F;

} // namespace

void cfgerrorbox(const char* message) {
    int len = static_cast<int>(std::strlen(message));
    // The window spans len + 4 columns; with 80 columns and a 20-character message, left is 28 and
    // right 51.
    int left = twcols / 2 - (len + 4) / 2;
    if (!twopen(11, left, 13, left + len + 3, 0, cfgpair(redattr, redattr))) cfgcheck(twerror);
    cfgshadow();
    twprintat(0, 0, redattr, " ");
    twprintat(0, 1, redattr, message);
    twsound(500, 5);
    twwaitkey();
    cfgcheck(twclose());
}

void cfgshell() {
    ScreenImage screen = twscreensave();
    if (!screen) {
        cfgerrorbox("Insufficient Memory");
        return;
    }
    twcursoron();
    cfghidemouse();
    // The terminal goes back to its normal mode with the user's own screen on it.
    int status = platform::shellsession("Type EXIT to return to Opaltune Configuration...\n");
    twscreenrestore(screen);
    twcursoroff();
    cfgshowmouse();
    if (status < 0) cfgerrorbox("The command interpreter could not be started.");
}
