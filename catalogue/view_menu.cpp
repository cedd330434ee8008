// The record view's menu bar with its Print menu, the status line that describes the item
// under the bar, and the hot keys that act as the bar's quick-select letters.
#include "catalogue/locate.h"
#include "catalogue/printhooks.h"
#include "catalogue/view.h"
#include "catalogue/view_internal.h"
#include "shell/app.h"
#include "toolkit/help.h"
#include "toolkit/toolkit.h"

#include <cstdio>
#include <string>

namespace {

int viewbarwin = 0;
// The status-line window of each depth: the bar, the Print menu, and Current/Matching.
int statuswin[3] = {0, 0, 0};

void check(int result) {
    if (result != TW_OK) appfatal(EXIT_WINDOWING);
}

long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | (low & 0xFFFF);
}

struct ViewStatus {
    int tag;
    const char* text;
    int top, left, bottom, right;
};

constexpr ViewStatus statuses[] = {
    {TAG_VIEW_PG1, "View Page One", 1, 1, 8, 42},
    {TAG_VIEW_PG2, "View Page Two", 1, 7, 9, 48},
    {TAG_VIEW_NEXT, "View Next Record", 1, 13, 8, 43},
    {TAG_VIEW_PREV, "View Previous Record", 1, 19, 8, 49},
    {TAG_VIEW_FIRST, "View First Record", 1, 25, 10, 66},
    {TAG_VIEW_LAST, "View Last Record", 1, 32, 10, 74},
    {TAG_VIEW_EDIT, "Edit Current Record", 1, 38, 10, 73},
    {TAG_VIEW_DELETE, "Delete Current Record", 1, 8, 10, 51},
    {TAG_VIEW_PRINT, "Print Current or Matching Records", 1, 16, 18, 58},
    {TAG_VIEW_QUIT, "Return to Main Menu", 1, 45, 7, 70},
    {TAG_VIEW_CURRENT, "Print Current Record", 3, 30, 10, 60},
    {TAG_VIEW_MATCHING, "Print Matching Records", 4, 31, 11, 61},
    {TAG_VIEW_CURRENT_PRINTER, "Print Current Record [%s]", 5, 32, 13, 62},
    {TAG_VIEW_CURRENT_FILE, "Save Current Record to \"%s\"", 6, 29, 13, 59},
    {TAG_VIEW_CURRENT_ROLODEX, "Print Current Record on 2x4 Rolodex Cards [%s]", 7, 32, 15, 62},
    {TAG_VIEW_MATCHING_PRINTER, "Print Matching Records [%s]", 6, 32, 14, 62},
    {TAG_VIEW_MATCHING_FILE, "Save Matching Records to \"%s\"", 7, 29, 14, 59},
    {TAG_VIEW_MATCHING_ROLODEX, "Print Matching Records on 2x4 Rolodex Cards [%s]", 8, 32, 16, 62},
};

// The base name and extension of the save file, without drive or directory.
std::string savefile() {
    std::string name = appconfig.defaultFileName;
    const size_t cut = name.find_last_of("\\:/");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string filled(int tag, const char* text) {
    std::string shown = text;
    const size_t at = shown.find("%s");
    if (at == std::string::npos) return shown;
    const bool file = tag == TAG_VIEW_CURRENT_FILE || tag == TAG_VIEW_MATCHING_FILE;
    shown.replace(at, 2, file ? savefile() : std::string(appconfig.printerPort ? "LPT2" : "LPT1"));
    return shown;
}

// The bar's tags are below 100, Current and Matching below 10000, the outputs above.
int depthof(int tag) {
    return tag < 100 ? 0 : tag < 10000 ? 1 : 2;
}

void statuson() {
    const MenuItem* item = twcurmenu ? twcurmenu->current : nullptr;
    if (!item) return;
    const int tag = item->tag;
    std::string text;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (tag == TAG_VIEW_FIND) {
        const bool scan = locatescan != 0;
        text = scan ? "Scan Another Record" : "Find Another Record";
        top = 1, left = 37, bottom = scan ? 8 : 7, right = 64;
    } else {
        for (const ViewStatus& s : statuses)
            if (s.tag == tag) {
                text = filled(tag, s.text);
                top = s.top, left = s.left, bottom = s.bottom, right = s.right;
            }
    }
    const int depth = depthof(tag);
    statuswin[depth] =
        twopen(24, 0, 24, 79, 5, pair(appconfig.windowBorderAttr, appconfig.windowTitleAttr));
    if (!statuswin[depth]) appfatal(EXIT_WINDOWING);
    // A long save-file name from the settings is cut to the line rather than refused by it.
    if (text.size() > 80) text.resize(80);
    check(twcenter(0, appconfig.windowTitleAttr, text.c_str()));
    twhelpwindow(top, left, bottom, right, 0, 0);
}

void closestatus(int depth) {
    if (!statuswin[depth]) return;
    if (twactivate(statuswin[depth]) == TW_OK) twclose();
    statuswin[depth] = 0;
}

void statusoff() {
    closestatus(0);
}

// Current and Matching hand help back to the Print item's rectangle when the bar leaves.
void printstatusoff() {
    closestatus(1);
    twhelpwindow(1, 16, 18, 58, 0, 0);
}

void outputstatusoff() {
    closestatus(2);
}

// Each key hands its letter on through the pushed-key queue rather than as a pass key:
// inside a menu with the mouse pointer on, a hot key's pass key is replaced by 0, which
// would leave these keys dead whenever a mouse is present. A pushed key arrives once
// either way, as the letter's own key.
template <char letter> void passon() {
    twpushkey(twasciiscan[static_cast<unsigned char>(letter)] << 8 | letter);
}

struct ViewHotKey {
    int key;
    TwFunc function; // pushes the letter of the item the key stands for
};
constexpr ViewHotKey viewhotkeys[] = {
    {KC_PGUP, passon<'1'>},  {KC_PGDN, passon<'2'>},      {KC_PAD_PLUS, passon<'n'>},
    {KC_SPACE, passon<'n'>}, {KC_PAD_MINUS, passon<'p'>}, {KC_HOME, passon<'f'>},
    {KC_END, passon<'l'>},
};

void item(int col, const char* text, int qchar, int tag, int flags, TwFunc select, int help,
          TwFunc after = statusoff) {
    check(twmenuitem(0, col, text, qchar, tag, flags, select, 0, help));
    check(twmenuitemfuncs(statuson, after));
}

void begin(int top, int left, int bottom, int right, int boxtype, TwFunc open) {
    check(twmenubegin(top, left, bottom, right, boxtype,
                      pair(appconfig.menuBorderAttr, appconfig.menuWindowAttr), open));
}

void end(int starttag, int type, int width, int textcol) {
    check(twmenuend(starttag, type, width, textcol,
                    pair(appconfig.menuTextAttr, appconfig.menuQuickSelAttr),
                    appconfig.menuNonSelectableAttr, appconfig.menuSelectionBarAttr));
}

// The three ways of printing under Current or Matching.
void outputs(int top, int firsttag) {
    begin(top, 54, top + 4, 64, 0, appshadow);
    const char* texts[] = {"Printer", "File", "Rolodex"};
    const int letters[] = {'r', 'i', 'R'};
    for (int row = 0; row < 3; ++row) {
        check(twmenuitem(row, 0, texts[row], letters[row], firsttag + row, MENU_CLOSE, catviewprint,
                         0, 20 + row));
        check(twmenuitemfuncs(statuson, outputstatusoff));
    }
    end(firsttag, 0x27, 10, 1);
}

void definebar() {
    begin(0, 0, 0, 79, 5, nullptr);
    item(2, "Pg 1", '1', TAG_VIEW_PG1, MENU_OFF, catviewselectpage1, 25);
    item(8, "Pg 2", '2', TAG_VIEW_PG2, viewhaspage2 ? 0 : MENU_OFF, catviewselectpage2, 26);
    item(14, "Next", 'N', TAG_VIEW_NEXT, 0, catnext, 27);
    item(20, "Prev", 'P', TAG_VIEW_PREV, 0, catprev, 28);
    item(26, "First", 'F', TAG_VIEW_FIRST, 0, catfirst, 29);
    item(33, "Last", 'L', TAG_VIEW_LAST, 0, catlast, 30);
    item(39, "Edit", 'E', TAG_VIEW_EDIT, 0, catedit, 31);
    item(45, "Delete", 'D', TAG_VIEW_DELETE, 0, catdelete, 32);
    item(53, "Print", 'r', TAG_VIEW_PRINT, MENU_PULLDOWN, nullptr, 33);
    {
        begin(1, 52, 4, 63, 0, appshadow);
        check(twmenuitem(0, 0, "Current", 'C', TAG_VIEW_CURRENT, MENU_CLOSE, nullptr, 0, 34));
        check(twmenuitemfuncs(statuson, printstatusoff));
        outputs(3, TAG_VIEW_CURRENT_PRINTER);
        check(twmenuitem(1, 0, "Matching", 'M', TAG_VIEW_MATCHING, MENU_CLOSE, nullptr, 0, 35));
        check(twmenuitemfuncs(statuson, printstatusoff));
        outputs(4, TAG_VIEW_MATCHING_PRINTER);
        end(TAG_VIEW_CURRENT, 0x27, 10, 1);
    }
    const bool scan = locatescan != 0;
    item(60, scan ? "Scan" : "Find", scan ? 'S' : 'i', TAG_VIEW_FIND, 0, catrelocate,
         scan ? 37 : 36);
    item(66, "Quit", 'Q', TAG_VIEW_QUIT, 0, nullptr, 38);
    end(TAG_VIEW_PG1, 0x01, 0, 0);
}

} // namespace

void catviewhelpnormal() {
    twhelpwindow(3, 8, 21, 71, 0, 0);
}

void catviewhelpedit() {
    twhelpwindow(1, 39, 9, 74, 0, 0);
}

void catviewkeys(int on) {
    for (const ViewHotKey& k : viewhotkeys) {
        if (on)
            twhotkey(k.key, k.function, 0);
        else
            twhotkey(k.key, nullptr, 0);
    }
}

void catview() {
    catviewkeys(1);
    if (!viewbarwin) {
        viewbarwin =
            twopen(0, 0, 0, 79, 5, pair(appconfig.windowBorderAttr, appconfig.windowTextAttr));
        if (!viewbarwin) appfatal(EXIT_WINDOWING);
    }
    // "Pg 1" starts unselectable, so the bar starts on "Pg 2" when the album has a second
    // page and on "Next" otherwise.
    definebar();
    const int result = twmenurun();
    if (result == -1 && twerror >= 2) appfatal(EXIT_WINDOWING);

    if (twactivate(viewbarwin) == TW_OK) twclose();
    viewbarwin = 0;
    for (int handle : {catviewpage2win, catviewpage1win}) {
        if (!handle) continue;
        if (twunhide(handle) > 0 && twerror < TW_NOHIDDEN) appfatal(EXIT_WINDOWING);
        check(twactivate(handle));
        check(twclear(appconfig.windowTextAttr));
        if (twhide() > 0) appfatal(EXIT_WINDOWING);
    }
    catviewfresh();
    catviewkeys(0);
    catviewhelpnormal();
}
