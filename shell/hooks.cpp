#include "shell/app.h"
#include "shell/fatalmsg.h"
#include "shell/prompts.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

#include <cstring>

void appbreak() {
    breakflag = 1;
}

void appidle() {
    if (clockon) {
        const char* now = twtimestr(3);
        twputstrat(0, 72, appconfig.clockAttr, now);
        twputcharat(0, 72 + static_cast<int>(std::strlen(now)), appconfig.menuWindowAttr, ' ');
    }
    if (breakexit && breakflag) {
        breakflag = 0;
        // The question reads keys itself: the clock stops while it is up.
        twidlehook = nullptr;
        appexitconfirm();
        twidlehook = appidle;
    }
}

int appcriterr(int code, int devinfo) {
    int c = code & 0xFF;
    if (c == 0 || c == 2 || c == 12) diskerror = 1;
    apperror(appcriterrtext(code, devinfo).c_str());
    return 3; // fail: the call that met the error returns it to its caller
}
