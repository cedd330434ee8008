// The help system of the program: the help file beside the executable, the help window's
// place, and what happens each time it opens.
#include "platform/programdir.h"
#include "shell/app.h"
#include "shell/mainmenu.h"
#include "shell/prompts.h"
#include "toolkit/help.h"
#include "toolkit/windows.h"

#include <cstdio>

namespace {

// twhelpinit keeps (and upper-cases) the caller's text, so it lives as long as the program.
char helpfile[4096];

} // namespace

void apphelpsetup() {
    std::snprintf(helpfile, sizeof helpfile, "%sSPINFILE.HLP", platform::programdir().c_str());
    long attrs = (static_cast<long>(appconfig.helpTextAttr) << 16) | appconfig.helpWindowAttr;
    if (twhelpinit(helpfile, KC_F1, attrs, appconfig.helpReferencedTextAttr,
                   appconfig.helpSelectionBarAttr, apphelpopen) > 0)
        appfatal(EXIT_WINDOWING);
    appnormalhelpwindow();
}

void apphelpopen() {
    appshadow();
    twesc = 1;
    twtitle("Help", 1, appconfig.helpWindowAttr);
    twbordertext("ESC=Exit", 1, 2, appconfig.helpWindowAttr);
    // The help window suspends the program's hot keys; the exit question stays at hand.
    twhotkey(KC_ALT_X, appexitconfirm, 0);
}
