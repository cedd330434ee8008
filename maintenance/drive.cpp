// Where the program works: the drive list and the directory prompt. Both change only the
// process's current drive and directory; the current database stays open as it is.
#include "maintenance/dbm.h"
#include "maintenance/dbmint.h"
#include "platform/pcnames.h"
#include "shell/app.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int listmax = 500; // the pick list's most entries
char pickeddrive = 0;        // the letter of the entry last chosen

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

} // namespace

int dbmpickdrive() {
    // The floppies first, then the drives from C: up to the first one that is not there.
    const int floppies = platform::pcfloppydrives();
    int others = 0;
    while (others < 24 && platform::pcdrivevalid(static_cast<char>('C' + others)))
        ++others;
    const int count = floppies + others;
    std::unique_ptr<const char*[]> list(new (std::nothrow) const char*[listmax + 1]);
    std::unique_ptr<char[][5]> entries(new (std::nothrow) char[count > 0 ? count : 1][5]);
    if (!list || !entries) {
        twerror = TW_NOMEMORY;
        appmessage("Insufficient Memory!");
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        char letter = static_cast<char>(i < floppies ? 'A' + i : 'C' + (i - floppies));
        std::snprintf(entries[i], sizeof entries[i], "%c:\\>", letter);
        list[i] = entries[i];
    }
    list[count] = nullptr;
    const int bottom = count >= 14 ? 23 : count + 9;
    const int chosen =
        twpicklist(8, 3, bottom, 8, 3, appconfig.menuBorderAttr, appconfig.menuWindowAttr,
                   appconfig.menuSelectionBarAttr, list.get(), 0, appshadow);
    if (twerror > TW_ESCAPE) {
        appmessage(twerrmsg());
        return 0;
    }
    pickeddrive = chosen >= 0 ? entries[chosen][0] : 0;
    if (twerror != TW_ESCAPE) twerror = TW_OK;
    return 1;
}

void dbmdrive() {
    twesc = 1;
    if (dbmpickdrive() && twerror != TW_ESCAPE && pickeddrive) {
        const char remembered = platform::pccurrentdrive();
        // A drive without a usable disk gives the drive that was current back, silently.
        if (platform::pcsetdrive(pickeddrive) != 0 || platform::pcchdir(".") != 0)
            platform::pcsetdrive(remembered);
    }
    twesc = 0;
}

void dbmdirectory() {
    twesc = 1;
    char buffer[81] = {};
    std::string current;
    platform::pccurrentdir(current);
    std::strncpy(buffer, current.c_str(), 80);
    const char remembered = upper(buffer[0]);
    apphidemouse();
    if (dbmaskname(9, 70, "Enter New Directory:", buffer, 64, 1, true) == TW_ESCAPE) {
        twclose();
        appshowmouse();
        twesc = 0;
        return;
    }
    dbmtrim(buffer);
    appshowmouse();
    if (platform::pcchdir(buffer) != 0) {
        if (diskerror) {
            // The critical-error handler has already told the user.
            platform::pcsetdrive(remembered);
            diskerror = 0;
        } else {
            apperror("Invalid directory specification");
        }
    } else if (buffer[1] == ':') {
        platform::pcsetdrive(upper(buffer[0]));
    }
    twclose();
    twesc = 0;
}
