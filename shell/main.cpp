// spinfile: the music album catalogue.
#include "catalogue/album.h"
#include "catalogue/entry.h"
#include "catalogue/view.h"
#include "maintenance/dbm.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/mainmenu.h"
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
    // The catalogue's part in opening the database. Menu commands of the layers above the
    // shell go into appcommands as those layers provide them.
    appschema.fieldnames = catfieldnames;
    appschema.buildtables = buildalbumtables;
    appschema.defineindexes = catdefineindexes;
    catdberror = appdberror;
    appcommands.catentry = catentry;
    appcommands.catbrowse = catbrowse;
    appcommands.dbmload = dbmload;
    appcommands.dbmcreate = dbmcreate;
    appcommands.dbmcopy = dbmcopy;
    appcommands.dbmappend = dbmappend;
    appcommands.dbmcount = dbmcount;
    appcommands.dbmdrive = dbmdrive;
    appcommands.dbmdirectory = dbmdirectory;
    appcommands.dbmrebuild = dbmrebuild;
    appcommands.dbmcompress = dbmcompress;
    appfinishpending = dbmstartfinish;

    appstartup();
    appargs(argc, argv);
    appopendb();
    appmainmenu();
    return 0;
}
