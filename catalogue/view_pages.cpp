// The two pages of the record view: the title block, the totals and songs 1-24 with the
// comment on page 1; songs 25-48 on page 2, laid over the song area of page 1 so that the
// title block and the comment stay in sight.
#include "catalogue/album.h"
#include "catalogue/entry_internal.h"
#include "catalogue/view.h"
#include "catalogue/view_internal.h"
#include "shell/app.h"
#include "toolkit/linechars.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit.h"

#include <cstdlib>
#include <ctime>
#include <string>

int16_t viewpage1 = 1;
int16_t viewhaspage2 = 0;
int16_t viewpage2 = 1;

int catviewpage1win = 0;
int catviewpage2win = 0;

namespace {

constexpr int downarrow = 25;
constexpr int uparrow = 24;

long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | (low & 0xFFFF);
}

void check(int result) {
    if (result != TW_OK) appfatal(EXIT_WINDOWING);
}

// The rule under a heading: two runs of 34 lines with 4 blanks between.
const std::string& rule() {
    static const std::string text = std::string(34, static_cast<char>(LINE_H)) + "    " +
                                    std::string(34, static_cast<char>(LINE_H));
    return text;
}

// "%*s": text right-aligned in at least width columns, never cut.
std::string rightaligned(const char* text, size_t width) {
    std::string out = text;
    if (out.size() < width) out.insert(0, width - out.size(), ' ');
    return out;
}

// "title by artist": each part only when it is there, the blanks between kept.
void printat(int row, int col, const std::string& text) {
    check(twgoto(row, col));
    check(twtextattr(appconfig.windowTextAttr));
    if (!text.empty()) check(twputs(text.c_str()));
}

// Songs first..first+23 in two columns of twelve, from row top.
bool writesongs(int first, int top) {
    bool any = false;
    for (int k = 0; k < 24; ++k) {
        const AlbumRecord::Song& s = catrecord.songs[first - 1 + k];
        if (!s.title[0]) continue;
        any = true;
        const int row = top + k % 12;
        const int col = k < 12 ? 3 : 41;
        printat(row, col, s.title);
        printat(row, col + 28, rightaligned(s.minutes, 3) + ":" + rightaligned(s.seconds, 2));
    }
    return any;
}

// Shows a page window that was hidden, or brings it to the top when it is open already.
void showagain(int handle) {
    const int result = twunhide(handle);
    if (result > 0 && twerror < TW_NOHIDDEN) appfatal(EXIT_WINDOWING);
    check(twactivate(handle));
}

int openpage(int top, int left, int bottom, int right, int boxtype) {
    const int handle = twopen(top, left, bottom, right, boxtype,
                              pair(appconfig.windowBorderAttr, appconfig.windowTextAttr));
    if (!handle) appfatal(EXIT_WINDOWING);
    return handle;
}

void indicator() {
    if (viewhaspage2)
        check(twputcat(20, 1, appconfig.windowTitleAttr, downarrow));
    else
        check(twputcat(20, 1, appconfig.windowTextAttr, ' '));
}

MenuItem* baritem() {
    return twcurmenu ? twcurmenu->current : nullptr;
}

bool baron(int tag) {
    MenuItem* i = baritem();
    return i && i->tag == tag && twmenufind(tag) == i;
}

} // namespace

void catviewfresh() {
    viewpage1 = 1;
    viewpage2 = 1;
    viewhaspage2 = 0;
}

std::string catviewdatetext(const char* datemodified) {
    const time_t when = static_cast<time_t>(std::strtol(datemodified, nullptr, 10));
    struct tm local {};
    if (!localtime_r(&when, &local)) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%.2d/%.2d/%.2d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100);
    std::string shown = text;
    if (shown.size() > 8) shown.resize(8);
    return shown;
}

void catviewpage1() {
    // Before the view's bar exists these find nothing and change nothing.
    twmenudisable(TAG_VIEW_PG1);
    twmenuenable(TAG_VIEW_PG2);
    if (baron(TAG_VIEW_PG1)) twmenunext(TAG_VIEW_PG2);

    if (catviewpage1win)
        showagain(catviewpage1win);
    else
        catviewpage1win = openpage(1, 0, 23, 79, 0);
    indicator();
    if (!viewpage1) return;

    check(twclear(appconfig.windowTextAttr));
    const AlbumRecord& r = catrecord;
    if (viewdate)
        check(twprintat(0, 69, appconfig.windowTitleAttr, catviewdatetext(r.datemodified).c_str()));
    printat(1, 3, std::string("\"") + r.title + "\" " + (r.artist[0] ? "by" : "") + " " + r.artist);
    printat(2, 3,
            std::string("Recorded in 19") + (r.year[0] ? r.year : "??") + " " +
                (r.label[0] ? "on" : "") + " " + r.label);
    printat(3, 3, std::string("[") + r.category + " " + r.format + "]");
    printat(3, 58,
            "Total Time:" + rightaligned(r.totalminutes, 3) + ":" +
                rightaligned(r.totalseconds, 2));

    writesongs(1, 7);
    for (int song = 25; song <= catsongcount; ++song)
        if (r.songs[song - 1].title[0]) viewhaspage2 = 1;
    indicator();
    if (viewhaspage2 || catformatclass(r.format) == CAT_SIDES)
        printat(5, 3, catheadingtext(1, r.format));
    printat(6, 3, rule());
    if (r.comments[0]) printat(20, 3, std::string("Comments: ") + r.comments);

    if (viewhaspage2) {
        twmenuenable(TAG_VIEW_PG2);
        twmenunext(TAG_VIEW_PG2);
    } else {
        twmenudisable(TAG_VIEW_PG2);
        if (baron(TAG_VIEW_PG2)) twmenunext(TAG_VIEW_NEXT);
    }
    viewpage1 = 0;
}

void catviewpage2() {
    twmenudisable(TAG_VIEW_PG2);
    twmenuenable(TAG_VIEW_PG1);
    if (baron(TAG_VIEW_PG2)) twmenunext(TAG_VIEW_PG1);

    if (catviewpage2win) {
        if (viewpage2) check(twclearlower(catviewpage2win));
        showagain(catviewpage2win);
    } else {
        catviewpage2win = openpage(6, 1, 20, 78, 5);
    }
    // The indicator cell of page 1 lies below page 2's rectangle.
    twputcharat(22, 2, appconfig.windowTitleAttr, uparrow);
    if (!viewpage2) return;

    printat(1, 3, catheadingtext(2, catrecord.format));
    printat(2, 3, rule());
    writesongs(25, 3);
    viewpage2 = 0;
}

void catviewselectpage1() {
    catviewpage1();
}

void catviewselectpage2() {
    catviewpage2();
}
