// Defining the album indexes on a new or rebuilt database, each built from the records
// already in it.
#include "catalogue/record/album.h"

int16_t catindexcounter = 0;

int catbuildindexes(IsamDb* db) {
    int result = ISAM_OK;
    for (int i = 0; i < catindexcount; ++i) {
        catindexcounter = static_cast<int16_t>(i + 1);
        if (isamaddindex(db, catindexes[i].name, catindexes[i].keys) == ISAM_FAILED) {
            result = ISAM_FAILED;
            break;
        }
    }
    catindexcounter = 0;
    // The indexes are on the disk before anything is stored through them: a later failed
    // write leaves the database as its last sync did.
    if (result == ISAM_OK) result = isamsync(db);
    return result;
}

int catrebuildindexes(IsamDb* db) {
    // Block size 512, as a new database gets; the old file is overwritten.
    if (isamnewindexfile(db, 512, 1) != ISAM_OK) return ISAM_FAILED;
    return catbuildindexes(db);
}
