// Editing and deleting the album the view shows.
#include "catalogue/album.h"
#include "catalogue/entry.h"
#include "catalogue/view.h"
#include "catalogue/view_internal.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <cstring>

void catedit() {
    // The album as it was, for an abandoned edit and for a rewrite that failed.
    static AlbumRecord before;
    std::memcpy(&before, &catrecord, sizeof before);

    catediting = 1;
    catviewkeys(0);
    twesc = 0;
    catviewhelpnormal();
    catentry();
    catviewhelpedit();
    catediting = 0;

    if (catquit) {
        std::memcpy(&catrecord, &before, sizeof catrecord);
    } else {
        appcheckdb();
        if (!catroom()) {
            std::memcpy(&catrecord, &before, sizeof catrecord);
        } else if (isamrewrite(curdb, curindex, catfields) == ISAM_FAILED ||
                   isamsync(curdb) == ISAM_FAILED) {
            appdberror(catadderrorkind);
            // Nothing new was stored: go on with the album as the file holds it.
            std::memcpy(&catrecord, &before, sizeof catrecord);
        }
        // Its keys may have moved it to another place in the index.
        if (isamfindrec(curdb, curindex, catfields) == ISAM_FAILED ||
            catload(curdb, curindex) == ISAM_FAILED) {
            appisamerror();
        } else {
            // In scan mode the ends of the matches come back to the album shown.
            if (locatescan) isammark(curdb, curindex);
            catviewfresh();
            catviewpage1();
        }
    }
    catviewkeys(1);
    twesc = 1;
}

void catdelete() {
    catviewkeys(0);
    appcheckdb();
    if (appyesno("Delete This Record?", 'N') == 'Y') {
        // Deleted means gone from the disk too, as an added album is there.
        if (isamdelete(curdb, curindex) == ISAM_FAILED || isamsync(curdb) == ISAM_FAILED) {
            appisamerror();
        } else {
            // The cursor is on the album after the deleted one, or past the end.
            int r = catload(curdb, curindex);
            if (r == ISAM_AFTER_LAST) {
                r = isamprev(curdb, curindex);
                if (r != ISAM_FAILED) r = catload(curdb, curindex);
            }
            if (r == ISAM_FAILED) {
                appisamerror();
            } else if (r == ISAM_BEFORE_FIRST) {
                if (twactivate(catviewpage1win) != TW_OK || twclear(appconfig.windowTextAttr))
                    appfatal(EXIT_WINDOWING);
                appmessage("All Records Deleted!");
                // The view ends by itself: Enter on Quit.
                twflushkeys();
                twpushkey(KC_ENTER);
                twmenunext(TAG_VIEW_QUIT);
            } else {
                isammark(curdb, curindex);
                catviewfresh();
                catviewpage1();
            }
        }
    }
    catviewkeys(1);
}
