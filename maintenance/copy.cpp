// Copy and Append: a picked database copied whole into a new (or overwritten) one, or
// added to another. The current database is closed for the transfer and opened again by
// its name afterwards, whatever happened in between.
#include "maintenance/dbm.h"
#include "maintenance/dbmint.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <string>
#include <strings.h>

namespace {

// Longest name the overwrite question shows whole: its box ends at most on column 77.
constexpr size_t questionname = 47;

// The red box asking whether an existing target may go; true for Y.
bool overwrite(std::string trxname) {
    if (trxname.size() > questionname) trxname = "..." + trxname.substr(trxname.size() - 44);
    const int right = static_cast<int>(trxname.size()) + 30;
    if (twopen(5, 3, 7, right, 1, (static_cast<long>(appboxattr) << 16) | appboxattr) == 0)
        appfatal(EXIT_WINDOWING);
    appshadow();
    twgoto(0, 0);
    twprintf(" \"%s\" Exists!  Overwrite? \033A%cN\b", trxname.c_str(), appanswerattr);
    twsound(500, 5);
    twcursoron();
    const int answer = twaskchar("YN", 'N');
    twclose();
    // The menu the command goes back to shows no cursor.
    twcursoroff();
    return answer == 'Y';
}

// Closes the current database for a transfer; false (after the report) when it cannot.
bool closecurrent() {
    const bool closed = isamclose(curdb) != -1;
    dbmforgetcurrent();
    if (!closed) appdberror(2);
    return closed;
}

void transferandreopen(const std::string& source, const std::string& target, int mode) {
    dbmtransfer(source.c_str(), target.c_str(), mode);
    dbmreopen();
    dbmdiscardkeys();
}

void unabletocreate(const std::string& name) {
    isamerror = ISAME_BADNAME;
    std::string text =
        "Unable to Create \"" + appbasename(name.c_str()) + "\": " + appisamerrortext();
    appmessage(text.c_str());
}

// Copy after the target was typed, with the hot keys off.
void copyto(const std::string& source, char* typed) {
    dbmtrim(typed);
    std::string target;
    if (!dbmcompletename(typed, target)) {
        unabletocreate(typed);
        return;
    }
    if (dbmdataexists(target)) {
        if (source == target) {
            appmessage("Cannot copy database to itself!");
            return;
        }
        if (!overwrite(target + ".TRX")) return;
    }
    if (appbasename(target.c_str()).empty()) {
        appmessage("Filename not specified!");
        return;
    }
    if (closecurrent()) transferandreopen(source, target, DBM_COPY);
}

// Append after the target was typed (or left empty for the picker), hot keys off.
void appendto(const std::string& source, char* typed) {
    dbmtrim(typed);
    std::string target;
    if (typed[0]) {
        if (appbasename(typed).empty()) {
            appmessage("Filename not specified!");
            return;
        }
        if (!dbmcompletename(typed, target)) {
            unabletocreate(typed);
            return;
        }
    } else if (!dbmpickdatabase(6, target)) {
        return;
    }
    if (strcasecmp(source.c_str(), target.c_str()) == 0) {
        appmessage("Cannot append database to itself!");
        return;
    }
    if (closecurrent()) transferandreopen(source, target, DBM_APPEND);
}

// The source from the picker and the target typed in the window at row top; the rest
// runs with the hot keys and the break question off.
void transfercommand(int top, const char* title, bool checkblank,
                     void (*run)(const std::string& source, char* typed)) {
    twesc = 1;
    std::string source;
    if (dbmpickdatabase(top, source)) {
        apphidemouse();
        char typed[81] = {};
        if (dbmaskname(top, 76, title, typed, 70, 0, checkblank) == TW_ESCAPE) {
            twclose();
        } else {
            HotKeyEntry* hotkeys = dbmkeysoff();
            twclose();
            run(source, typed);
            dbmkeyson(hotkeys);
        }
        appshowmouse();
    }
    twesc = 0;
}

} // namespace

void dbmcopy() {
    transfercommand(5, "Enter Name of New Database:", true, copyto);
}

void dbmappend() {
    transfercommand(6, "Enter Name of Database to Append to:", false, appendto);
}
