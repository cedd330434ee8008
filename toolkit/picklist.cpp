#include "toolkit/picklist.h"

#include "platform/console.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct PickList {
    const char* const* items = nullptr;
    int count = 0;
    int last = 0;
    int current = 0;
    int first = 0; // index in the top-left place; always the start of a row
    int columns = 1;
    int rows = 1;
    int perpage = 1;
    int width = 0; // of every item's field: the longest string
    int gap = 0;
    int lead = 0;
    int normalattr = 0;
    int barattr = 0;
    bool arrows = false;
    int arrowup = 0, arrowdown = 0, arrowcol = 0; // absolute cells of the scroll arrows

    int lastonpage() const { return std::min(first + perpage - 1, last); }
    bool onpage(int i) const { return i >= first && i <= lastonpage(); }
    int rowstart(int i) const { return i - i % columns; }
    bool firstrowshowing() const { return first == 0; }
    bool lastrowshowing() const { return first + perpage > last; }
    int slotcol(int i) const {
        int s = i % columns;
        return s * width + (s + 1) * gap + lead;
    }
    int slotrow(int i) const { return (i - first) / columns; }
};

void drawitem(const PickList& p, int i, bool bar) {
    std::string field(p.items[i]);
    field.resize(static_cast<size_t>(p.width), ' ');
    twprintat(p.slotrow(i), p.slotcol(i), bar ? p.barattr : p.normalattr, field.c_str());
}

void drawpage(const PickList& p, bool bar) {
    twclear(p.normalattr);
    for (int i = p.first; i <= p.lastonpage(); ++i)
        drawitem(p, i, bar && i == p.current);
}

// Makes i current. On the page only the bar moves; otherwise the page is placed with i's
// row on top, or filled up to the last string near the end, and redrawn.
void selectindex(PickList& p, int i) {
    if (p.onpage(i)) {
        drawitem(p, p.current, false);
        p.current = i;
        drawitem(p, i, true);
        return;
    }
    p.current = i;
    p.first = p.rowstart(i);
    if (p.first + p.perpage - 1 > p.last)
        p.first = std::max(0, p.rowstart(p.last) - (p.rows - 1) * p.columns);
    drawpage(p, true);
}

// Moves the page (by whole rows) and the bar together and redraws.
void showpage(PickList& p, int first, int current) {
    p.first = first;
    p.current = current;
    drawpage(p, true);
}

void keyup(PickList& p) {
    if (p.current - p.columns >= p.first) {
        selectindex(p, p.current - p.columns);
    } else if (!p.firstrowshowing()) {
        showpage(p, p.first - p.columns, p.current - p.columns);
    }
}

void keydown(PickList& p) {
    if (p.current + p.columns <= p.lastonpage()) {
        selectindex(p, p.current + p.columns);
    } else if (!p.lastrowshowing()) {
        int first = p.first + p.columns;
        int current = p.current + p.columns <= p.last ? p.current + p.columns : p.current;
        if (current < first) current = p.last; // a one-row window scrolled past the bar
        showpage(p, first, current);
    }
}

void keyleft(PickList& p) {
    if (p.current == 0) return;
    if (p.current == p.first)
        showpage(p, p.first - p.columns, p.current - 1);
    else
        selectindex(p, p.current - 1);
}

void keyright(PickList& p) {
    if (p.current == p.last) return;
    if (p.current == p.lastonpage())
        showpage(p, p.first + p.columns, p.current + 1);
    else
        selectindex(p, p.current + 1);
}

void keypgup(PickList& p) {
    if (p.firstrowshowing()) return;
    int first = std::max(0, p.first - p.perpage);
    showpage(p, first, first + (p.current - p.first));
}

void keypgdn(PickList& p) {
    if (p.lastrowshowing()) return;
    int first = p.first + p.perpage;
    int current = first + (p.current - p.first);
    if (current > p.last) current -= p.columns;
    if (current > p.last || current < first) current = p.last;
    showpage(p, first, current);
}

int upper(int c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

void keyletter(PickList& p, int c) {
    c = upper(c);
    auto starts = [&](int i) { return upper(static_cast<unsigned char>(p.items[i][0])) == c; };
    for (int i = p.current + 1; i <= p.last; ++i)
        if (starts(i)) return selectindex(p, i);
    for (int i = 0; i < p.current; ++i)
        if (starts(i)) return selectindex(p, i);
}

// A pushed or typed key is waiting. twkeyready would also count a held mouse button,
// which here means scrolling, so it is asked with the mouse levels put aside. It runs the
// idle hook once, as every turn of the mouse loop must.
bool keywaits() {
    int level = twmousemode;
    twmousemode = 0;
    int ready = twkeyready();
    twmousemode = level;
    return ready != 0;
}

// The index of the string whose field holds an absolute cell, or -1.
int itemat(const PickList& p, int row, int col) {
    const WindowRecord* w = twactivewin;
    int r = row - (w->top + w->border);
    int c = col - (w->left + w->border);
    if (r < 0 || r >= p.rows || c < 0) return -1;
    for (int s = 0; s < p.columns; ++s) {
        int i = p.first + r * p.columns + s;
        if (i > p.last) break;
        int start = p.slotcol(i);
        if (c >= start && c < start + p.width) return i;
    }
    return -1;
}

// The mouse in the list: clicks choose, the arrows scroll. Returns the key it stands for,
// or 0 when a real key arrived to be read normally.
int mousekey(PickList& p) {
    twmouseclear();
    bool scrolled = false;
    int key = 0;
    // Nothing here reads a key, which is what would send the screen to the terminal: the
    // list, its scrolling and whatever the idle hook draws are sent as they change.
    platform::Console& con = platform::console();
    con.flush();
    while (!keywaits()) {
        con.flush();
        int status = 0, count = 0, row = 0, col = 0;
        twmouserelease(1, &status, &count, &row, &col);
        if (count > 0) {
            key = KC_ESC;
            break;
        }
        count = 0;
        twmouserelease(0, &status, &count, &row, &col);
        if (count > 0) {
            int i = itemat(p, row, col);
            if (i >= 0) {
                p.current = i;
                key = KC_ENTER;
                break;
            }
        }
        int buttons = 0;
        twmousepos(&buttons, &row, &col);
        bool onarrow = p.arrows && (buttons & 1) && col == p.arrowcol;
        if (onarrow && row == p.arrowup && !p.firstrowshowing()) {
            p.first -= p.columns;
            p.current -= p.columns;
        } else if (onarrow && row == p.arrowdown && !p.lastrowshowing()) {
            p.first += p.columns;
            p.current = std::min(p.current + p.columns, p.last);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        drawpage(p, false);
        twmouseshow();
        scrolled = true;
        if (!twvideo.biosoutput) twdelay(1);
    }
    if (scrolled) drawpage(p, true);
    return key;
}

int fail(int code) {
    twerror = code;
    return -1;
}

} // namespace

int twpickmax = 500;

int twpicklist(int top, int left, int bottom, int right, int boxtype, int borderattr,
               int windowattr, int barattr, const char* const* items, int initial, TwFunc open) {
    PickList p;
    p.items = items;
    while (items && items[p.count]) {
        p.width = std::max(p.width, static_cast<int>(std::strlen(items[p.count])));
        ++p.count;
    }
    int border = boxtype == 5 ? 0 : 1;
    if (right == -1) right = left + p.width + 2 * border - 1;
    int interiorwidth = right - left + 1 - 2 * border;
    p.rows = bottom - top + 1 - 2 * border;
    if (interiorwidth < p.width) return fail(TW_TOOLONG);
    if (p.count == 0) return fail(TW_NOTFOUND);
    if (p.rows < 1) return fail(TW_BADCOORDS);
    p.last = p.count - 1;

    p.normalattr = windowattr;
    p.barattr = twvideo.monomap ? twreverseattr(windowattr) : barattr;
    long attrs = (static_cast<long>(windowattr & 0xFFFF) << 16) | (borderattr & 0xFFFF);
    if (!twopen(top, left, bottom, right, boxtype, attrs)) return -1;

    if ((twmousemode & 2) && boxtype != 5 && top + 2 < bottom) {
        p.arrows = true;
        p.arrowup = top + 1;
        p.arrowdown = bottom - 1;
        p.arrowcol = right;
        twputcharat(p.arrowup, right, twmapattr(borderattr), 24);
        twputcharat(p.arrowdown, right, twmapattr(borderattr), 25);
    }
    if (open) open();

    p.columns = std::max(1, (interiorwidth - 2) / (p.width + 2));
    p.perpage = p.columns * p.rows;
    int spare = interiorwidth - p.columns * p.width;
    p.gap = spare / (p.columns + 1);
    p.lead = (spare % (p.columns + 1)) / 2;
    p.normalattr = twmapattr(windowattr);
    p.barattr = twmapattr(p.barattr);

    if (initial < 0 || initial > p.last) initial = 0;
    p.current = initial;
    p.first = -p.perpage; // nothing showing yet, so the page is drawn
    selectindex(p, initial);
    // No text cursor while the bar is the only place of interest; the caller's comes back.
    int shapestart = 0, shapeend = 0;
    twgetcursorshape(&shapestart, &shapeend);
    twcursoroff();
    auto finish = [&] {
        twclose();
        twsetcursorshape(shapestart, shapeend);
    };

    for (;;) {
        if (twmousemode & 2) twmouseshow();
        twinmenu = 1;
        int key = (twmousemode & 2) ? mousekey(p) : 0;
        if (!key) key = twgetkey();
        twinmenu = 0;
        if (twmousemode & 2) twmousehide();
        switch (key) {
        case KC_ESC:
            if (!twesc) break;
            finish();
            return fail(TW_ESCAPE);
        case KC_ENTER:
            finish();
            twerror = TW_OK;
            return p.current;
        case KC_UP:
            keyup(p);
            break;
        case KC_DOWN:
            keydown(p);
            break;
        case KC_LEFT:
            keyleft(p);
            break;
        case KC_RIGHT:
            keyright(p);
            break;
        case KC_HOME:
            selectindex(p, 0);
            break;
        case KC_END:
            selectindex(p, p.last);
            break;
        case KC_PGUP:
            keypgup(p);
            break;
        case KC_PGDN:
            keypgdn(p);
            break;
        default: {
            int c = key & 0xFF;
            if (c >= 0x20 && c < 0x7F) keyletter(p, c);
        }
        }
    }
}
