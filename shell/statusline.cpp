// The status line on the bottom screen line: one window per depth of the menu tree, opened
// when the bar arrives on an item and closed when it leaves, with the text that describes
// the item under the bar.
#include "shell/statusline.h"
#include "shell/app.h"
#include "shell/menutags.h"
#include "toolkit/help.h"
#include "toolkit/menus.h"
#include "toolkit/windows.h"

#include <cstring>
#include <string_view>

namespace {

// The window of each depth while the bar rests on an item of that depth.
int statuswin[3] = {0, 0, 0};
// The first-level window the Rolodex line covers; it is the first-level window again once
// the Rolodex line is gone.
int coveredwin = 0;

enum Fill { NONE, DATABASE, PORT, SAVEFILE };

struct StatusText {
    int depth;
    int tag;
    const char* text;
    Fill fill;
    bool smallhelp;
};

constexpr StatusText statustexts[] = {
    {STATUS_BAR, TAG_FILE, "Database and System Functions", NONE, false},
    {STATUS_BAR, TAG_ADD, "Add Records to \"%s\"", DATABASE, false},
    {STATUS_BAR, TAG_BROWSE, "Browse Records in \"%s\"", DATABASE, false},
    {STATUS_BAR, TAG_LOCATE, "Locate Records in \"%s\"", DATABASE, false},
    {STATUS_BAR, TAG_PRINT, "Print Records in \"%s\"", DATABASE, false},
    {STATUS_BAR, TAG_TOOLS, "Opaltune Utilities", NONE, false},
    {STATUS_BAR, TAG_QUIT, "Exit Opaltune", NONE, true},
    {STATUS_FIRST, TAG_LOAD, "Select and make current a new Opaltune Database", NONE, false},
    {STATUS_FIRST, TAG_CREATE, "Create and make current a new Opaltune Database", NONE, false},
    {STATUS_FIRST, TAG_COPY, "Copy an Opaltune Database", NONE, false},
    {STATUS_FIRST, TAG_APPEND, "Append an Opaltune Database", NONE, false},
    {STATUS_FIRST, TAG_COUNT, "Count Records in Opaltune Database", NONE, true},
    {STATUS_FIRST, TAG_DRIVE, "Select a new Drive", NONE, true},
    {STATUS_FIRST, TAG_DIRECTORY, "Select a new Directory", NONE, false},
    {STATUS_FIRST, TAG_OSSHELL, "Jump to DOS [Alt-J]", NONE, false},
    {STATUS_FIRST, TAG_SYSINFO, "Show the System Information of this Computer", NONE, true},
    {STATUS_FIRST, TAG_LOCATE_RECORD, "Locate a Record in \"%s\"", DATABASE, false},
    {STATUS_FIRST, TAG_LOCATE_SONG, "Locate an Individual Song in \"%s\"", DATABASE, false},
    {STATUS_FIRST, TAG_PRINT_PRINTER, "Print All Records [%s]", PORT, false},
    {STATUS_FIRST, TAG_PRINT_FILE, "Save All Records to \"%s\"", SAVEFILE, false},
    {STATUS_FIRST, TAG_PRINTER_ROLODEX, "Print All Records on 2x4 Rolodex Cards [%s]", PORT, false},
    {STATUS_FIRST, TAG_REBUILD, "Rebuild Corrupt or Missing Index for \"%s\"", DATABASE, false},
    {STATUS_FIRST, TAG_COMPRESS, "Compress \"%s\"", DATABASE, false},
    {STATUS_FIRST, TAG_QUIT_YES, "Exit Opaltune [Alt-X]", NONE, true},
    {STATUS_FIRST, TAG_QUIT_NO, "Return to Main Menu", NONE, true},
    {STATUS_SECOND, TAG_RECORD_FIND, "Find an \"Exact\" Match", NONE, false},
    {STATUS_SECOND, TAG_RECORD_SCAN, "Scan for the \"Closest\" Match", NONE, false},
    {STATUS_SECOND, TAG_SONG_FIND, "Find an \"Exact\" Match", NONE, false},
    {STATUS_SECOND, TAG_SONG_SCAN, "Scan for the \"Closest\" Match", NONE, false},
};

const StatusText* findtext(int depth, int tag) {
    for (const StatusText& s : statustexts)
        if (s.depth == depth && s.tag == tag) return &s;
    return nullptr;
}

// The last component of a PC name: what follows the last backslash or the drive colon.
std::string_view lastcomponent(const char* name, size_t size) {
    std::string_view s(name, strnlen(name, size));
    size_t cut = s.find_last_of("\\:/");
    return cut == std::string_view::npos ? s : s.substr(cut + 1);
}

std::string fillvalue(Fill fill) {
    switch (fill) {
    case DATABASE: {
        std::string_view base =
            lastcomponent(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase);
        return std::string(base.substr(0, base.find('.')));
    }
    case PORT:
        return appconfig.printerPort == 0 ? "LPT1" : "LPT2";
    case SAVEFILE:
        return std::string(
            lastcomponent(appconfig.defaultFileName, sizeof appconfig.defaultFileName));
    case NONE:
        break;
    }
    return "";
}

int currenttag() {
    return twcurmenu && twcurmenu->current ? twcurmenu->current->tag : -1;
}

// Opens the status window of a depth over row 24 and writes the item's text in it.
void openstatus(int depth) {
    long attrs = (static_cast<long>(appconfig.windowTitleAttr) << 16) | appconfig.windowBorderAttr;
    int tag = currenttag();
    int handle = twopen(24, 0, 24, 79, 5, attrs);
    if (!handle) appfatal(EXIT_WINDOWING);
    statuswin[depth] = handle;
    // A long save-file name from the settings is cut rather than refused by the window.
    std::string text = appstatustext(depth, tag).substr(0, 80);
    if (twcenter(0, appconfig.windowTitleAttr, text.c_str()) != TW_OK) appfatal(EXIT_WINDOWING);
    const StatusText* s = findtext(depth, tag);
    if (s && s->smallhelp) appsmallhelpwindow();
}

// Closes the status window of a depth. A window that is gone already is left alone, so a
// stray call can never close some other window.
void closestatus(int depth) {
    int handle = statuswin[depth];
    statuswin[depth] = 0;
    if (handle && twactivate(handle) == TW_OK) twclose();
}

} // namespace

std::string appstatustext(int depth, int tag) {
    const StatusText* s = findtext(depth, tag);
    if (!s) return "";
    std::string out;
    for (const char* p = s->text; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += fillvalue(s->fill);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void appbarstatus() {
    openstatus(STATUS_BAR);
    // The bar starts on File, so the About box greets the user once at start-up.
    if (currenttag() == TAG_FILE && !aboutshown) {
        twhelpcat(1);
        appabout();
        aboutshown = 1;
    }
}

void appbarstatusoff() {
    closestatus(STATUS_BAR);
    appnormalhelpwindow();
}

void appfirststatus() {
    openstatus(STATUS_FIRST);
}

void appfirststatusoff() {
    closestatus(STATUS_FIRST);
    appnormalhelpwindow();
}

void appquitstatusoff() {
    appfirststatusoff();
    // The Quit menu always opens on "No".
    twmenunext(TAG_QUIT_NO);
}

void approlodexstatus() {
    coveredwin = statuswin[STATUS_FIRST];
    openstatus(STATUS_FIRST);
}

void approlodexstatusoff() {
    closestatus(STATUS_FIRST);
    statuswin[STATUS_FIRST] = coveredwin;
    coveredwin = 0;
    appnormalhelpwindow();
}

void appsecondstatus() {
    openstatus(STATUS_SECOND);
}

void appsecondstatusoff() {
    closestatus(STATUS_SECOND);
}

void appnormalhelpwindow() {
    twhelpwindow(3, 8, 21, 71, 0, 0);
}

void appsmallhelpwindow() {
    twhelpwindow(6, 18, 18, 61, 0, 0);
}
