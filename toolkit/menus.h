// Menu trees: a program defines a whole tree of menus with begin / item / end calls (a menu
// begun right after an item becomes that item's submenu) and runs it with one call that
// returns the tag of the item the user chose, or -1. Trees nest: a select function may
// define and run a tree of its own, and the outer tree is current again when that run ends.
#pragma once

#include "toolkit/keyboard.h"

struct MenuRecord;

// Item flags.
enum {
    MENU_PULLDOWN = 0x01,   // bar item: Down opens its submenu; Left/Right walk the bar open
    MENU_OFF = 0x02,        // not selectable
    MENU_CLOSE = 0x04,      // the menu closes after the select function and returns the tag
    MENU_CLOSEALL = 0x08,   // every menu up to the top closes and the run returns the tag
    MENU_CLOSEFIRST = 0x10, // the menu's window closes before the select function runs
};

// Menu type bits.
enum {
    MENU_HORIZONTAL = 0x01, // Left and Right move
    MENU_VERTICAL = 0x02,   // Up and Down move
    MENU_DROPPED = 0x08,    // pull-down: Left and Right leave it and move the parent bar
    MENU_QUICKMOVES = 0x10, // a quick-select letter only moves the bar
    MENU_REMEMBER = 0x20,   // the bar starts where it was the last time
};

struct MenuItem {
    MenuItem* older = nullptr; // the item defined before this one
    MenuItem* newer = nullptr;
    MenuRecord* submenu = nullptr;
    const char* text = nullptr; // the caller's text, not copied
    TwFunc select = nullptr;
    TwFunc before = nullptr;
    TwFunc after = nullptr;
    int hotkey = 0;
    int tag = 0;
    int helpcat = 0;
    int row = 0; // inside the menu window's frame
    int col = 0;
    int qchar = 0;
    int flags = 0;
    bool redraw = false; // redrawn after the running select function returns
};

struct MenuRecord {
    MenuRecord* olderroot = nullptr; // for a root: the tree that was current before it
    MenuRecord* newerroot = nullptr;
    MenuRecord* parent = nullptr; // nullptr for a root
    MenuItem* items = nullptr;    // most recently defined first
    MenuItem* current = nullptr;  // under the bar; kept after the run for MENU_REMEMBER
    TwFunc open = nullptr;        // called after the window is opened and the items drawn
    int starttag = -1;
    bool inwindow = false; // drawn in the window active when it runs
    bool running = false;
    int top = 0, left = 0, bottom = 0, right = 0;
    int boxtype = 0;
    int borderattr = 0, winattr = 0;
    int type = 0;
    int width = 0;   // of every item's field; 0 = the item's own text length
    int textcol = 0; // where the text starts in the field
    int normalattr = 0, quickattr = 0, offattr = 0, barattr = 0;
    // While it runs: its own window, and the window that was active before it opened.
    int windowhandle = 0;
    int notedhandle = 0;
};

// The menu being defined or run.
extern MenuRecord* twcurmenu;

int twmenubegin(int top, int left, int bottom, int right, int boxtype, long attrs, TwFunc open);
// Begins a menu drawn in the active window, with its rectangle, frame and attributes; it
// neither opens nor closes a window. Error 4 with no window open.
int twmenubeginwin(TwFunc open);
int twmenuitem(int row, int col, const char* text, int qchar, int tag, int flags, TwFunc select,
               int hotkey, int helpcat);
int twmenuitemfuncs(TwFunc before, TwFunc after);
int twmenuend(int starttag, int menutype, int width, int textcol, long itemattrs, int offattr,
              int barattr);
int twmenurun();
int twmenudisable(int tag);
int twmenuenable(int tag);
int twmenunext(int tag);
MenuItem* twmenufind(int tag);
