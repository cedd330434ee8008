// Running a menu tree: drawing the items, the key loop, selecting items with their flags,
// pull-down bars, the mouse, and the calls of the programs' functions made so that they may
// open windows and run menus of their own without disturbing the menu.
#include "platform/console.h"
#include "toolkit/helpcontext.h"
#include "toolkit/menu_internal.h"
#include "toolkit/menu_move.h"
#include "toolkit/screen.h"
#include "toolkit/window_cells.h"
#include "toolkit/windows.h"

#include <cctype>
#include <cstring>

using namespace twmenu;

namespace {

// Values a submenu hands to its parent only. The run itself never hands up closeParent;
// it is kept with the others so that a submenu result of that value (an item tagged with
// it) closes the parent as well, and programs keep their tags below the four.
constexpr int closeParent = 0x7FFC; // the parent closes too, returning its own item's tag
constexpr int closeUp = 0x7FFD;     // every menu up to the root closes
constexpr int walkLeft = 0x7FFE;    // a pull-down was left with Left
constexpr int walkRight = 0x7FFF;
constexpr int pollms = 30; // how often the mouse is looked at while nothing happens

int fieldwidth(const MenuRecord* m, const MenuItem* i) {
    return m->width ? m->width : static_cast<int>(std::strlen(i->text));
}

void drawitem(const MenuRecord* m, const MenuItem* i, bool bar) {
    int b = border(m);
    int row = m->top + b + i->row;
    int col = m->left + b + i->col;
    int len = static_cast<int>(std::strlen(i->text));
    int tc = m->width ? m->textcol : 0;
    bool quickshown = false;
    for (int k = 0; k < fieldwidth(m, i); ++k) {
        int ch = k < tc || k >= tc + len ? ' ' : static_cast<unsigned char>(i->text[k - tc]);
        int attr = m->normalattr;
        if (bar)
            attr = m->barattr;
        else if (!selectable(i))
            attr = m->offattr;
        else if (!quickshown && ch == i->qchar) {
            attr = m->quickattr;
            quickshown = true;
        }
        twputcharat(row, col + k, attr, ch);
    }
}

// Calls one of the program's functions. It may open and close windows, run menus and
// change the help category: the active window, the category and the menu come back.
void callfn(TwFunc f, MenuRecord* m) {
    if (!f) return;
    twmousehide();
    int noted = twactivewin ? twactivewin->handle : 0;
    bool pushed = twhelpenter();
    twcurmenu = m;
    f();
    int error = twerror;
    if (noted) twactivate(noted);
    twhelpleave(pushed);
    twcurmenu = m;
    twerror = error;
    twmouseshow();
}

void arrive(MenuRecord* m, MenuItem* i) {
    m->current = i;
    twhelpcurrent = i->helpcat;
    drawitem(m, i, true);
    callfn(i->before, m);
}

void leave(MenuRecord* m, MenuItem* i, bool draw = true) {
    if (draw) drawitem(m, i, false);
    callfn(i->after, m);
}

void movebar(MenuRecord* m, MenuItem* to) {
    if (!to || to == m->current) return;
    leave(m, m->current);
    arrive(m, to);
}

MenuItem* owntag(const MenuRecord* m, int tag) {
    for (MenuItem* i = m->items; i; i = i->older)
        if (i->tag == tag) return i;
    return nullptr;
}

bool owns(const MenuRecord* m, const MenuItem* item) {
    for (MenuItem* i = m->items; i; i = i->older)
        if (i == item) return true;
    return false;
}

void closewindow(MenuRecord* m) {
    if (m->inwindow || !m->windowhandle) return;
    if (twactivate(m->windowhandle) == TW_OK) twclose();
    m->windowhandle = 0;
    if (m->notedhandle) twactivate(m->notedhandle);
}

// Closes the menu's window and, for the top menu of a tree, frees the tree and makes the
// tree that was current before it current again. m must not be used afterwards.
void closemenu(MenuRecord* m, bool withwindow = true) {
    twmousehide();
    if (withwindow) closewindow(m);
    if (m->parent) return;
    if (m == root) {
        root = m->olderroot;
        if (root) root->newerroot = nullptr;
    } else {
        // A newer tree was defined and never run: keep the chain whole around this one.
        if (m->newerroot) m->newerroot->olderroot = m->olderroot;
        if (m->olderroot) m->olderroot->newerroot = m->newerroot;
    }
    twcurmenu = root;
    freemenu(m);
}

int finish(MenuRecord* m, int error, int result, bool withwindow = true) {
    closemenu(m, withwindow);
    twerror = error;
    return result;
}

MenuItem* itemat(const MenuRecord* m, int row, int col) {
    int b = border(m);
    for (MenuItem* i = m->items; i; i = i->older) {
        int r = m->top + b + i->row, c = m->left + b + i->col;
        if (selectable(i) && row == r && col >= c && col < c + fieldwidth(m, i)) return i;
    }
    return nullptr;
}

// The mouse in a menu: a left click on an item chooses it, a left click on the parent bar
// of a pull-down goes there, a right click is Esc. Returns 0 when a key arrives instead.
int mousekey(MenuRecord* m) {
    platform::Console& con = platform::console();
    twmouseclear();
    twmousecursor(0, 0xFFFF, 0x7700);
    twmouseshow();
    for (;;) {
        if (con.keywaiting()) return 0;
        if (twkeyready() && !(con.mouse().buttons & 3)) return 0; // a pushed key
        int status = 0, count = 0, row = 0, col = 0;
        twmouserelease(0, &status, &count, &row, &col);
        if (count > 0) {
            if (MenuItem* i = itemat(m, row, col)) {
                movebar(m, i);
                return KC_ENTER;
            }
            if ((m->type & MENU_DROPPED) && m->parent) {
                if (MenuItem* i = itemat(m->parent, row, col)) {
                    char letter[2] = {static_cast<char>(i->qchar), 0};
                    twpushkeys(letter);
                    return KC_ESC;
                }
            }
        }
        count = 0;
        twmouserelease(1, &status, &count, &row, &col);
        if (count > 0) return KC_ESC;
        // Let the console take in mouse events without waiting. A key that slips in
        // between the check above and this read is handed back to twgetkey as a typed
        // key, so that its hot key still runs.
        if (int key = con.readkey(0)) {
            twtypekey(key);
            return 0;
        }
        twdelayms(pollms);
    }
}

int readkey(MenuRecord* m) {
    int key = 0;
    twinmenu = 1;
    if (twmousemode & 2) key = mousekey(m);
    if (!key) key = twgetkey();
    twinmenu = 0;
    return key;
}

MenuItem* quickselect(const MenuRecord* m, int ch) {
    int n = 0;
    for (MenuItem* i = m->items; i; i = i->older)
        ++n;
    MenuItem* i = m->current;
    int want = std::toupper(ch & 0xFF);
    for (; n > 0; --n) {
        i = i->newer ? i->newer : oldest(m);
        if (selectable(i) && i->qchar && std::toupper(i->qchar) == want) return i;
    }
    return nullptr;
}

int runmenu(MenuRecord* m);

// Selects the item and everything that follows from it. Returns true with *result set when the
// menu has ended; false to go on with the key loop.
bool selectitem(MenuRecord* m, MenuItem* item, bool* pulled, int* result) {
    MenuItem* sel = item;
    while (sel) {
        *pulled = (sel->flags & MENU_PULLDOWN) != 0;
        drawitem(m, sel, true);
        lasttag = sel->tag;
        int c = 0;
        if (sel->submenu) {
            bool pushed = twhelpenter();
            c = runmenu(sel->submenu);
            // Popping the help category sets twerror; the submenu's own result must win.
            int error = twerror;
            twhelpleave(pushed);
            twcurmenu = m;
            twerror = error;
            if (c == -1 && error != TW_ESCAPE) {
                leave(m, sel);
                *result = finish(m, error, -1);
                return true;
            }
        }
        if (sel->flags & MENU_CLOSEFIRST) closewindow(m);
        m->starttag = -1;
        callfn(sel->select, m);
        if (sel->flags & MENU_CLOSEFIRST) {
            leave(m, sel, m->inwindow);
            *result = finish(m, TW_OK, sel->tag, false);
            return true;
        }
        for (MenuItem* i = m->items; i; i = i->older) {
            if (!i->redraw) continue;
            drawitem(m, i, i == m->current);
            i->redraw = false;
        }
        if (m->starttag != -1) {
            MenuItem* next = owntag(m, m->starttag);
            if (next && selectable(next)) {
                movebar(m, next);
                return false;
            }
        }
        if ((sel->flags & MENU_PULLDOWN) && (c == walkLeft || c == walkRight)) {
            movebar(m, twmenu::moveto(m, m->current, c == walkRight ? Move::Right : Move::Left));
            if (m->current->flags & MENU_PULLDOWN) {
                sel = m->current;
                continue;
            }
            return false;
        }
        if (c == closeUp || (sel->flags & MENU_CLOSEALL)) {
            drawitem(m, sel, true);
            leave(m, sel);
            int value = m->parent ? closeUp : lasttag;
            *result = finish(m, TW_OK, value);
            return true;
        }
        if ((!sel->submenu && !sel->select) || c == closeParent || (sel->flags & MENU_CLOSE)) {
            leave(m, sel);
            *result = finish(m, TW_OK, sel->tag);
            return true;
        }
        return false;
    }
    return false;
}

int runmenu(MenuRecord* m) {
    twcurmenu = m;
    m->running = true;
    m->notedhandle = twactivewin ? twactivewin->handle : 0;
    m->windowhandle = 0;
    if (!m->inwindow) {
        long attrs = (static_cast<long>(m->winattr) << 16) | m->borderattr;
        m->windowhandle = twopen(m->top, m->left, m->bottom, m->right, m->boxtype, attrs);
        if (!m->windowhandle) return finish(m, twerror, -1);
    }
    callfn(m->open, m);

    bool any = false;
    for (MenuItem* i = oldest(m); i; i = i->newer) {
        drawitem(m, i, false);
        any = any || selectable(i);
    }
    if (!any) return finish(m, TW_NOSELECTABLE, -1);

    MenuItem* start = nullptr;
    if ((m->type & MENU_REMEMBER) && m->current && owns(m, m->current) && selectable(m->current))
        start = m->current;
    if (!start) {
        MenuItem* tagged = m->starttag != -1 ? owntag(m, m->starttag) : nullptr;
        start = tagged && selectable(tagged) ? tagged : twmenu::moveto(m, nullptr, Move::Home);
    }
    m->current = nullptr;
    arrive(m, start);

    bool pulled = false;
    for (;;) {
        MenuItem* cur = m->current;
        twhelpcurrent = cur->helpcat;
        int key = readkey(m);
        cur = m->current;
        int ch = key & 0xFF;
        MenuItem* chosen = nullptr;
        if (ch == 27) {
            if (!twesc && !m->parent) continue;
            leave(m, cur);
            return finish(m, TW_ESCAPE, -1);
        } else if (key == KC_HOME) {
            movebar(m, twmenu::moveto(m, cur, Move::Home));
        } else if (key == KC_END) {
            movebar(m, twmenu::moveto(m, cur, Move::End));
        } else if (key == KC_UP) {
            if (m->type & (MENU_VERTICAL | MENU_DROPPED))
                movebar(m, twmenu::moveto(m, cur, Move::Up));
        } else if (key == KC_DOWN) {
            if (cur->flags & MENU_PULLDOWN)
                chosen = cur;
            else if (m->type & (MENU_VERTICAL | MENU_DROPPED))
                movebar(m, twmenu::moveto(m, cur, Move::Down));
        } else if (key == KC_LEFT || key == KC_RIGHT) {
            bool right = key == KC_RIGHT;
            if (m->type & MENU_DROPPED) {
                leave(m, cur);
                return finish(m, TW_OK, right ? walkRight : walkLeft);
            }
            if (m->type & MENU_HORIZONTAL) {
                movebar(m, twmenu::moveto(m, cur, right ? Move::Right : Move::Left));
                if (pulled && m->current->submenu) chosen = m->current;
            }
        } else if (ch == 13) {
            chosen = cur;
        } else if (ch != 0) {
            if (MenuItem* q = quickselect(m, ch)) {
                movebar(m, q);
                if (!(m->type & MENU_QUICKMOVES)) chosen = q;
            }
        }
        int result = 0;
        if (chosen && selectitem(m, chosen, &pulled, &result)) return result;
    }
}

} // namespace

int twmenurun() {
    if (!root) {
        twerror = TW_NOMENU;
        return -1;
    }
    if (depth != 0 || itemdepth != 0) {
        twerror = TW_NOMENUEND;
        return -1;
    }
    // Running a tree again from inside its own run would free it under the outer run.
    if (root->running) {
        twerror = TW_NOMENU;
        return -1;
    }
    return runmenu(root);
}
