// The main menu tree, defined once and run for the whole life of the program: the bar on
// the top line, a pull-down under every bar item but Add, and sub-menus down to the print
// order menus. Every command of the program is the select function of one of its items;
// an item whose command has not been written yet has none, and choosing it does nothing.
#include "programs/spinfile/mainmenu.h"

#include "catalogue/entry.h"
#include "catalogue/view.h"
#include "maintenance/dbm.h"
#include "output/report.h"
#include "shell/app.h"
#include "shell/menutags.h"
#include "shell/statusline.h"
#include "toolkit/menus.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

// Pull-downs reopen with the bar on the item chosen last time.
constexpr int pulldowntype = MENU_DROPPED | MENU_REMEMBER;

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
        item(row, 0, o.text, o.qchar, firsttag + row, MENU_CLOSE, rptmenu, 7);
        ++row;
    }
    end(firsttag, pulldowntype, 12, 1);
}

// Find and Scan of a Locate sub-menu.
void findscan(int top, int findtag, int scantag) {
    pulldown(top, 31, top + 3, 38);
    item(0, 0, "Find", 'F', findtag, MENU_CLOSE, catbrowse, 6, appsecondstatus, appsecondstatusoff);
    item(1, 0, "Scan", 'S', scantag, MENU_CLOSE, catbrowse, 6, appsecondstatus, appsecondstatusoff);
    end(findtag, pulldowntype, 8, 1);
}

void filemenu() {
    pulldown(1, 1, 11, 13);
    first(0, "Load", 'L', TAG_LOAD, MENU_CLOSE, dbmload, 10);
    first(1, "Create", 'r', TAG_CREATE, MENU_CLOSE, dbmcreate, 11);
    first(2, "Copy", 'C', TAG_COPY, MENU_CLOSE, dbmcopy, 12);
    first(3, "Append", 'A', TAG_APPEND, MENU_CLOSE, dbmappend, 13);
    first(4, "Count", 'o', TAG_COUNT, MENU_CLOSE, dbmcount, 14);
    first(5, "Drive", 'D', TAG_DRIVE, MENU_CLOSE, dbmdrive, 15);
    first(6, "Directory", 'i', TAG_DIRECTORY, MENU_CLOSE, dbmdirectory, 16);
    first(7, "OS shell ", 's', TAG_OSSHELL, MENU_CLOSEFIRST, appshell, 17);
    first(8, "About", 'b', TAG_SYSINFO, MENU_CLOSEFIRST, appsysinfo, 18);
    end(TAG_LOAD, pulldowntype, 13, 1);
}

void browsemenu() {
    static const struct {
        const char* text;
        char qchar;
        int tag;
        int helpcat;
    } orders[] = {
        {"Artist", 'A', TAG_BROWSE_ARTIST, 5},     {"Title", 'T', TAG_BROWSE_TITLE, 5},
        {"Category", 'C', TAG_BROWSE_CATEGORY, 5}, {"Year", 'Y', TAG_BROWSE_YEAR, 5},
        {"Label", 'L', TAG_BROWSE_LABEL, 5},       {"Format", 'F', TAG_BROWSE_FORMAT, 5},
        {"Date", 'D', TAG_BROWSE_DATE, 19},
    };
    pulldown(1, 18, 9, 29);
    int row = 0;
    for (const auto& o : orders) {
        item(row, 0, o.text, o.qchar, o.tag, MENU_CLOSEFIRST, catbrowse, o.helpcat);
        ++row;
    }
    end(TAG_BROWSE_ARTIST, pulldowntype, 12, 1);
}

void locatemenu() {
    pulldown(1, 29, 4, 38);
    first(0, "Record", 'R', TAG_LOCATE_RECORD, MENU_CLOSE, nullptr, 6);
    findscan(3, TAG_RECORD_FIND, TAG_RECORD_SCAN);
    first(1, "Song", 'S', TAG_LOCATE_SONG, MENU_CLOSE, nullptr, 6);
    findscan(4, TAG_SONG_FIND, TAG_SONG_SCAN);
    end(TAG_LOCATE_RECORD, pulldowntype, 10, 1);
}

void printmenu() {
    pulldown(1, 40, 4, 50);
    first(0, "Printer", 'P', TAG_PRINT_PRINTER, MENU_CLOSE, nullptr, 7);
    pulldown(3, 42, 7, 52);
    item(0, 0, "Detail", 'D', TAG_PRINTER_DETAIL, MENU_CLOSE, nullptr, 7);
    ordermenu(5, TAG_ORDERS_PRINTER_DETAIL);
    item(1, 0, "Summary", 'S', TAG_PRINTER_SUMMARY, MENU_CLOSE, nullptr, 7);
    ordermenu(6, TAG_ORDERS_PRINTER_SUMMARY);
    item(2, 0, "Rolodex", 'R', TAG_PRINTER_ROLODEX, MENU_CLOSE, nullptr, 7, approlodexstatus,
         approlodexstatusoff);
    ordermenu(7, TAG_ORDERS_PRINTER_ROLODEX);
    end(TAG_PRINTER_DETAIL, pulldowntype, 12, 1);
    first(1, "File   ", 'F', TAG_PRINT_FILE, MENU_CLOSE, nullptr, 7);
    pulldown(4, 42, 7, 52);
    item(0, 0, "Detail", 'D', TAG_FILE_DETAIL, MENU_CLOSE, nullptr, 7);
    ordermenu(6, TAG_ORDERS_FILE_DETAIL);
    item(1, 0, "Summary", 'S', TAG_FILE_SUMMARY, MENU_CLOSE, nullptr, 7);
    ordermenu(7, TAG_ORDERS_FILE_SUMMARY);
    end(TAG_FILE_DETAIL, pulldowntype, 12, 1);
    end(TAG_PRINT_PRINTER, pulldowntype, 10, 1);
}

void toolsmenu() {
    pulldown(1, 50, 4, 61);
    first(0, "Rebuild", 'R', TAG_REBUILD, MENU_CLOSE, dbmrebuild, 23);
    first(1, "Compress", 'C', TAG_COMPRESS, MENU_CLOSE, dbmcompress, 24);
    end(TAG_REBUILD, pulldowntype, 10, 1);
}

void quitmenu() {
    pulldown(1, 60, 4, 66);
    item(0, 0, "Yes", 'Y', TAG_QUIT_YES, MENU_CLOSEFIRST, appexit, 9, appfirststatus,
         appquitstatusoff);
    item(1, 0, "No", 'N', TAG_QUIT_NO, MENU_CLOSEFIRST, nullptr, 9, appfirststatus,
         appquitstatusoff);
    // Not remembered: the Quit menu always opens on "No".
    end(TAG_QUIT_NO, MENU_DROPPED, 6, 1);
}

void baritem(int col, const char* text, char qchar, int tag, int flags, TwFunc select,
             int helpcat) {
    item(0, col, text, qchar, tag, flags, select, helpcat, appbarstatus, appbarstatusoff);
}

void definetree(int bartag) {
    begin(0, 0, 0, 79, nullptr, 5);
    baritem(2, "File", 'F', TAG_FILE, MENU_PULLDOWN, nullptr, 2);
    filemenu();
    baritem(11, "Add", 'A', TAG_ADD, 0, catentry, 3);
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
    end(bartag, MENU_HORIZONTAL, 0, 0);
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
