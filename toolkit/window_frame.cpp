// The frame of the active window: titles, recolouring, texts and characters on the frame,
// boxes inside the window and lines that join the frame lines they meet.
#include "toolkit/screen.h"
#include "toolkit/window_cells.h"
#include "toolkit/windows.h"

#include <cstring>

using namespace twwin;

namespace {

// Stores code in twerror and returns it, so each public call reports its outcome in one step,
// success included.
int fail(int code) {
    twerror = code;
    return code;
}

// row and col are relative to the interior, so 0,0 is the first cell inside the frame.
bool interiorcell(const WindowRecord* w, int row, int col) {
    return row >= 0 && col >= 0 && row < interiorrows(w) && col < interiorcols(w);
}

bool interiorbox(const WindowRecord* w, int top, int left, int bottom, int right) {
    return interiorcell(w, top, left) && interiorcell(w, bottom, right) && bottom >= top &&
           right >= left;
}

bool isoneof(int ch, int boxtype, std::initializer_list<int> positions) {
    for (int p : positions)
        if (boxchar(boxtype, p) == ch) return true;
    return false;
}

// Whether the character at r,c has a line leaving it towards the given side.
bool leavesdown(int r, int c, int t) {
    // Off-screen neighbours count as having no line, so a line at the screen edge picks the
    // no-join piece there.
    if (!onscreen(r, c)) return false;
    return isoneof(cellchar(getcell(r, c)), t, {3, 4, 11, 0, 2, 9, 10, 8});
}
bool leavesup(int r, int c, int t) {
    if (!onscreen(r, c)) return false;
    return isoneof(cellchar(getcell(r, c)), t, {3, 4, 12, 5, 7, 9, 10, 8});
}
bool leavesright(int r, int c, int t) {
    if (!onscreen(r, c)) return false;
    return isoneof(cellchar(getcell(r, c)), t, {1, 6, 9, 0, 5, 11, 12, 8});
}
bool leavesleft(int r, int c, int t) {
    if (!onscreen(r, c)) return false;
    return isoneof(cellchar(getcell(r, c)), t, {1, 6, 10, 2, 7, 11, 12, 8});
}

// Picks the line character for a cell from whether its two neighbours across the line
// connect. Index: 0 first cell, 1 middle, 2 last; then both / first-side only / second-side
// only / neither.
constexpr int hpick[3][4] = {{9, 5, 0, 1}, {8, 12, 11, 1}, {10, 7, 2, 1}};
// For a vertical line, a middle cell whose left neighbour connects but whose right one does not
// takes position 10; with both connecting it takes 8.
constexpr int vpick[3][4] = {{11, 2, 0, 3}, {8, 10, 9, 3}, {12, 7, 5, 3}};

int pick(const int table[3][4], int i, int len, bool a, bool b) {
    // Example: len 5 gives place 0 for i 0, 2 for i 4 and 1 between them; a line of length 1
    // counts as its first cell.
    int place = i == 0 ? 0 : (i == len - 1 ? 2 : 1);
    int which = a && b ? 0 : (a ? 1 : (b ? 2 : 3));
    return table[place][which];
}

int drawline(int row, int col, int len, int boxtype, int attr, bool horizontal) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    // Only box sets 0 to 5 are accepted, since boxchar indexes a table by box set.
    if (boxtype < 0 || boxtype > 5) return fail(TW_BADBOX);
    // The line joins the frame when both are drawn with the same strokes across it.
    bool joins = w->border != 0 && (horizontal ? boxchar(w->boxtype, 3) == boxchar(boxtype, 3)
                                               : boxchar(w->boxtype, 1) == boxchar(boxtype, 1));
    // Each cell is checked as it is reached, so a line that runs out of the interior leaves its
    // earlier cells drawn and fails with TW_BADCOORDS.
    for (int i = 0; i < len; ++i) {
        int r = row + (horizontal ? 0 : i);
        int c = col + (horizontal ? i : 0);
        if (!interiorcell(w, r, c)) return fail(TW_BADCOORDS);
        // ar and ac are screen coordinates. The neighbours tested are those across the line: above
        // and below for a horizontal one, left and right for a vertical one.
        int ar = firstrow(w) + r, ac = firstcol(w) + c;
        int pos;
        if (horizontal)
            pos =
                pick(hpick, i, len, leavesdown(ar - 1, ac, boxtype), leavesup(ar + 1, ac, boxtype));
        else
            pos = pick(vpick, i, len, leavesright(ar, ac - 1, boxtype),
                       leavesleft(ar, ac + 1, boxtype));
        if (joins) {
            if (horizontal) {
                // A horizontal line touching the interior's left edge writes position 9 of its box
                // set onto the frame beside it, in the border attribute. If it starts there, its
                // first cell becomes position 1. Reaching the right edge writes position 10 onto
                // the frame.
                if (c == 0) {
                    setcell(ar, ac - 1, makecell(boxchar(boxtype, 9), w->borderattr));
                    if (i == 0) pos = 1;
                }
                if (c == interiorcols(w) - 1)
                    setcell(ar, ac + 1, makecell(boxchar(boxtype, 10), w->borderattr));
            } else {
                // A vertical line touching the top row writes position 11 on the frame above and
                // starts with position 3. Reaching the bottom row writes position 12 below.
                if (r == 0) {
                    setcell(ar - 1, ac, makecell(boxchar(boxtype, 11), w->borderattr));
                    if (i == 0) pos = 3;
                }
                if (r == interiorrows(w) - 1)
                    setcell(ar + 1, ac, makecell(boxchar(boxtype, 12), w->borderattr));
            }
        }
        setcell(ar, ac, makecell(boxchar(boxtype, pos), mapattr(attr)));
    }
    return fail(TW_OK);
}

} // namespace

int twtitle(const char* title, int pos, int attr) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    int mapped = mapattr(attr);
    // The frame is redrawn before the new title when the title is being cleared or an old one is
    // shown, which wipes the old text from the top line.
    if (!title || w->title) drawframe(w);
    w->title = title;
    w->titlepos = pos;
    w->titleattr = mapped;
    drawtitle(w);
    return fail(TW_OK);
}

int twrecolor(int borderattr, int windowattr) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    w->borderattr = mapattr(borderattr);
    w->winattr = mapattr(windowattr);
    drawframe(w);
    drawtitle(w);
    // Interior cells keep their characters but all take winattr, so text written in other
    // attributes loses them.
    for (int r = firstrow(w); r <= lastrow(w); ++r)
        for (int c = firstcol(w); c <= lastcol(w); ++c)
            setcell(r, c, makecell(cellchar(getcell(r, c)), w->winattr));
    return fail(TW_OK);
}

int twbordertext(const char* s, int bottom, int col, int attr) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (w->border == 0) return fail(TW_NOBORDER);
    if (!s) s = "";
    int len = static_cast<int>(std::strlen(s));
    if (col < 0) return fail(TW_BADCOORDS);
    // col counts from the left corner, so text may cover both corners. Example: right-left 9
    // allows col 2 with 8 characters, ending on the right corner.
    if (col + len - 1 > w->right - w->left) return fail(TW_TOOLONG);
    int r = bottom ? w->bottom : w->top;
    int a = mapattr(attr);
    for (int i = 0; i < len; ++i)
        setcell(r, w->left + col + i, makecell(static_cast<unsigned char>(s[i]), a));
    return fail(TW_OK);
}

int twborderchar(int side, int pos, int attr, int ch) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (w->border == 0) return fail(TW_NOBORDER);
    int r, c;
    switch (side) {
    case 0:
        r = w->top, c = w->left + pos;
        break;
    case 1:
        r = w->bottom, c = w->left + pos;
        break;
    case 2:
        r = w->top + pos, c = w->left;
        break;
    case 3:
        r = w->top + pos, c = w->right;
        break;
    default:
        return fail(TW_BADCOORDS);
    }
    // pos is checked after the position is worked out. A pos past the side's length is caught by
    // the bottom or right limit.
    if (pos < 0 || r > w->bottom || c > w->right) return fail(TW_BADCOORDS);
    setcell(r, c, makecell(ch, mapattr(attr)));
    return fail(TW_OK);
}

int twbox(int top, int left, int bottom, int right, int boxtype, int attr) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (!interiorbox(w, top, left, bottom, right)) return fail(TW_BADCOORDS);
    // The box set indexes a table; anything outside it is refused rather than read past.
    if (boxtype < 0 || boxtype > 5) return fail(TW_BADBOX);
    twdrawbox(firstrow(w) + top, firstcol(w) + left, firstrow(w) + bottom, firstcol(w) + right,
              boxtype, attr);
    return fail(TW_OK);
}

int twhline(int row, int col, int len, int boxtype, int attr) {
    return drawline(row, col, len, boxtype, attr, true);
}

int twvline(int row, int col, int len, int boxtype, int attr) {
    return drawline(row, col, len, boxtype, attr, false);
}

int twfill(int top, int left, int bottom, int right, int ch, int attr) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (!interiorbox(w, top, left, bottom, right)) return fail(TW_BADCOORDS);
    // The cell value is built once and written over the whole box; the coordinates are
    // interior-relative.
    Cell v = makecell(ch, mapattr(attr));
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            setcell(firstrow(w) + r, firstcol(w) + c, v);
    return fail(TW_OK);
}
