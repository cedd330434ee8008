#include "shell/app.h"
#include "toolkit/windows.h"

void appdrawdesktop() {
    // The desktop is a frameless window over the whole screen; the menu bar covers row 0
    // and the status line row 24, rows 1-23 show the fill character.
    long attrs = (static_cast<long>(appconfig.windowTextAttr) << 16) | appconfig.windowBorderAttr;
    if (!twopen(0, 0, 24, 79, 5, attrs)) appfatal(EXIT_WINDOWING);
    if (twfill(1, 0, 23, 79, appconfig.fillChar, appconfig.windowTextAttr) != TW_OK)
        appfatal(EXIT_WINDOWING);
}
