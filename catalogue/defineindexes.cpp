// Defining the album indexes in the program, where a failure ends it.
#include "catalogue/album.h"
#include "shell/app.h"

int catdefineindexes(IsamDb* db) {
    // The fatal exit reports the Isam (or cbt) error the failing definition left behind.
    if (catbuildindexes(db) == ISAM_FAILED) appfatal(EXIT_DATABASE);
    return ISAM_OK;
}
