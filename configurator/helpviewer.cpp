/*
 * Shows the fixed help lines over the whole desktop and pages through them by key. The text fills
 * a window on rows 1-23 and the key legend a one-row window on row 24. cfghelpscroll only maps the
 * current top line and a key to the next top line, or to -1 to close. cfghelp redraws the page
 * after every key until it gets -1. It then closes both windows and restores the top-row hint.
 */
#include "configurator/helpviewer.h"

#include "configurator/state.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <algorithm>
#include <string>

namespace {

constexpr int pagelines = 23; // rows 1-23
constexpr int lasttop = cfghelplines - pagelines;

// Lets cfghelp return at once if it is called again while the viewer is already waiting for a key.
bool running = false;

// The key legend of the bottom row, centred on its 80 columns.
std::string legend() {
    std::string keys = "\xAF\xAF    \x18 \x19 Line    PgUp PgDn Page    Home Top    End Bottom    "
                       "Esc Quit    \xAE\xAE";
    std::string line(static_cast<size_t>(twcols), ' ');
    // The legend starts at half the spare width, so it is centred.
    line.replace((line.size() - keys.size()) / 2, keys.size(), keys);
    return line;
}

void showpage(int top) {
    twclear(cfgown.windowTextAttr);
    for (int i = 0; i < pagelines; ++i)
        twprintat(i, 0, cfgown.windowTextAttr, cfghelptext[top + i]);
}

int openrow(int top, int bottom, int attr) {
    int handle = twopen(top, 0, bottom, twcols - 1, 5, cfgpair(attr, attr));
    if (!handle) cfgcheck(twerror);
    return handle;
}

} // namespace

int cfghelpscroll(int top, int key) {
    switch (key) {
    case KC_UP:
        return std::max(top - 1, 0);
    case KC_DOWN:
        return std::min(top + 1, lasttop);
    case KC_PGUP:
        return std::max(top - pagelines, 0);
    case KC_PGDN:
    case KC_ENTER:
    case KC_SPACE:
        return std::min(top + pagelines, lasttop);
    case KC_HOME:
        return 0;
    case KC_END:
        return lasttop;
    case KC_ESC:
        return -1;
    default:
        // Only the low byte is compared, so the key counts as q by its character; any other key
        // leaves the page where it is.
        return (key & 0xFF) == 'q' ? -1 : top;
    }
}

void cfghelp() {
    if (running) return;
    running = true;
    // The top-row hint is replaced while the viewer runs and put back at the end.
    twputstrat(0, 68, cfgown.inputFieldAttr, "ESC=Quit");
    int text = openrow(1, 23, cfgown.windowTextAttr);
    int keys = openrow(24, 24, cfgown.inputFieldAttr);
    std::string line = legend();
    twprintat(0, 0, cfgown.inputFieldAttr, line.c_str());
    cfgcheck(twactivate(text));
    int top = 0;
    while (top >= 0) {
        showpage(top);
        top = cfghelpscroll(top, twgetkey());
    }
    cfgcheck(twactivate(keys));
    cfgcheck(twclose());
    cfgcheck(twactivate(text));
    cfgcheck(twclose());
    twputstrat(0, 68, cfgown.inputFieldAttr, " F1=Help");
    running = false;
}
