// The scrolling list of song hits: a framed window of lines moved by pages or by single
// lines, with a row of key hints under it when the lines do not fit at once.
#include "catalogue/locate.h"
#include "catalogue/printhooks.h"
#include "toolkit/toolkit.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int listhelp = 39;
constexpr int noframe = 5;

// 80 characters: the moving keys between two pairs of guillemets.
constexpr char hint[] = "              \xAF\xAF      \x18    \x19    PgUp    PgDn    Home    End"
                        "      \xAE\xAE             ";
static_assert(sizeof hint - 1 == 80);

// The border title reads "[ Print  Quit ]" with the two letters in the text colour.
constexpr char title[] = "[  rint   uit ]";
constexpr int titlecol = 63;

struct List {
    char** lines;
    int count;
    int page;
    int attr;
    int next = 0; // the line after the last one shown

    // Clears the window and shows up to a page of lines from start.
    void show(int start) {
        twclear(attr);
        int row = 0;
        for (next = start; next < count && row < page; ++next, ++row)
            twprintat(row, 0, attr, lines[next]);
    }
    bool onfirstpage() const { return next <= page; }
    bool more() const { return next < count; }
};

void closeboth(int listwin, int hintwin) {
    for (int handle : {listwin, hintwin})
        if (handle && twactivate(handle) == TW_OK) twclose();
}

int failed(int error, int listwin, int hintwin) {
    closeboth(listwin, hintwin);
    twerror = error;
    return -1;
}

} // namespace

int catsonglist(int top, int left, int bottom, int right, int boxtype, long attrs, char** lines) {
    int count = 0;
    size_t longest = 0;
    for (; lines[count]; ++count)
        longest = std::max(longest, std::strlen(lines[count]));
    const bool framed = boxtype != noframe;
    const int width = framed ? right - left - 1 : right - left + 1;
    if (static_cast<int>(longest) > width) {
        twerror = TW_TOOLONG;
        return -1;
    }
    const int height = framed ? bottom - top - 1 : bottom - top + 1;
    const int borderattr = static_cast<int>(attrs & 0xFFFF);
    const int textattr = static_cast<int>((attrs >> 16) & 0xFFFF);
    const bool withhint = count > height && right - left + 1 >= static_cast<int>(std::strlen(hint));

    const int listwin = twopen(top, left, withhint ? bottom - 1 : bottom, right, boxtype, attrs);
    if (!listwin) return -1;
    if (framed && (twbordertext(title, 0, titlecol, borderattr) != TW_OK ||
                   twborderchar(0, titlecol + 2, textattr, 'P') != TW_OK ||
                   twborderchar(0, titlecol + 9, textattr, 'Q') != TW_OK))
        return failed(twerror, listwin, 0);
    int hintwin = 0;
    if (withhint) {
        hintwin = twopen(bottom, left, bottom, right, noframe, attrs);
        if (!hintwin || twcenter(0, textattr, hint) != TW_OK)
            return failed(twerror, listwin, hintwin);
        if (twactivate(listwin) != TW_OK) return failed(twerror, listwin, hintwin);
    }
    twhelpcat(listhelp);

    List list{lines, count, withhint ? height - 1 : height, textattr};
    list.show(0);
    for (bool leave = false; !leave;) {
        const int key = twgetkey();
        switch (key) {
        case KC_ESC:
        case 0x1071: // q, and only the lower-case letter
            leave = true;
            break;
        case KC_ENTER:
        case KC_SPACE:
        case KC_PGDN:
            if (list.more()) list.show(std::min(list.next, count - list.page));
            break;
        case KC_PGUP:
            if (!list.onfirstpage()) list.show(std::max(list.next - 2 * list.page, 0));
            break;
        case KC_HOME:
            if (!list.onfirstpage()) list.show(0);
            break;
        case KC_END:
            if (list.more()) list.show(std::max(count - list.page, 0));
            break;
        case KC_UP:
            if (!list.onfirstpage()) {
                twscroll(1, 0);
                twprintat(0, 0, textattr, lines[list.next - list.page - 1]);
                --list.next;
            }
            break;
        case KC_DOWN:
            if (list.more()) {
                twscroll(1, 1);
                twprintat(list.page - 1, 0, textattr, lines[list.next]);
                ++list.next;
            }
            break;
        case 0x1970: // p, and only the lower-case letter: print or save, then go on
            if (catsongprint) catsongprint(lines);
            break;
        default:
            // The capitals of p and q are ignored like any other key.
            break;
        }
    }
    closeboth(listwin, hintwin);
    return 1;
}
