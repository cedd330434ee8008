// The window stack: opening, closing, hiding, showing, raising and shadows. An open window
// keeps the screen cells under its rectangle; a hidden one keeps its own cells. Shadows keep
// the cells they darken.
#include "toolkit/forms.h"
#include "toolkit/helpcontext.h"
#include "toolkit/window_cells.h"
#include "toolkit/windows.h"

#include <new>
#include <vector>

using namespace twwin;

int twerror = 0;
uint8_t twesc = 1;
WindowRecord* twactivewin = nullptr;
int twopencount = 0;
int twfillchar = ' ';
int twtabwidth = 8;

namespace {

WindowRecord* hiddenhead = nullptr;
int lasthandle = 0;

int fail(int code) {
    twerror = code;
    return code;
}

void saverect(const WindowRecord* w, Cell* dst) {
    for (int r = w->top; r <= w->bottom; ++r)
        for (int c = w->left; c <= w->right; ++c)
            *dst++ = getcell(r, c);
}

void restorerect(const WindowRecord* w, const Cell* src) {
    for (int r = w->top; r <= w->bottom; ++r)
        for (int c = w->left; c <= w->right; ++c)
            setcell(r, c, *src++);
}

void pushtop(WindowRecord* w) {
    w->below = twactivewin;
    w->above = nullptr;
    if (twactivewin) twactivewin->above = w;
    twactivewin = w;
}

// Takes the top window off the open stack.
void poptop() {
    WindowRecord* w = twactivewin;
    twactivewin = w->below;
    if (twactivewin) twactivewin->above = nullptr;
    w->below = w->above = nullptr;
}

// Darkens the shadow cells into a buffer that the caller supplies.
void castshadow(WindowRecord* w, Cell* buffer, int attr) {
    int n = shadowcount(w);
    for (int i = 0; i < n; ++i) {
        int r, c;
        shadowpos(w, i, &r, &c);
        buffer[i] = getcell(r, c);
        setcell(r, c, shadowed(buffer[i], attr));
    }
    w->shadowcells.reset(buffer);
    w->shadowattr = attr;
}

void liftshadow(WindowRecord* w) {
    if (!w->shadowcells) return;
    int n = shadowcount(w);
    for (int i = 0; i < n; ++i) {
        int r, c;
        shadowpos(w, i, &r, &c);
        setcell(r, c, w->shadowcells[i]);
    }
    w->shadowcells.reset();
    w->shadowattr = 255;
}

WindowRecord* findopen(int handle) {
    for (WindowRecord* w = twactivewin; w; w = w->below)
        if (w->handle == handle) return w;
    return nullptr;
}

// One layer of a cell while a window is raised: a window above it that covers or shades
// the cell, the value it keeps there, and what it shows itself when it covers it.
struct Layer {
    WindowRecord* window;
    Cell* kept;
    bool shadow;
    Cell content;
};

// Raises w over the windows above it at one cell. The windows that cover or shade the cell
// are stacked from w upwards; each keeps the value beneath it. The cell's layers are
// recomposed with w taken out and put on top, which keeps every saved image and shadow
// buffer exact even where shadows lie over shadows.
void raisecell(WindowRecord* w, int r, int c, std::vector<Layer>& layers) {
    bool wshadow;
    Cell* wkept = keptslot(w, r, c, &wshadow);
    layers.clear();
    for (WindowRecord* a = w->above; a; a = a->above) {
        bool sh;
        if (Cell* k = keptslot(a, r, c, &sh)) layers.push_back({a, k, sh, 0});
    }
    if (layers.empty()) return; // the cell already shows w

    size_t n = layers.size();
    Cell wcontent = *layers[0].kept;
    for (size_t i = 0; i < n; ++i)
        layers[i].content = i + 1 < n ? *layers[i + 1].kept : getcell(r, c);

    Cell v = *wkept;
    for (Layer& l : layers) {
        Cell next = l.shadow ? shadowed(v, l.window->shadowattr) : l.content;
        *l.kept = v;
        v = next;
    }
    *wkept = v;
    setcell(r, c, wshadow ? shadowed(v, w->shadowattr) : wcontent);
}

// Writes one of w's own cells wherever it currently lives: the screen, or the kept value
// of the lowest window that covers or shades it.
void putowncell(WindowRecord* w, int r, int c, Cell v) {
    for (WindowRecord* a = w->above; a; a = a->above) {
        bool sh;
        Cell* k = keptslot(a, r, c, &sh);
        if (!k) continue;
        *k = v;
        if (!sh) return;
        v = shadowed(v, a->shadowattr);
    }
    setcell(r, c, v);
}

} // namespace

int twopen(int top, int left, int bottom, int right, int boxtype, long attrs) {
    if (boxtype < 0 || boxtype > 5) {
        fail(TW_BADBOX);
        return 0;
    }
    int border = boxtype == 5 ? 0 : 1;
    // The screen bounds are checked too: a rectangle off the grid has nowhere to be saved.
    if (bottom - border < top || right - border < left || top < 0 || left < 0 || bottom >= rows ||
        right >= cols) {
        fail(TW_BADCOORDS);
        return 0;
    }
    auto* w = new (std::nothrow) WindowRecord;
    if (!w) {
        fail(TW_NOMEMORY);
        return 0;
    }
    w->top = top;
    w->left = left;
    w->bottom = bottom;
    w->right = right;
    w->saved.reset(alloccells(width(w) * height(w)));
    if (!w->saved) {
        delete w;
        fail(TW_NOMEMORY);
        return 0;
    }
    saverect(w, w->saved.get());
    pushtop(w);

    w->boxtype = boxtype;
    w->border = border;
    w->borderattr = mapattr(attrs & 0xFFFF);
    w->winattr = mapattr((attrs >> 16) & 0xFFFF);
    drawframe(w);
    for (int r = firstrow(w); r <= lastrow(w); ++r)
        for (int c = firstcol(w); c <= lastcol(w); ++c)
            setcell(r, c, makecell(twfillchar, w->winattr));

    w->handle = ++lasthandle;
    w->currow = firstrow(w);
    w->curcol = firstcol(w);
    w->textattr = w->winattr;
    ++twopencount;
    placecursor(w);
    twerror = TW_OK;
    return w->handle;
}

int twclose() {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    twformsdiscard(w);
    liftshadow(w);
    restorerect(w, w->saved.get());
    poptop();
    delete w;
    --twopencount;
    reactivate();
    return fail(TW_OK);
}

int twcloseall() {
    if (!twactivewin) return fail(TW_NOWINDOW);
    while (twactivewin)
        if (twclose() != TW_OK) return twerror;
    return fail(TW_OK);
}

int twhide() {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    Cell* own = alloccells(width(w) * height(w));
    if (!own) return fail(TW_NOMEMORY);
    saverect(w, own);
    int shadowattr = w->shadowattr;
    w->shadowhidden = hasshadow(w);
    liftshadow(w);
    w->shadowattr = shadowattr; // remembered so that showing it again brings the shadow back
    restorerect(w, w->saved.get());
    w->saved.reset(own);

    poptop();
    w->below = hiddenhead;
    hiddenhead = w;
    --twopencount;
    reactivate();
    return fail(TW_OK);
}

int twunhide(int handle) {
    if (!hiddenhead) return fail(TW_NOHIDDEN);
    WindowRecord* prev = nullptr;
    WindowRecord* w = hiddenhead;
    if (handle != 0) {
        while (w && w->handle != handle) {
            prev = w;
            w = w->below;
        }
        if (!w) return fail(findopen(handle) ? TW_NOTHIDDEN : TW_NOTFOUND);
    }
    Cell* under = alloccells(width(w) * height(w));
    Cell* shadow = nullptr;
    if (under && w->shadowhidden) shadow = alloccells(shadowcount(w));
    if (!under || (w->shadowhidden && !shadow)) {
        delete[] under;
        return fail(TW_NOMEMORY);
    }
    saverect(w, under);
    restorerect(w, w->saved.get());
    w->saved.reset(under);

    (prev ? prev->below : hiddenhead) = w->below;
    pushtop(w);
    ++twopencount;
    w->shadowhidden = false;
    if (shadow) castshadow(w, shadow, w->shadowattr);
    if (w->helpcat) twhelpcurrent = w->helpcat;
    placecursor(w);
    return fail(TW_OK);
}

int twactivate(int handle) {
    if (!twactivewin) return fail(TW_NOWINDOW);
    if (twactivewin->handle == handle) return fail(TW_OK);
    WindowRecord* w = findopen(handle);
    if (!w) return fail(TW_NOTFOUND);

    std::vector<Layer> layers;
    layers.reserve(twopencount);
    for (int r = w->top; r <= w->bottom; ++r)
        for (int c = w->left; c <= w->right; ++c)
            raisecell(w, r, c, layers);
    if (hasshadow(w)) {
        int n = shadowcount(w);
        for (int i = 0; i < n; ++i) {
            int r, c;
            shadowpos(w, i, &r, &c);
            raisecell(w, r, c, layers);
        }
    }

    // Unlink and put on top.
    w->above->below = w->below;
    if (w->below) w->below->above = w->above;
    pushtop(w);
    if (w->helpcat) twhelpcurrent = w->helpcat;
    placecursor(w);
    return fail(TW_OK);
}

int twhandle() {
    if (!twactivewin) {
        fail(TW_NOWINDOW);
        return 0;
    }
    twerror = TW_OK;
    return twactivewin->handle;
}

int twshadow(int attr) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (hasshadow(w)) return fail(TW_OK);
    Cell* buffer = alloccells(shadowcount(w));
    if (!buffer) return fail(TW_NOMEMORY);
    castshadow(w, buffer, mapattr(attr));
    return fail(TW_OK);
}

int twunshadow() {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    liftshadow(w);
    return fail(TW_OK);
}

int twclearlower(int handle) {
    if (twactivewin && twactivewin->handle == handle) return twclear(twactivewin->winattr);
    WindowRecord* w = findopen(handle);
    bool hidden = false;
    if (!w) {
        for (w = hiddenhead; w && w->handle != handle; w = w->below) {
        }
        if (!w) return fail(TW_NOTFOUND);
        hidden = true;
    }
    if (interiorrows(w) < 4) return fail(TW_BADCOORDS);
    Cell blank = makecell(twfillchar, w->winattr);
    for (int r = firstrow(w) + 3; r <= lastrow(w); ++r)
        for (int c = firstcol(w); c <= lastcol(w); ++c) {
            if (hidden)
                *rectslot(w, r, c) = blank;
            else
                putowncell(w, r, c, blank);
        }
    return fail(TW_OK);
}
