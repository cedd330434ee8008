#include "shell/app.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

void appdrawdesktop() {
    // The desktop: blank top and bottom lines in the border colour (the menu bar and the
    // status line cover them), rows 1-23 filled with the fill character.
    twfillrect(0, 0, 0, 79, ' ', appconfig.windowBorderAttr);
    twfillrect(24, 0, 24, 79, ' ', appconfig.windowBorderAttr);
    twfillrect(1, 0, 23, 79, appconfig.fillChar, appconfig.windowTextAttr);
}

void appdesktop() {
    twcursoroff();
    twidlehook = appidle;
    appdrawdesktop();
    // Keys are read until a hot key ends the program.
    for (;;)
        twgetkey();
}
