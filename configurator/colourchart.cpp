#include "configurator/colourchart.h"

#include "configurator/state.h"
#include "platform/console.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstring>

namespace {

constexpr int top = 2, left = 4, bottom = 21, right = 33;
// Screen position of the chart's first cell: interior row 1, interior column 2.
constexpr int firstrow = top + 2, firstcol = left + 3;
constexpr int cellwidth = 3;

int chart = 0;
char title[32];

void drawchart() {
    const int text = cfgown.windowTextAttr;
    for (int fg = 0; fg < 16; ++fg) {
        twprintat(fg + 1, 0, text, "  ");
        for (int bg = 0; bg < 8; ++bg) {
            int attr = fg + 16 * bg;
            int col = 2 + cellwidth * bg;
            twputcat(fg + 1, col, attr, ' ');
            twputcat(fg + 1, col + 1, attr, 0xFE);
            twputcat(fg + 1, col + 2, attr, ' ');
        }
        twprintat(fg + 1, 2 + cellwidth * 8, text, "  ");
    }
}

// Made the first time, then shown again on top (made again should it be gone), with the
// item's name as its title.
void showchart(const char* name) {
    if (!chart || twunhide(chart) != TW_OK) {
        chart = twopen(top, left, bottom, right, 0,
                       cfgpair(cfgown.windowBorderAttr, cfgown.windowTextAttr));
        if (!chart) cfgcheck(twerror);
        cfgshadow();
        drawchart();
    }
    // The title without the blanks that line the menu's items up.
    while (*name == ' ')
        ++name;
    size_t len = std::strlen(name);
    while (len > 0 && name[len - 1] == ' ')
        --len;
    if (len >= sizeof title) len = sizeof title - 1;
    std::memcpy(title, name, len);
    title[len] = '\0';
    cfgcheck(twtitle(title, 2, cfgown.windowTitleAttr));
}

// The background the box's frame cell at a screen position stands on: the chart cell's,
// or the window's outside the chart.
int backgroundat(int row, int col) {
    bool inchart =
        row >= firstrow && row < firstrow + 16 && col >= firstcol && col < firstcol + cellwidth * 8;
    if (inchart) return (col - firstcol) / cellwidth;
    return (cfgown.windowTextAttr >> 4) & 7;
}

// The box around a colour's cell, one row above and below and one column to each side,
// in a bright version of the window's text colour. Returns what it covers.
RectImage drawselection(int fg, int bg) {
    int r0 = firstrow + fg - 1, c0 = firstcol + cellwidth * bg - 1;
    int r1 = r0 + 2, c1 = c0 + cellwidth + 1;
    RectImage under = twrectsave(r0, c0, r1, c1);
    if (!under) cfgcheck(TW_NOMEMORY);
    const unsigned char* box = twboxchars[0];
    int bright = (cfgown.windowTextAttr & 0x0F) | 0x08;
    auto put = [&](int row, int col, int part) {
        twputcharat(row, col, bright | (backgroundat(row, col) << 4), box[part]);
    };
    put(r0, c0, BOX_TOPLEFT);
    put(r0, c1, BOX_TOPRIGHT);
    put(r1, c0, BOX_BOTTOMLEFT);
    put(r1, c1, BOX_BOTTOMRIGHT);
    for (int c = c0 + 1; c < c1; ++c) {
        put(r0, c, BOX_TOP);
        put(r1, c, BOX_BOTTOM);
    }
    put(r0 + 1, c0, BOX_LEFT);
    put(r0 + 1, c1, BOX_RIGHT);
    return under;
}

// Keys typed while the sample was drawn are dropped, so a held arrow key stops where the
// user lets go of it.
void discardkeys() {
    twflushkeys();
    platform::Console& con = platform::console();
    while (con.keywaiting())
        con.readkey(0);
}

} // namespace

int cfgcolourchart(const char* name, int previous, const std::function<void(int)>& show) {
    showchart(name);
    int current = previous;
    for (;;) {
        show(current);
        discardkeys();
        int fg = current & 0x0F, bg = (current >> 4) & 7;
        RectImage under = drawselection(fg, bg);
        int key = twgetkey();
        twrectrestore(under);
        switch (key) {
        case KC_UP:
            current = ((fg + 15) % 16) + 16 * bg;
            break;
        case KC_DOWN:
            current = ((fg + 1) % 16) + 16 * bg;
            break;
        case KC_LEFT:
            current = fg + 16 * ((bg + 7) % 8);
            break;
        case KC_RIGHT:
            current = fg + 16 * ((bg + 1) % 8);
            break;
        case KC_ENTER:
            break;
        case KC_ESC:
            current = previous;
            break;
        case 0: // a hot key ran; nothing was typed
            continue;
        default:
            current = previous;
            continue;
        }
        if (key == KC_ENTER || key == KC_ESC) break;
    }
    cfgcheck(twactivate(chart));
    cfgcheck(twhide());
    return current;
}
