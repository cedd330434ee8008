#include "toolkit/keyboard.h"

#include "platform/console.h"
#include "toolkit/screen.h"

#include <algorithm>

namespace {

// The driver's own state that the console's mouse does not carry: the pointer's
// visibility count (shown at 0, as the driver counts), its confinement and its shape.
// The terminal draws its own pointer, so the shape is kept for the record only.
int visibility = -1;
int minRow = 0, maxRow = 24, minCol = 0, maxCol = 79;
int cursorType = 0, screenMask = 0xFFFF, cursorMask = 0x7700;

platform::MouseState& state() {
    return platform::console().mouse();
}

void confine() {
    platform::MouseState& m = state();
    m.row = std::clamp(m.row, minRow, maxRow);
    m.col = std::clamp(m.col, minCol, maxCol);
}

} // namespace

int twmouseinit() {
    platform::Console& con = platform::console();
    con.enablemouse(true);
    if (!con.mouse().present) {
        con.enablemouse(false);
        twmousemode = 0;
        return 0;
    }
    // A driver reset: pointer hidden in the middle of the whole screen, counters cleared.
    visibility = -1;
    minRow = 0, maxRow = twrows - 1, minCol = 0, maxCol = twcols - 1;
    platform::MouseState& m = con.mouse();
    m.row = twrows / 2;
    m.col = twcols / 2;
    for (int b = 0; b < 2; ++b)
        m.presses[b] = m.releases[b] = 0;
    twmousemode = 1;
    return -1; // the driver's answer, 0xFFFF
}

void twmouselevel(int level) {
    if (twmousemode) twmousemode = std::clamp(level, 0, 3);
}

void twmouseshow() {
    if (twmousemode && visibility < 0) ++visibility;
}

void twmousehide() {
    if (twmousemode) --visibility;
}

void twmouseto(int row, int col) {
    if (!twmousemode) return;
    state().row = row;
    state().col = col;
    confine();
}

void twmousepos(int* buttons, int* row, int* col) {
    if (!twmousemode) return;
    confine();
    const platform::MouseState& m = state();
    if (buttons) *buttons = m.buttons & 3;
    if (row) *row = m.row;
    if (col) *col = m.col;
}

void twmouseclear() {
    if (!twmousemode) return;
    state().presses[0] = 0;
    state().presses[1] = 0;
}

void twmouserelease(int button, int* status, int* count, int* row, int* col) {
    if (!twmousemode || button < 0 || button > 1) return;
    platform::MouseState& m = state();
    if (status) *status = m.buttons & 3;
    if (count) *count = m.releases[button];
    if (row) *row = m.releaseRow[button];
    if (col) *col = m.releaseCol[button];
    m.releases[button] = 0;
}

void twmousecols(int min, int max) {
    if (!twmousemode) return;
    if (min > max) std::swap(min, max);
    minCol = std::clamp(min, 0, twcols - 1);
    maxCol = std::clamp(max, 0, twcols - 1);
    confine();
}

void twmouserows(int min, int max) {
    if (!twmousemode) return;
    if (min > max) std::swap(min, max);
    minRow = std::clamp(min, 0, twrows - 1);
    maxRow = std::clamp(max, 0, twrows - 1);
    confine();
}

void twmousecursor(int type, int screen, int cursor) {
    if (!twmousemode) return;
    cursorType = type;
    screenMask = screen;
    cursorMask = cursor;
}
