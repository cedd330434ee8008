// Locate / Song: the search text in a small form, every album searched for it with a
// progress window up meanwhile, and the hits shown in the song list with the clock stopped.
#include "catalogue/album.h"
#include "catalogue/locate.h"
#include "catalogue/locate_internal.h"
#include "catalogue/view.h"
#include "platform/console.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <string>

char catsongtext[catsearchsize] = "";

namespace {

constexpr char picture[] = "***************************";
static_assert(sizeof picture == catsearchsize);

long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | (low & 0xFFFF);
}

void check(int result) {
    if (result != TW_OK) appfatal(EXIT_WINDOWING);
}

// The search window and the progress window share one rectangle.
void openbox() {
    if (!twopen(11, 21, 13, 57, 0, pair(appconfig.windowBorderAttr, appconfig.windowTextAttr)))
        appfatal(EXIT_WINDOWING);
    appshadow();
}

// A text of blanks only is no song title: the cursor goes back to the start.
int notblank(char* text) {
    return twisblank(text) ? 1 : 0;
}

// The search text from the form; false on Esc.
bool readtext() {
    openbox();
    check(twprintat(0, 1, appconfig.inputDescriptionAttr, "Song:"));
    twformbegin(appconfig.inputTextAttr, appconfig.inputFieldAttr);
    check(twerror);
    check(twfield(0, 7, catsongtext, picture, FIELD_MIXED, 0, notblank, 0));
    int lastkey = 0;
    check(twformkeys(catsearchkeys, &lastkey));
    const int result = twformread();
    if (result > 1) appfatal(EXIT_WINDOWING);
    if (result == 0) twtrimright(twtrimleft(catsongtext));
    twclose();
    twcursoroff();
    appshowmouse();
    return result == 0;
}

// Searches from curindex's first album and shows the hits.
void searchandlist(CatSongList& list) {
    openbox();
    const std::string searching = "Searching \"" + appbasename(appconfig.defaultDatabase) + "\"...";
    check(twcenter(0, appconfig.windowTextAttr, searching.c_str()));
    // No key is read while the albums are searched: the window goes out now.
    platform::console().flush();
    const int result = catsongsearch(locateexact != 0, catsongtext, list);
    twclose();
    if (result == -1) {
        appisamerror();
        return;
    }
    if (result == 0) {
        appmessage("Insufficient Memory!");
        return;
    }
    if (list.count() == 0) {
        appmessage("No Matching Records Found!");
        return;
    }
    if (list.count() == catsongmaxlines &&
        !list.add("          *** Too Many Matches.  Only The First %d Songs Listed ***",
                  catsongmaxlines / 2)) {
        appmessage("Insufficient Memory!");
        return;
    }
    // The list covers the clock's place on the top line.
    clockon = 0;
    const int shown = catsonglist(
        0, 0, 24, 79, 2, pair(appconfig.windowBorderAttr, appconfig.windowTextAttr), list.lines());
    clockon = 1;
    if (shown == -1) appfatal(EXIT_WINDOWING);
}

} // namespace

void catsongs() {
    apphidemouse();
    if (!readtext()) return;
    IsamIndex* index = isamindex(curdb, "Artist_Year");
    if (!index) {
        appindexerror();
        return;
    }
    curindex = index;
    const int first = isamfirst(curdb, curindex);
    if (first == ISAM_FAILED) {
        appisamerror();
        return;
    }
    if (first != ISAM_OK) {
        appmessage("Database is Empty!");
        return;
    }
    CatSongList list;
    searchandlist(list);
}
