// Browsing: the Browse and Locate items' dispatcher, the start of a walk through an index,
// and the steps of the view in its three modes (every album, albums whose key equals the
// search values, albums whose key fields contain them).
#include "catalogue/album.h"
#include "catalogue/view.h"
#include "catalogue/view_internal.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/menutags.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

int16_t locateexact = 0;
int16_t locatescan = 0;
int16_t browsing = 0;
int16_t viewdate = 0;
int16_t viewquiet = 0;
IsamFields catsearchvalues = nullptr;

namespace {

struct BrowseOrder {
    int tag;
    const char* index;
};
constexpr BrowseOrder orders[] = {
    {TAG_BROWSE_ARTIST, "Artist_Year"},
    {TAG_BROWSE_TITLE, "Title"},
    {TAG_BROWSE_CATEGORY, "Category_Artist_Year"},
    {TAG_BROWSE_YEAR, "Year_Artist"},
    {TAG_BROWSE_LABEL, "Label_Artist_Year"},
    {TAG_BROWSE_FORMAT, "Format_Artist_Year"},
    {TAG_BROWSE_DATE, "DateModified"},
};

// The end of the index in a direction: -3 after the last entry, -2 before the first.
int endstate(bool forward) {
    return forward ? ISAM_AFTER_LAST : ISAM_BEFORE_FIRST;
}

int step(bool forward) {
    return forward ? isamnext(curdb, curindex) : isamprev(curdb, curindex);
}

const char* endmessage(bool forward) {
    return forward ? "Last Record!" : "First Record!";
}

// Back onto the album shown after a step went past the end or the matching run; an Isam
// error there is told like any other.
void stepback(bool forward) {
    if (step(!forward) == ISAM_FAILED) appisamerror();
}

// Next and Prev: one step in the current mode; at the end the cursor goes back to the
// album shown.
void stepandshow(bool forward) {
    appcheckdb();
    if (locatescan) {
        if (!catscanstep(forward, true)) return;
    } else {
        const int r = step(forward);
        if (r == ISAM_FAILED) {
            appisamerror();
            return;
        }
        if (r == endstate(forward)) {
            if (!(forward && viewquiet)) appmessage(endmessage(forward));
            stepback(forward);
            return;
        }
        if (locateexact && !catkeymatch(forward ? 2 : 1)) {
            stepback(forward);
            return;
        }
    }
    catviewshow();
}

// Exact mode, First (forward false) or Last: walk while the key still matches, then one
// step back onto the last matching entry. False after an Isam error.
bool walkmatching(bool forward) {
    for (;;) {
        const int r = step(forward);
        if (r == ISAM_FAILED) {
            appisamerror();
            return false;
        }
        if (r == endstate(forward)) break;
        const int k = isamkeyis(curdb, curindex, catsearchvalues);
        if (k == ISAM_FAILED) {
            appisamerror();
            return false;
        }
        if (k == 0) break;
    }
    if (step(!forward) == ISAM_FAILED) {
        appisamerror();
        return false;
    }
    return true;
}

// Scan mode, First (forward true) or Last: from the end of the index towards the other,
// to the first entry accepted. False, silently, when none is.
bool seekaccepted(bool forward) {
    int r = forward ? isamfirst(curdb, curindex) : isamlast(curdb, curindex);
    for (;;) {
        if (r == ISAM_FAILED) {
            appisamerror();
            return false;
        }
        if (r != ISAM_OK) return false;
        const int k = isamkeyscan(curdb, curindex, catsearchvalues);
        if (k == ISAM_FAILED) {
            appisamerror();
            return false;
        }
        if (k == 1) return true;
        r = step(forward);
    }
}

// Browse mode, First or Last: the end of the index.
bool seekend(bool first) {
    const int r = first ? isamfirst(curdb, curindex) : isamlast(curdb, curindex);
    if (r == ISAM_FAILED) {
        appisamerror();
        return false;
    }
    if (r != ISAM_OK) {
        appmessage("Database is Empty!");
        return false;
    }
    return true;
}

bool seek(bool first) {
    if (locateexact) return walkmatching(!first);
    if (locatescan) return seekaccepted(first);
    if (browsing) return seekend(first);
    appmessage(first ? "Error in Locating Head Record" : "Error in Locating Tail Record");
    return false;
}

} // namespace

bool catviewshow(bool draw) {
    if (catload(curdb, curindex) == ISAM_FAILED) {
        appisamerror();
        return false;
    }
    catviewfresh();
    if (draw) catviewpage1();
    return true;
}

void catbrowse() {
    const MenuItem* item = twcurmenu ? twcurmenu->current : nullptr;
    if (item) catbrowsetag(item->tag);
}

void catbrowsetag(int tag) {
    twesc = 1;
    for (const BrowseOrder& order : orders) {
        if (order.tag != tag) continue;
        browsing = 1;
        if (tag == TAG_BROWSE_DATE) viewdate = 1;
        IsamIndex* index = isamindex(curdb, order.index);
        if (!index) {
            appindexerror();
        } else {
            curindex = index;
            if (catstartbrowse()) catview();
        }
    }
    // Find and Scan of Locate / Record and Locate / Song find their albums with the locate
    // commands, which hand over to the view when they have found one.
    locateexact = 0;
    locatescan = 0;
    browsing = 0;
    viewdate = 0;
    twesc = 0;
}

bool catstartbrowse() {
    const int r = isamfirst(curdb, curindex);
    if (r == ISAM_FAILED) {
        appisamerror();
        return false;
    }
    if (r != ISAM_OK) {
        appmessage("Database is Empty!");
        return false;
    }
    return catviewshow();
}

void catnext() {
    stepandshow(true);
}

void catprev() {
    stepandshow(false);
}

void catfirst() {
    if (!seek(true)) return;
    catviewshow(!viewquiet);
}

void catlast() {
    if (!seek(false)) return;
    catviewshow();
}

bool catscanstep(bool forward, bool report) {
    for (;;) {
        const int r = step(forward);
        if (r == ISAM_FAILED) {
            appisamerror();
            return false;
        }
        if (r == endstate(forward)) {
            if (report) appmessage(endmessage(forward));
            // Back to the entry shown; the scan failing to get there is an Isam error.
            if (isamfindmark(curdb, curindex) == ISAM_FAILED) appisamerror();
            return false;
        }
        const int k = isamkeyscan(curdb, curindex, catsearchvalues);
        // A failing test stops the scan on this entry as if it matched.
        if (k == ISAM_FAILED) appisamerror();
        if (k != 0) {
            isammark(curdb, curindex);
            return true;
        }
    }
}

bool catkeymatch(int which) {
    int k = 0;
    if (locateexact)
        k = isamkeyis(curdb, curindex, catsearchvalues);
    else if (locatescan)
        k = isamkeyscan(curdb, curindex, catsearchvalues);
    if (k == ISAM_FAILED) {
        appisamerror();
        return true;
    }
    if (k > 0) return true;
    static const char* const messages[] = {"No Matching Records Found!", "First Record!",
                                           "Last Record!"};
    if (which >= 0 && which <= 2) appmessage(messages[which]);
    return false;
}
