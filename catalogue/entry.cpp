// The entry screen's run: one album after another when adding, one pass when editing,
// moving between the two pages until the album is finished or the user leaves.
#include "catalogue/entry.h"
#include "catalogue/album.h"
#include "catalogue/entry_internal.h"
#include "engine/isam/isam.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

namespace {

constexpr int entryhelp = 4;

// New albums are reached through the artist order, so the view that follows finds them.
bool findaddindex() {
    IsamIndex* index = isamindex(curdb, "Artist_Year");
    if (index) {
        curindex = index;
        return true;
    }
    appindexerror();
    return false;
}

// Pages until the album is finished or the user leaves.
void editalbum() {
    catentryhint(1, catrecord.format);
    catpageform(1);
    while (!catdone && !catquit) {
        if (catpage == 2) {
            catentryhint(2, catrecord.format);
            catentryshowpage2();
            catentryheading(2, catrecord.format);
            catpageform(2);
        } else {
            catentryheading(1, catrecord.format);
            catentryhint(1, catrecord.format);
            catpageform(1);
        }
    }
}

void finish() {
    twhelpdrop();
    catpage = 1;
    catentryhide();
    twcursoroff();
    appshowmouse();
}

} // namespace

void catentry() {
    twhelppush(entryhelp);
    apphidemouse();
    if (!catediting && !findaddindex()) {
        twhelpdrop();
        appshowmouse();
        return;
    }
    for (;;) {
        catquit = 0;
        catdone = 0;
        if (!catediting) catclear();
        catentryshowpage1();
        // The format may have changed since the page was last shown.
        catentryheading(1, catrecord.format);
        catentryborders();
        editalbum();
        if (catquit) break;
        if (catisblank()) {
            appmessage("All Fields Are Blank! [Record Not Saved]");
            continue;
        }
        cattrim();
        cattotals();
        if (catediting || !catadd()) break;
        catpage = 1;
    }
    finish();
}
