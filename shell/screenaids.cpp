// The little wrappers every screen uses: the shadow under a window, and the mouse pointer
// put out of the way while a screen is drawn and brought back to where it was.
#include "shell/app.h"
#include "toolkit/keyboard.h"
#include "toolkit/windows.h"

namespace {

int pointerrow = 0;
int pointercol = 0;

} // namespace

void appshadow() {
    if (twshadow(appconfig.windowShadowAttr) != TW_OK) appfatal(EXIT_WINDOWING);
}

void apphidemouse() {
    if (!(twmousemode & 2)) return;
    int buttons = 0;
    twmousepos(&buttons, &pointerrow, &pointercol);
    twmousehide();
}

void appshowmouse() {
    if (!(twmousemode & 2)) return;
    twmouseto(pointerrow, pointercol);
    twmouseshow();
}
