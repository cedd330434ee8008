// The current album and the open database: adding it as a new record.
#include "catalogue/album.h"
#include "shell/app.h"
#include "shell/dberrors.h"

IsamIndex* curindex = nullptr;

bool catadd() {
    // The flush is left out after a failed add so that the report shows the add's error.
    if (isamadd(curdb, curindex, catfields) == ISAM_FAILED || isamflush(curdb) == ISAM_FAILED) {
        appdberror(catadderrorkind);
        return false;
    }
    return true;
}
