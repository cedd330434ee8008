// The entry screen's two windows and everything drawn on them besides the fields: the
// labels, the song-list headings that follow the format, the rule, the border texts.
#include "catalogue/album.h"
#include "catalogue/entry.h"
#include "catalogue/entry_internal.h"
#include "shell/app.h"
#include "toolkit/linechars.h"
#include "toolkit/toolkit.h"

#include <cctype>
#include <cstring>
#include <string>

int catpage1win = 0;
int catpage2win = 0;

namespace {

constexpr int boxdoublehorizontal = 3;
constexpr int boxnone = 5;
constexpr int headingwidth = 72;
// The bottom border is redrawn up to here after the name, so a longer name from an
// earlier use leaves nothing behind.
constexpr int namelinetidyend = 26;

void check(int result) {
    if (result != TW_OK) appfatal(EXIT_WINDOWING);
}

long windowattrs() {
    return static_cast<long>(appconfig.windowBorderAttr) |
           (static_cast<long>(appconfig.windowTextAttr) << 16);
}

void label(int row, int col, const char* text) {
    check(twprintat(row, col, appconfig.inputDescriptionAttr, text));
}

// The rule under the heading and the colons between minutes and seconds, from row on.
void songlabels(int row) {
    std::string rule(34, static_cast<char>(LINE_H));
    rule += "    ";
    rule += std::string(34, static_cast<char>(LINE_H));
    label(row, 3, rule.c_str());
    for (int i = 0; i < catsongsperside; ++i) {
        label(row + 1 + i, 34, ":");
        label(row + 1 + i, 72, ":");
    }
    label(row + 14, 3, "Comments:");
}

void activate(int handle) {
    check(twactivate(handle));
}

// Shows a hidden window again; one that is already showing is just made active.
void reshow(int handle) {
    int result = twunhide(handle);
    if (result > 0 && result < TW_NOHIDDEN) appfatal(EXIT_WINDOWING);
    activate(handle);
}

const char* centred(const char* text, std::string& buffer) {
    const int len = static_cast<int>(std::strlen(text));
    const int lead = (headingwidth - len) / 2;
    buffer.assign(static_cast<size_t>(lead), ' ');
    buffer += text;
    buffer.append(static_cast<size_t>(headingwidth - lead - len), ' ');
    return buffer.c_str();
}

} // namespace

const char* catheadingtext(int half, const char* format) {
    static std::string disk1, disk2, one, two;
    switch (catformatclass(format)) {
    case CAT_DISK:
        return half == 1 ? centred("Disk 1", disk1) : centred("Disk 2", disk2);
    case CAT_NUMBERED:
        return half == 1 ? centred("One", one) : centred("Two", two);
    case CAT_SIDES:
        break;
    }
    return half == 1 ? "              Side 1                                Side 2"
                     : "              Side 3                                Side 4";
}

const char* cathinttext(int page, const char* format) {
    switch (catformatclass(format)) {
    case CAT_DISK:
        return page == 1 ? "[ PgDn -    Disk 2     ]" : "[ PgUp -    Disk 1     ]";
    case CAT_NUMBERED:
        return page == 1 ? "[ PgDn -     Two       ]" : "[ PgUp -     One       ]";
    case CAT_SIDES:
        break;
    }
    return page == 1 ? "[ PgDn - Sides 3 and 4 ]" : "[ PgUp - Sides 1 and 2 ]";
}

void catbasename(const char* fullname, char* out, int size) {
    const char* start = fullname;
    for (const char* p = fullname; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    int n = 0;
    for (const char* p = start; *p && *p != '.' && n < size - 1; ++p)
        out[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    out[n] = '\0';
}

void catentryshowpage1() {
    if (catpage1win) {
        reshow(catpage1win);
        return;
    }
    catpage1win = twopen(1, 0, 24, 79, boxdoublehorizontal, windowattrs());
    if (catpage1win == 0) appfatal(EXIT_WINDOWING);
    label(1, 7, "Title:");
    label(2, 6, "Artist:");
    label(3, 4, "Category:");
    label(1, 44, "Year:");
    label(2, 43, "Label:");
    label(3, 42, "Format:");
    songlabels(6);
    check(twbordertext("[ F1 - Help ]", 0, 65, appconfig.windowTitleAttr));
}

void catentryshowpage2() {
    if (catpage2win) {
        reshow(catpage2win);
        return;
    }
    catpage2win = twopen(6, 1, 23, 78, boxnone, windowattrs());
    if (catpage2win == 0) appfatal(EXIT_WINDOWING);
    songlabels(2);
}

void catentryheading(int half, const char* format) {
    activate(half == 1 ? catpage1win : catpage2win);
    label(half == 1 ? 5 : 1, 3, catheadingtext(half, format));
}

void catentryhint(int page, const char* format) {
    activate(catpage1win);
    check(twbordertext(cathinttext(page, format), 1, 54, appconfig.windowTitleAttr));
}

void catentryborders() {
    activate(catpage1win);
    const int title = appconfig.windowTitleAttr;
    if (catediting) {
        check(twbordertext("[ Alt-Q to Abort ]", 0, 2, title));
    } else {
        check(twbordertext("[ Alt-Q to Quit ]", 0, 2, title));
        // The quit text is one shorter than the abort text an edit may have left.
        check(twborderchar(0, 19, appconfig.windowBorderAttr, DLINE_H));
    }
    char base[sizeof appconfig.defaultDatabase];
    catbasename(appconfig.defaultDatabase, base, static_cast<int>(sizeof base));
    std::string line = catediting ? "[ Editing \"" : "[ Adding to \"";
    line += base;
    line += "\" ]";
    // A name too long for the border is cut rather than written over the page hint.
    constexpr size_t roomforname = 54 - 2 - 1;
    if (line.size() > roomforname) line.resize(roomforname);
    check(twbordertext(line.c_str(), 1, 2, title));
    for (int col = 2 + static_cast<int>(line.size()); col <= namelinetidyend; ++col)
        check(twborderchar(1, col, appconfig.windowBorderAttr, DLINE_H));
}

void catentryhide() {
    for (int handle : {catpage2win, catpage1win}) {
        if (!handle) continue;
        // A window already hidden has nothing more to hide.
        if (twactivate(handle) != TW_OK) continue;
        if (twhide() > 0) appfatal(EXIT_WINDOWING);
    }
}
