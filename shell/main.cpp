// spinfile: the music album catalogue.
#include "catalogue/album.h"
#include "catalogue/view.h"
#include "shell/app.h"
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
    // The catalogue's part in opening the database and the commands of the menu.
    appschema.fieldnames = catfieldnames;
    appschema.buildtables = buildalbumtables;
    appschema.defineindexes = catdefineindexes;
    appcommands.catbrowse = catbrowse;

    appstartup();
    appargs(argc, argv);
    appopendb();
    appmainmenu();
    return 0;
}
