// What the maintenance commands share: switching the hot keys and the break question off
// around long work, keys typed meanwhile, their windows, the name prompt and the database
// picker.
#include "catalogue/album.h"
#include "maintenance/dbmint.h"
#include "platform/console.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <string>

HotKeyEntry* dbmkeysoff() {
    breakexit = 0;
    return twhotkeylist(nullptr);
}

void dbmkeyson(HotKeyEntry* saved) {
    breakexit = 1;
    twhotkeylist(saved);
}

void dbmdiscardkeys() {
    twflushkeys();
    platform::Console& con = platform::console();
    while (con.keywaiting())
        con.readkey(0);
}

int dbmtypedkey() {
    if (twidlehook) twidlehook();
    // Only a key counts: a mouse button held down must not stop the work to wait.
    if (!platform::console().keywaiting()) return 0;
    return twgetkey();
}

void dbmopenwindow(int top, int left, int bottom, int right) {
    long attrs = (static_cast<long>(appconfig.windowTextAttr) << 16) | appconfig.windowBorderAttr;
    if (twopen(top, left, bottom, right, 0, attrs) == 0) appfatal(EXIT_WINDOWING);
    appshadow();
}

void dbmshowtitle(const std::string& text) {
    twcenter(0, appconfig.windowTitleAttr, text.c_str());
    dbmdrawn();
}

void dbmdrawn() {
    // Window output only changes the grid; long work reads no keys to flush it.
    platform::console().drawn();
}

void dbmshownow() {
    platform::console().flush();
}

namespace {

int refuseblank(char* text) {
    return twisblank(text) ? 1 : 0;
}

} // namespace

int dbmaskname(int top, int right, const char* title, char* buffer, int width, int keep,
               bool checkblank) {
    dbmopenwindow(top, 3, top + 2, right);
    if (twtitle(title, 1, appconfig.windowTitleAttr) != TW_OK) appfatal(EXIT_WINDOWING);
    // The form keeps the picture's address until it is read.
    static std::string picture;
    picture.assign(static_cast<size_t>(width), 'F');
    twformbegin(appconfig.inputTextAttr, appconfig.inputFieldAttr);
    if (twerror != TW_OK || twfield(0, 1, buffer, picture.c_str(), FIELD_UPPER, keep,
                                    checkblank ? refuseblank : nullptr, 0) != TW_OK)
        appfatal(EXIT_WINDOWING);
    int result = twformread();
    if (result != TW_OK && result != TW_ESCAPE) appfatal(EXIT_WINDOWING);
    return result;
}

bool dbmpickdatabase(int top, std::string& picked) {
    // The picker's list grows down from the cursor's row: from its own top row it fits its
    // entries, wherever the menu left the cursor.
    twsetpos(top, 3);
    long attrs = (static_cast<long>(appconfig.menuWindowAttr) << 16) | appconfig.menuBorderAttr;
    char* name =
        twpickfile(top, 3, 0, -1, 3, attrs, appconfig.menuSelectionBarAttr, 0, "*.TRX", appshadow);
    switch (twerror) {
    case TW_OK:
        break;
    case TW_ESCAPE:
        return false;
    case TW_NOFILES:
        appmessage("No SpinFile Databases on Drive Specified");
        return false;
    case TW_DOSERROR:
        appmessage(twerrmsg());
        return false;
    default:
        appfatal(EXIT_WINDOWING);
    }
    if (!name) return false;
    picked = name;
    return true;
}

void dbmtrim(char* text) {
    twtrimleft(twtrimright(text));
}

void dbmforgetcurrent() {
    curdb = nullptr;
    curindex = nullptr;
}
