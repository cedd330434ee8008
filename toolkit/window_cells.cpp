/*
 * Maps between a window's shadow buffer and the screen positions it darkens, and finds the cell a
 * window keeps for any screen position. It also allocates cell blocks and draws the frame and
 * title. shadowpos and shadowindex share one layout, so a buffer filled through one reads back
 * through the other.
 */
#include "toolkit/window_cells.h"

#include "toolkit/helpcontext.h"
#include "toolkit/screen.h"

#include <new>

namespace twwin {

// Example: top 2, bottom 5 gives side 6, so i 0 to 5 run down rows 3 to 5 two columns at a time (i
// 3 is row 4, column right+2), and i 6 onward run along row 6 from column left+2.
void shadowpos(const WindowRecord* w, int i, int* r, int* c) {
    int side = (w->bottom - w->top) * 2;
    if (i < side) {
        *r = w->top + 1 + i / 2;
        *c = w->right + 1 + i % 2;
    } else {
        *r = w->bottom + 1;
        *c = w->left + 2 + (i - side);
    }
}

int shadowindex(const WindowRecord* w, int r, int c) {
    if (r > w->top && r <= w->bottom && (c == w->right + 1 || c == w->right + 2))
        return (r - w->top - 1) * 2 + (c - w->right - 1);
    if (r == w->bottom + 1 && c >= w->left + 2 && c <= w->right + 2)
        return (w->bottom - w->top) * 2 + (c - w->left - 2);
    return -1;
}

Cell* keptslot(const WindowRecord* w, int r, int c, bool* isshadow) {
    *isshadow = false;
    if (inrect(w, r, c)) return rectslot(w, r, c);
    if (hasshadow(w)) {
        int i = shadowindex(w, r, c);
        if (i >= 0) {
            *isshadow = true;
            return &w->shadowcells[i];
        }
    }
    return nullptr;
}

int boxchar(int boxtype, int pos) {
    return twboxchars[boxtype][pos];
}

int mapattr(int attr) {
    return twmapattr(attr & 0xFF) & 0xFF;
}

void placecursor(const WindowRecord* w) {
    twsetpos(w->currow, w->curcol);
}

Cell* alloccells(int n) {
    // At least one cell is allocated, so n of zero or less still yields a usable block unless
    // memory runs out.
    return new (std::nothrow) Cell[n > 0 ? n : 1];
}

void drawframe(const WindowRecord* w) {
    if (w->border) twdrawbox(w->top, w->left, w->bottom, w->right, w->boxtype, w->borderattr);
}

void drawtitle(const WindowRecord* w) {
    if (!w->title || w->border == 0) return;
    int first = w->left + 1;
    int space = w->right - w->left - 1;
    int len = 0;
    while (w->title[len])
        ++len;
    int start;
    if (w->titlepos == 1) {
        start = len <= space - 3 ? first + 1 : first;
    } else if (w->titlepos == 2) {
        start = len <= space - 2 ? first + space / 2 - len / 2 : first;
    } else {
        // Right placement leaves one column before the corner when room allows. Example: space 20
        // and len 6 give gap 13, so the title covers first+13 to first+18 and first+19 stays
        // clear.
        int gap = space - len;
        if (gap > 2) --gap;
        start = len > space ? first : first + gap;
    }
    int n = len < space ? len : space;
    for (int i = 0; i < n; ++i)
        setcell(w->top, start + i, makecell(static_cast<unsigned char>(w->title[i]), w->titleattr));
}

void reactivate() {
    WindowRecord* w = twactivewin;
    if (!w) return;
    placecursor(w);
    if (w->helpcat) twhelpcurrent = w->helpcat;
}

} // namespace twwin
