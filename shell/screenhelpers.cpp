// The small wrappers every screen of the program uses: the window shadow and hiding the
// mouse pointer around drawing.
#include "shell/app.h"
#include "toolkit/keyboard.h"
#include "toolkit/windows.h"

namespace {

int mouserow = 0, mousecol = 0;

bool pointershown() {
    return (twmousemode & 2) != 0;
}

} // namespace

void appshadow() {
    if (twshadow(appconfig.windowShadowAttr) != TW_OK) appfatal(EXIT_WINDOWING);
}

void apphidemouse() {
    if (!pointershown()) return;
    int buttons = 0;
    twmousepos(&buttons, &mouserow, &mousecol);
    twmousehide();
}

void appshowmouse() {
    if (!pointershown()) return;
    twmouseto(mouserow, mousecol);
    twmouseshow();
}
