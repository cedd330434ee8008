// The current album and the database: reading it from under an index's cursor and adding
// it as a new record.
#include "catalogue/album.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"

#include <cstring>
#include <vector>

IsamIndex* curindex = nullptr;

int catload(IsamDb* db, IsamIndex* index) {
    // The pointer table must hold one entry per field of the database being read, plus its
    // terminator, whatever that database declares.
    const int count = isamfieldcount(db);
    if (count < 0) return ISAM_FAILED;
    std::vector<char*> fields(static_cast<size_t>(count) + 1, nullptr);
    char buffer[catmaxrecord + 1];
    const int result = isamread(db, index, fields.data(), buffer, sizeof buffer);
    if (result != ISAM_OK) return result;
    for (int i = 0; i < count && i < catfieldcount && fields[static_cast<size_t>(i)]; ++i) {
        const char* from = fields[static_cast<size_t>(i)];
        char* to = catfields[i];
        const int room = catsizes[static_cast<size_t>(i)] - 1;
        for (int n = 0; n < room; ++n) {
            to[n] = from[n];
            if (from[n] == '\0') break;
        }
    }
    return result;
}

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
