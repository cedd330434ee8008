// Count: the albums of the current database, counted along its "Artist_Year" index.
#include "catalogue/album.h"
#include "maintenance/dbm.h"
#include "maintenance/dbmint.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <cstdint>
#include <cstdio>
#include <string>

void dbmcount() {
    apphidemouse();
    curindex = isamindex(curdb, "Artist_Year");
    if (!curindex) {
        appshowmouse();
        appindexerror();
        return;
    }
    int state = isamfirst(curdb, curindex);
    if (state == -1 || state == -3) {
        if (state == -1)
            appisamerror();
        else
            appmessage("Data Base is Empty!");
        appshowmouse();
        return;
    }
    breakexit = 0;
    dbmopenwindow(11, 19, 13, 59);
    const std::string base = appbasename(appconfig.defaultDatabase);
    dbmshowtitle("Counting Records in \"" + base + "\"");

    // Wide enough for any database the engine can hold. The index is stepped a run of
    // records at a time, with the keyboard looked at between runs; the step that finds the
    // end counts as well, so that the count ends equal to the number of albums.
    constexpr int kRun = 256;
    int64_t count = 0;
    for (;;) {
        if (int key = dbmtypedkey()) {
            dbmdiscardkeys();
            if (key == KC_ESC) {
                breakexit = 1;
                appmessage("ESC Pressed... Aborted!");
                twclose();
                appshowmouse();
                return;
            }
        }
        const int stepped = isamskip(curdb, curindex, kRun);
        if (stepped < 0) {
            appshowmouse();
            appisamerror();
            twclose();
            breakexit = 1;
            return;
        }
        count += stepped;
        if (stepped < kRun) {
            ++count;
            break;
        }
    }

    char text[80];
    std::snprintf(text, sizeof text, "There %s %lld %s in \"%s\"", count < 2 ? "is" : "are",
                  static_cast<long long>(count), count < 2 ? "Record" : "Records", base.c_str());
    twgoto(0, 0);
    twcleareol();
    dbmshowtitle(text);
    twsound(500, 5);
    twwaitkey();
    twclose();
    breakexit = 1;
    appshowmouse();
}
