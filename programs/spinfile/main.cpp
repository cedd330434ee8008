// spinfile: the music album catalogue.
#include "catalogue/album.h"
#include "catalogue/printhooks.h"
#include "maintenance/dbm.h"
#include "output/report.h"
#include "programs/spinfile/mainmenu.h"
#include "shell/app.h"
#include "shell/opendb.h"

#include <cstdio>
#include <cstring>

namespace {

// The Linux-style summary of --help, beside the classic switches' own usage text.
constexpr const char* summary =
    "Usage: spinfile [/c] [/b] [/w] [/m] [DATABASE]\n"
    "The music album catalogue for the text console.\n"
    "\n"
    "  DATABASE  the database to open: NAME for the files NAME.TRX and NAME.IDX, which are\n"
    "            created when missing; by default the one named in the settings\n"
    "  /c        CGA snow elimination\n"
    "  /b        BIOS screen writing\n"
    "  /w        black and white text attributes\n"
    "  /m        monochrome text attributes\n"
    "            (a switch may start with - as well as /)\n"
    "  --help    print this summary\n"
    "  --version print the version\n"
    "\n"
    "Environment:\n"
    "  SPINFILE_LPT1, SPINFILE_LPT2\n"
    "            where LPT1 and LPT2 print (by default /dev/lp0 and /dev/lp1): a device,\n"
    "            a file (bytes appended) or |command, a spooler command started once a run\n"
    "\n"
    "Files:\n"
    "  NAME.TRX, NAME.IDX  the albums of a database and their indexes\n"
    "  SPINFILE.HLP        the help texts (F1), beside the program or in ../share/opaltune/\n"
    "  spinfile            the settings live inside the program; spinconf edits them\n"
    "\n"
    "See spinfile(1), spinconf(1) and spintool(1).\n";

bool buildalbumtables(std::string* message) {
    CatSizeError error;
    if (catfieldsizes(&error)) return true;
    *message = catsizeerrortext(error);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Answered before the terminal is taken, so they work without one.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return std::fputs(summary, stdout) < 0;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return std::fputs("spinfile (Opaltune) 1.10\n", stdout) < 0;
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
