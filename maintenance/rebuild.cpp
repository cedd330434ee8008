// Rebuild: the index file thrown away and the thirteen album indexes built again from the
// records, which are not touched.
#include "catalogue/album.h"
#include "maintenance/dbm.h"
#include "maintenance/dbmint.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <string>

namespace {

// The index progress line, seen on the terminal while the indexes are built. The first
// line of each index goes out at once, so that a rebuild quicker than a few pictures still
// shows the index counter advance.
void rebuildprogress(int32_t count) {
    catprogress(count);
    if (count == 10)
        dbmshownow();
    else if (count % 10 == 0)
        dbmdrawn();
}

} // namespace

void dbmrebuild() {
    apphidemouse();
    const std::string base = appbasename(appconfig.defaultDatabase);
    if (appyesno(("Rebuild \"" + base + "\" Index?").c_str(), 'N') != 'Y') {
        appshowmouse();
        return;
    }
    HotKeyEntry* hotkeys = dbmkeysoff();
    dbmrebuilding = 1;
    dbmopenwindow(11, 25, 13, 53);
    dbmshowtitle("Rebuilding \"" + base + ".IDX\"");
    isamprogress(rebuildprogress);
    // Every index handle goes with the old file.
    curindex = nullptr;
    // A failure while the indexes are defined (a full disk) is reported like a failed new
    // index file: the records are untouched and the next Rebuild starts over.
    // Building the indexes ends with the new index file on the disk.
    if (catrebuildindexes(curdb) == 1) {
        twclose();
        twcursoroff();
        appshowmouse();
        dbmdiscardkeys();
        dbmkeyson(hotkeys);
        dbmrebuilding = 0;
        return;
    }
    twclose();
    appisamerror();
    dbmkeyson(hotkeys);
    appshowmouse();
    dbmrebuilding = 0;
}
