// The main menu tree, defined once and run for the whole life of the program: the bar on
// the top line, a pull-down under every bar item but Add, and sub-menus down to the print
// order menus. Every command of the program is the select function of one of its items.
#include "shell/mainmenu.h"

#include "shell/app.h"
#include "toolkit/menus.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

AppCommands appcommands;

namespace {

// Any refusal of the toolkit while the tree is defined ends the program.
void check(int result) {
    if (result != TW_OK) appfatal(EXIT_WINDOWING);
}

long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | (low & 0xFFFF);
}

void begin(int top, int left, int bottom, int right, TwFunc open, int boxtype = 0) {
    check(twmenubegin(top, left, bottom, right, boxtype,
                      pair(appconfig.menuBorderAttr, appconfig.menuWindowAttr), open));
}

void end(int starttag, int type, int width, int textcol) {
    check(twmenuend(starttag, type, width, textcol,
                    pair(appconfig.menuTextAttr, appconfig.menuQuickSelAttr),
                    appconfig.menuNonSelectableAttr, appconfig.menuSelectionBarAttr));
}

void item(int row, int col, const char* text, char qchar, int tag, int flags, TwFunc select,
          int helpcat, TwFunc before = nullptr, TwFunc after = nullptr) {
    check(twmenuitem(row, col, text, qchar, tag, flags, select, 0, helpcat));
    if (before || after) check(twmenuitemfuncs(before, after));
}

void pulldown(int top, int left, int bottom, int right) {
    begin(top, left, bottom, right, appshadow);
}

// A first-level pull-down item: its status line comes and goes with the bar.
void first(int row, const char* text, char qchar, int tag, int flags, TwFunc select, int helpcat) {
    item(row, 0, text, qchar, tag, flags, select, helpcat, appfirststatus, appfirststatusoff);
}

// One of the five order menus of Print: the same six items, tags numbered on from first.
void ordermenu(int top, int firsttag) {
    static const struct {
        const char* text;
        char qchar;
    } orders[] = {{"Artist", 'A'}, {"Title", 'T'}, {"Category", 'C'},
                  {"Year", 'Y'},   {"Label", 'L'}, {"Format", 'F'}};
    pulldown(top, 44, top + 7, 55);
    int row = 0;
    for (const auto& o : orders) {
        item(row, 0, o.text, o.qchar, firsttag + row, MENU_CLOSE, appcommands.rptmenu, 7);
        ++row;
    }
    end(firsttag, 0x28, 12, 1);
}

// Find and Scan of a Locate sub-menu.
void findscan(int top, int firsttag) {
    pulldown(top, 31, top + 3, 38);
    item(0, 0, "Find", 'F', firsttag, MENU_CLOSE, appcommands.catbrowse, 6, appsecondstatus,
         appsecondstatusoff);
    item(1, 0, "Scan", 'S', firsttag + 1, MENU_CLOSE, appcommands.catbrowse, 6, appsecondstatus,
         appsecondstatusoff);
    end(firsttag, 0x28, 8, 1);
}

void filemenu() {
    const AppCommands& c = appcommands;
    pulldown(1, 1, 11, 13);
    first(0, "Load", 'L', 100, MENU_CLOSE, c.dbmload, 10);
    first(1, "Create", 'r', 101, MENU_CLOSE, c.dbmcreate, 11);
    first(2, "Copy", 'C', 102, MENU_CLOSE, c.dbmcopy, 12);
    first(3, "Append", 'A', 103, MENU_CLOSE, c.dbmappend, 13);
    first(4, "Count", 'o', 104, MENU_CLOSE, c.dbmcount, 14);
    first(5, "Drive", 'D', 105, MENU_CLOSE, c.dbmdrive, 15);
    first(6, "Directory", 'i', 106, MENU_CLOSE, c.dbmdirectory, 16);
    first(7, "OS shell ", 's', 107, MENU_CLOSEFIRST, appshell, 17);
    first(8, "About", 'b', 108, MENU_CLOSEFIRST, appsysinfo, 18);
    end(100, 0x28, 13, 1);
}

void browsemenu() {
    static const struct {
        const char* text;
        char qchar;
        int helpcat;
    } orders[] = {{"Artist", 'A', 5}, {"Title", 'T', 5},  {"Category", 'C', 5}, {"Year", 'Y', 5},
                  {"Label", 'L', 5},  {"Format", 'F', 5}, {"Date", 'D', 19}};
    pulldown(1, 18, 9, 29);
    int row = 0;
    for (const auto& o : orders) {
        item(row, 0, o.text, o.qchar, 300 + row, MENU_CLOSEFIRST, appcommands.catbrowse, o.helpcat);
        ++row;
    }
    end(300, 0x28, 12, 1);
}

void locatemenu() {
    pulldown(1, 29, 4, 38);
    first(0, "Record", 'R', 400, MENU_CLOSE, nullptr, 6);
    findscan(3, 4000);
    first(1, "Song", 'S', 401, MENU_CLOSE, nullptr, 6);
    findscan(4, 4002);
    end(400, 0x28, 10, 1);
}

void printmenu() {
    pulldown(1, 40, 4, 50);
    first(0, "Printer", 'P', 500, MENU_CLOSE, nullptr, 7);
    pulldown(3, 42, 7, 52);
    item(0, 0, "Detail", 'D', 5000, MENU_CLOSE, nullptr, 7);
    ordermenu(5, 5500);
    item(1, 0, "Summary", 'S', 5001, MENU_CLOSE, nullptr, 7);
    ordermenu(6, 5506);
    item(2, 0, "Rolodex", 'R', 5002, MENU_CLOSE, nullptr, 7, approlodexstatus, approlodexstatusoff);
    ordermenu(7, 5512);
    end(5000, 0x28, 12, 1);
    first(1, "File   ", 'F', 501, MENU_CLOSE, nullptr, 7);
    pulldown(4, 42, 7, 52);
    item(0, 0, "Detail", 'D', 5003, MENU_CLOSE, nullptr, 7);
    ordermenu(6, 5518);
    item(1, 0, "Summary", 'S', 5004, MENU_CLOSE, nullptr, 7);
    ordermenu(7, 5524);
    end(5003, 0x28, 12, 1);
    end(500, 0x28, 10, 1);
}

void toolsmenu() {
    pulldown(1, 50, 4, 61);
    first(0, "Rebuild", 'R', 600, MENU_CLOSE, appcommands.dbmrebuild, 23);
    first(1, "Compress", 'C', 601, MENU_CLOSE, appcommands.dbmcompress, 24);
    end(600, 0x28, 10, 1);
}

void quitmenu() {
    pulldown(1, 60, 4, 66);
    item(0, 0, "Yes", 'Y', TAG_QUIT_YES, MENU_CLOSEFIRST, appexit, 9, appfirststatus,
         appquitstatusoff);
    item(1, 0, "No", 'N', TAG_QUIT_NO, MENU_CLOSEFIRST, nullptr, 9, appfirststatus,
         appquitstatusoff);
    end(TAG_QUIT_NO, 0x08, 6, 1);
}

void baritem(int col, const char* text, char qchar, int tag, int flags, TwFunc select,
             int helpcat) {
    item(0, col, text, qchar, tag, flags, select, helpcat, appbarstatus, appbarstatusoff);
}

void definetree(int bartag) {
    begin(0, 0, 0, 79, nullptr, 5);
    baritem(2, "File", 'F', TAG_FILE, MENU_PULLDOWN, nullptr, 2);
    filemenu();
    baritem(11, "Add", 'A', TAG_ADD, 0, appcommands.catentry, 3);
    baritem(19, "Browse", 'B', TAG_BROWSE, MENU_PULLDOWN, nullptr, 5);
    browsemenu();
    baritem(30, "Locate", 'L', TAG_LOCATE, MENU_PULLDOWN, nullptr, 6);
    locatemenu();
    baritem(41, "Print", 'P', TAG_PRINT, MENU_PULLDOWN, nullptr, 7);
    printmenu();
    baritem(51, "Tools", 'T', TAG_TOOLS, MENU_PULLDOWN, nullptr, 8);
    toolsmenu();
    baritem(61, "Quit", 'Q', TAG_QUIT, MENU_PULLDOWN, nullptr, 9);
    quitmenu();
    end(bartag, 0x01, 0, 0);
}

} // namespace

void appdefinemenu() {
    definetree(TAG_FILE);
}

void appmainmenu() {
    twcursoroff();
    twidlehook = appidle;
    appdrawdesktop();
    twesc = 0;
    appdefinemenu();
    for (;;) {
        int result = twmenurun();
        if (result == -1 && twerror > TW_ESCAPE) appfatal(EXIT_WINDOWING);
        if (twerror == TW_ESCAPE) appexit();
        // The bar itself ended, which only an item without a command can do. Rather than
        // leave the program without giving the screen back, the menu comes back with the
        // bar on that item, as after a command.
        int bartag = result >= TAG_FILE && result <= TAG_QUIT ? result : TAG_FILE;
        definetree(bartag);
    }
}
