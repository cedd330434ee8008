// spinfile: the music album catalogue.
#include "catalogue/album.h"
#include "catalogue/entry.h"
#include "catalogue/view.h"
#include "shell/app.h"
#include "shell/mainmenu.h"

int main(int argc, char** argv) {
    appstartup();
    appargs(argc, argv);
    CatSizeError e;
    catfieldsizes(&e);
    curdb = isamopen(appconfig.defaultDatabase);
    if (!curdb) {
        curdb = isamcreate(appconfig.defaultDatabase, 512, catfieldnames);
        catdefineindexes(curdb);
    }
    appcommands.catentry = catentry;
    appcommands.catbrowse = catbrowse;
    appmainmenu();
    return 0;
}
