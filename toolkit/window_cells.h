// Cell-level helpers shared by the window code: reading and writing screen cells, and where
// each window keeps the cells it covers (its saved image and its shadow buffer).
#pragma once

#include "platform/console.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace twwin {

using platform::Cell;

constexpr int rows = platform::consoleRows;
constexpr int cols = platform::consoleCols;

inline Cell makecell(int ch, int attr) {
    return static_cast<Cell>(((attr & 0xFF) << 8) | (ch & 0xFF));
}
inline int cellchar(Cell v) {
    return v & 0xFF;
}
inline int cellattr(Cell v) {
    return v >> 8;
}

inline bool onscreen(int r, int c) {
    return r >= 0 && r < rows && c >= 0 && c < cols;
}

// Cells are written as they are given: saved images come back exactly as they were taken,
// whatever the attribute mapping is now, and everything drawn has its attribute mapped
// before it gets here. Cells off the screen read as 0 and ignore writes, so a shadow that
// runs past the edge never reaches outside the grid.
inline Cell getcell(int r, int c) {
    return twgetcell(r, c);
}
inline void setcell(int r, int c, Cell v) {
    if (onscreen(r, c)) platform::console().cells()[r * cols + c] = v;
}

// A shadow cell keeps the character beneath it and takes the shadow attribute, with the
// blink bit of the cell beneath.
inline Cell shadowed(Cell beneath, int shadowattr) {
    return makecell(cellchar(beneath), (shadowattr & 0xFF) | (cellattr(beneath) & 0x80));
}

inline int width(const WindowRecord* w) {
    return w->right - w->left + 1;
}
inline int height(const WindowRecord* w) {
    return w->bottom - w->top + 1;
}
inline int interiorrows(const WindowRecord* w) {
    return height(w) - 2 * w->border;
}
inline int interiorcols(const WindowRecord* w) {
    return width(w) - 2 * w->border;
}
inline int firstrow(const WindowRecord* w) {
    return w->top + w->border;
}
inline int firstcol(const WindowRecord* w) {
    return w->left + w->border;
}
inline int lastrow(const WindowRecord* w) {
    return w->bottom - w->border;
}
inline int lastcol(const WindowRecord* w) {
    return w->right - w->border;
}

inline bool inrect(const WindowRecord* w, int r, int c) {
    return r >= w->top && r <= w->bottom && c >= w->left && c <= w->right;
}
inline Cell* rectslot(const WindowRecord* w, int r, int c) {
    return &w->saved[(r - w->top) * width(w) + (c - w->left)];
}

// Shadow: two columns right of the window (rows top+1..bottom) then one row below it
// (columns left+2..right+2).
inline bool hasshadow(const WindowRecord* w) {
    return w->shadowcells != nullptr;
}
inline int shadowcount(const WindowRecord* w) {
    return (w->bottom - w->top) * 2 + width(w);
}
void shadowpos(const WindowRecord* w, int i, int* r, int* c);
int shadowindex(const WindowRecord* w, int r, int c); // -1 when not a shadow cell

// The cell a window keeps for screen position r,c (saved image or shadow buffer), or nullptr
// when the window neither covers nor shades it. isshadow tells which.
Cell* keptslot(const WindowRecord* w, int r, int c, bool* isshadow);

platform::Cell* alloccells(int n); // nullptr when memory is short
int boxchar(int boxtype, int pos);
int mapattr(int attr);
void drawframe(const WindowRecord* w);
void drawtitle(const WindowRecord* w);
void placecursor(const WindowRecord* w);
// Lets the window at the top become active again after the one above it went away.
void reactivate();

} // namespace twwin
