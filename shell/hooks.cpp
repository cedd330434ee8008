#include "shell/app.h"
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
    // A pending break waits here until the exit question exists to ask it.
}
