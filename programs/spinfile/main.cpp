// spinfile: the music album catalogue.
#include "catalogue/album.h"
#include "catalogue/printhooks.h"
#include "maintenance/dbm.h"
#include "output/report.h"
#include "programs/spinfile/mainmenu.h"
#include "shell/app.h"
#include "shell/opendb.h"

namespace {

bool buildalbumtables(std::string* message) {
    CatSizeError error;
    if (catfieldsizes(&error)) return true;
    *message = catsizeerrortext(error);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The catalogue's part in opening the database, which the shell's start-up does.
    appschema.fieldnames = catfieldnames;
    appschema.buildtables = buildalbumtables;
    appschema.defineindexes = catdefineindexes;
    // The print runs, for the record view's Print menu and the song list's Print key.
    catviewprint = rptview;
    catsongprint = catsongout;
    // A Compress cut short is finished (or its albums found) when the database opens.
    appfinishpending = dbmstartfinish;

    appstartup();
    appargs(argc, argv);
    appopendb();
    appmainmenu();
    return 0;
}
