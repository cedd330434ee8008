// The record view's Print menu: the album on view, or every album that matches the view's
// search, as detail pages on the printer or in the save file, or as Rolodex cards. The
// view shows the same album afterwards, with its cursor back on it.
#include "catalogue/album.h"
#include "catalogue/view.h"
#include "output/output_internal.h"
#include "output/report.h"
#include "platform/appendfile.h"
#include "platform/console.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <string>

namespace {

enum { TO_PRINTER, TO_FILE, TO_ROLODEX };

// Steps to the next album of the view's walk and loads it: in scan mode the next entry the
// scan accepts, otherwise the next entry of the index (in exact mode only while its key
// still matches). False at the end, or after an error that has been told.
bool nextmatch() {
    if (locatescan) {
        if (!catscanstep(true, false)) return false;
    } else {
        const int r = isamnext(curdb, curindex);
        if (r == ISAM_FAILED) appisamerror();
        if (r != ISAM_OK) return false;
        if (locateexact && !catkeymatch(3)) return false;
    }
    if (catload(curdb, curindex) == ISAM_FAILED) {
        appisamerror();
        return false;
    }
    platform::consolepulse();
    return true;
}

// The first album of the walk: the first match, or in date order the album on view.
void firstmatch() {
    if (!viewdate) catfirst();
}

// One album on its way: true when it went out.
bool produce(int destination, platform::AppendFile& file, int port) {
    switch (destination) {
    case TO_PRINTER:
        return rptprinterdetail('d') && rptputs("\f", port);
    case TO_ROLODEX:
        return rptcard();
    default:
        if (!rptfiledetail(file, 'd')) return false;
        if (file.write(rpttextmode("\f\n\n"))) return true;
        rptdiskfull(file);
        return false;
    }
}

void current(int destination, platform::AppendFile& file, int port) {
    if (destination == TO_ROLODEX) {
        if (rptputs("\033O", port) && rptcard()) rptputs("\033N", port);
        return;
    }
    if (produce(destination, file, port) && destination == TO_FILE && !file.close())
        rptdiskfull(file);
}

void matching(int destination, platform::AppendFile& file, int port) {
    firstmatch();
    if (destination == TO_ROLODEX && !rptputs("\033O", port)) return;
    bool cardout = false;
    for (bool first = true;; first = false) {
        if (!first && !nextmatch()) break;
        // Saving looks for Esc before each further album.
        if (!first && destination == TO_FILE && rptescpressed()) {
            file.close();
            appmessage(rptescmessage);
            return;
        }
        if (!produce(destination, file, port)) break;
        cardout = destination == TO_ROLODEX;
    }
    // Rolodex mode ends however the cards ended, once one has gone out.
    if (cardout) rptputs("\033N", port);
    if (destination == TO_FILE && file.isopen() && !file.close()) rptdiskfull(file);
}

} // namespace

void rptview() {
    const MenuItem* item = twcurmenu ? twcurmenu->current : nullptr;
    if (item) rptviewtag(item->tag);
}

void rptviewtag(int tag) {
    const int n = tag - 28000;
    if (n < 0 || n > 5) return;
    const bool all = n >= 3;
    const int destination = n % 3;
    const int port = rptport();

    viewquiet = 1;
    rptdiscardkeys();
    HotKeyEntry* hotkeys = twhotkeylist(nullptr);
    apphidemouse();
    isammark(curdb, curindex);
    // The album on view: the walk loads others into the current record.
    const AlbumRecord shown = catrecord;
    rptrunstart();

    platform::AppendFile file;
    if (destination == TO_FILE) {
        const char* title =
            all ? "Enter File to Append Matching Records:" : "Enter File to Append Current Record:";
        if (rptpromptfile(title, 0, 1) == 0) {
            twclose();
            const std::string name = rptfilepart(appconfig.defaultFileName);
            rptstatuswindow((all ? "  Saving Records to \"" : "  Saving Current Record to \"") +
                            name + "\"");
            if (rptopenfile(file)) (all ? matching : current)(destination, file, port);
        }
    } else {
        rptstatuswindow("  Printing...");
        if (destination == TO_ROLODEX) rptrolodex = 1;
        (all ? matching : current)(destination, file, port);
        rptportdone(port);
    }
    twclose(); // the status window, or the prompt's after Esc

    catrecord = shown;
    if (all && locatescan) {
        // Each entry the scan accepted became the index's mark: find the album on view by
        // its fields instead, and mark it again for the view's own steps.
        if (isamfindrec(curdb, curindex, catfields) == ISAM_FAILED) appisamerror();
        isammark(curdb, curindex);
    } else if (isamfindmark(curdb, curindex) == ISAM_FAILED) {
        appisamerror();
    }
    twhotkeylist(hotkeys);
    rptdiscardkeys();
    appshowmouse();
    viewquiet = 0;
    rptrolodex = 0;
}
