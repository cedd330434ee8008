// Changing the current database: Load picks an existing one, Create makes a new empty one,
// and reopening takes the current name back after a switch that did not happen.
#include "catalogue/album.h"
#include "maintenance/dbm.h"
#include "maintenance/dbmint.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <cstring>
#include <string>

namespace {

void setname(const std::string& name) {
    std::memset(appconfig.defaultDatabase, 0, sizeof appconfig.defaultDatabase);
    std::strncpy(appconfig.defaultDatabase, name.c_str(), sizeof appconfig.defaultDatabase - 1);
}

// A new empty album database with its indexes as curdb; false with isamerror set, and no
// files left behind, when it cannot be made whole.
bool createcurrent(const char* name) {
    curdb = isamcreate(name, 512, catfieldnames);
    if (!curdb) return false;
    if (catbuildindexes(curdb) == 1) return true;
    int error = isamerror;
    isamclose(curdb);
    isamerase(name);
    dbmforgetcurrent();
    isamerror = error;
    return false;
}

} // namespace

void dbmreopen() {
    std::string unfinished;
    curdb = dbmopendb(appconfig.defaultDatabase, &unfinished);
    curindex = nullptr;
    if (curdb) return;
    if (!unfinished.empty())
        appmessage(unfinished.c_str());
    else
        appdberror(1);
}

void dbmload() {
    twesc = 1;
    const std::string remembered = appconfig.defaultDatabase;
    std::string picked;
    if (dbmpickdatabase(3, picked)) {
        if (isamclose(curdb) == -1) {
            dbmforgetcurrent();
            appdberror(2);
        } else {
            setname(picked);
            std::string unfinished;
            curdb = dbmopendb(appconfig.defaultDatabase, &unfinished);
            curindex = nullptr;
            if (!curdb) {
                if (!unfinished.empty())
                    appmessage(unfinished.c_str());
                else
                    appdberror(1);
                setname(remembered);
                dbmreopen();
            }
        }
    }
    twesc = 0;
}

void dbmcreate() {
    twesc = 1;
    const std::string remembered = appconfig.defaultDatabase;
    apphidemouse();
    if (dbmaskname(4, 76, "Enter Name of Database to Create:", appconfig.defaultDatabase, 70, 0,
                   true) == TW_ESCAPE) {
        setname(remembered);
        twclose();
        appshowmouse();
        twesc = 0;
        return;
    }
    HotKeyEntry* hotkeys = dbmkeysoff();
    dbmtrim(appconfig.defaultDatabase);
    std::string name;
    if (!dbmcompletename(appconfig.defaultDatabase, name)) {
        // Too long to be held as the current name: nothing is closed or made.
        isamerror = ISAME_BADNAME;
        dbmkeyson(hotkeys);
        twclose();
        appdberror(5);
        appshowmouse();
        setname(remembered);
        twesc = 0;
        return;
    }
    setname(name);
    if (dbmdataexists(name)) {
        dbmkeyson(hotkeys);
        twclose();
        appmessage((name + ".TRX Already Exists!").c_str());
        appshowmouse();
        setname(remembered);
        twesc = 0;
        return;
    }
    if (isamclose(curdb) == -1) {
        dbmforgetcurrent();
        appdberror(2);
        twclose();
    } else if (createcurrent(appconfig.defaultDatabase)) {
        curindex = nullptr;
        twclose();
        appshowmouse();
        dbmdiscardkeys();
    } else {
        appdberror(5);
        twclose();
        setname(remembered);
        dbmreopen();
    }
    dbmkeyson(hotkeys);
    appshowmouse();
    twesc = 0;
}
