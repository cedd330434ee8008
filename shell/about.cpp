// The About box and the exploding windows it opens and closes with.
#include "shell/about.h"

#include "platform/console.h"
#include "shell/app.h"
#include "shell/title.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <new>

void (*apptonehook)(int divisor, int ticks) = nullptr;

namespace {

// One set of nested windows opened by appexplode, newest on top.
struct ExplodeRecord {
    ExplodeRecord* next;
    int count;   // windows it opened
    int divisor; // the last tone, where the closing tones start
};

ExplodeRecord* explodestack = nullptr;
int aboutup = 0; // Shift-F1 inside the box must not open another

void tone(int divisor) {
    if (apptonehook)
        apptonehook(divisor, 1);
    else
        twsound(divisor, 1);
}

void openlayer(int top, int left, int bottom, int right, int boxtype, long attrs) {
    if (twopen(top, left, bottom, right, boxtype, attrs) == 0) appfatal(EXIT_WINDOWING);
    appshadow();
}

void discardtyped() {
    platform::Console& con = platform::console();
    while (con.keywaiting())
        con.readkey(0);
}

} // namespace

int appexplode(int top, int left, int bottom, int right, int boxtype, long attrs) {
    auto* rec = new (std::nothrow) ExplodeRecord{explodestack, 0, 0};
    if (!rec) return 0;
    explodestack = rec;
    int steps = (bottom - top) / 2;
    // A rectangle too flat to grow opens at once (and must not divide by zero).
    int widen = steps > 0 ? (right - left) / (2 * steps) : 0;
    int divisor = 500;
    for (int n = steps - 1; n >= 1; --n) {
        openlayer(top + n, left + widen * n, bottom - n, right - widen * n, boxtype, attrs);
        divisor += 100;
        tone(divisor);
        ++rec->count;
    }
    openlayer(top, left, bottom, right, boxtype, attrs);
    ++rec->count;
    rec->divisor = divisor;
    tone(divisor);
    return twhandle();
}

int appimplode() {
    ExplodeRecord* rec = explodestack;
    if (!rec) return TW_NOWINDOW;
    while (rec->count > 0) {
        --rec->count;
        twclose();
        tone(rec->divisor);
        rec->divisor -= 100;
    }
    explodestack = rec->next;
    delete rec;
    twerror = TW_OK;
    return 0;
}

void appabout() {
    if (aboutup) return;
    aboutup = 1;
    twcursoroff();
    apphidemouse();
    long attrs = (static_cast<long>(appconfig.windowTextAttr) << 16) | appconfig.windowBorderAttr;
    if (appexplode(9, 24, 15, 55, 2, attrs) == 0) appfatal(EXIT_WINDOWING);
    twputs(apptitle);
    twwaitkey();
    appimplode();
    discardtyped();
    appshowmouse();
    aboutup = 0;
}
