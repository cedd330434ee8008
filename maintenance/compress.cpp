// Compress: every readable album copied into a fresh database under a temporary name in the
// database's own directory, which then takes the database's place (handover.cpp). The
// result holds the same albums without the room of deleted or rewritten ones, with new
// indexes and every total time normalised.
#include "maintenance/dbm.h"
#include "maintenance/dbmint.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <string>

namespace {

// The albums are in the temporary database, whole on the disk: it takes the old one's
// place, and the database is opened again under its name.
void handover(const std::string& name, const std::string& temp) {
    if (!dbmcommitcompress(name, temp)) {
        appdberror(6);
        isamerase(temp.c_str());
        dbmreopen();
        return;
    }
    std::string where;
    switch (dbmfinishcompress(name.c_str(), &where)) {
    case DBM_UNFINISHED:
        // Opening the database tries the moves once more, and says where the albums are
        // when they still cannot be made.
        appdberror(7);
        dbmreopen();
        break;
    case DBM_OLDLEFT:
        appdberror(4);
        dbmreopen();
        break;
    default:
        dbmreopen();
        dbmdiscardkeys();
        break;
    }
}

} // namespace

void dbmcompress() {
    apphidemouse();
    const std::string name = appconfig.defaultDatabase;
    const std::string temp = dbmtempname(name);
    if (appyesno(("Compress \"" + appbasename(name.c_str()) + "\"?").c_str(), 'N') != 'Y') {
        appshowmouse();
        return;
    }
    HotKeyEntry* hotkeys = dbmkeysoff();
    const bool closed = isamclose(curdb) != -1;
    dbmforgetcurrent();
    if (!closed) {
        appdberror(2);
        dbmreopen();
    } else if (!dbmtransfer(name.c_str(), temp.c_str(), DBM_COMPRESS)) {
        dbmreopen();
    } else {
        handover(name, temp);
    }
    dbmkeyson(hotkeys);
    appshowmouse();
}
