// The current album and the open database: adding it as a new record.
#include "catalogue/album.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"

IsamIndex* curindex = nullptr;

bool catroom() {
    const int room = isamreserve(curdb, catfields);
    if (room == 0) appmessage(catnoroom);
    return room != 0;
}

bool catadd() {
    // Nothing is written for an album the disk has no room for.
    if (!catroom()) return false;
    // The album is stored once it is on the disk: the sync is left out after a failed add so
    // that the report shows the add's error.
    if (isamadd(curdb, curindex, catfields) == ISAM_FAILED || isamsync(curdb) == ISAM_FAILED) {
        appdberror(catadderrorkind);
        return false;
    }
    return true;
}
