// Storage-engine errors told to the user: the short text of a failed call, the sentence
// naming the failed action and the database, the open-database check and the index
// message.
#include "shell/dberrors.h"
#include "engine/cbt/cbt.h"
#include "engine/isam/isam.h"
#include "shell/app.h"
#include "shell/fatalmsg.h"
#include "shell/prompts.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <string>

namespace {

constexpr const char* actiontexts[8] = {
    "",
    "Error Opening",
    "Error Closing",
    "Error Adding Record to",
    "Error Deleting old",
    "Unable to Create",
    "Error Compressing",
    "Error Renaming new",
};

} // namespace

const char* appisamerrortext() {
    // For "Error from cbt level" the lower level's own text says what went wrong.
    return isamerror == appisamcbterror ? cberrorstr(cberror) : isamerrstr(isamerror);
}

std::string appbasename(const char* fullname) {
    std::string name(fullname);
    size_t start = name.find_last_of("\\:/");
    name.erase(0, start == std::string::npos ? 0 : start + 1);
    if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    return name;
}

std::string appdberrortext(int kind) {
    const char* action = kind >= 1 && kind <= 7 ? actiontexts[kind] : "Error";
    return std::string(action) + " \"" + appbasename(appconfig.defaultDatabase) +
           "\": " + appisamerrortext();
}

void appisamerror() {
    apperror(appisamerrortext());
}

void appdberror(int kind) {
    std::string text = appdberrortext(kind);
    twesc = 0;
    twcursoroff();
    apphidemouse();
    appmessage(text.c_str());
    appshowmouse();
    // Mostly reported from the long commands, which had switched the break question off.
    breakexit = 1;
}

void appcheckdb() {
    if (isamfinddb(appconfig.defaultDatabase) != curdb) appmessage("Error in Database Handle!");
}

void appindexerror() {
    if (isamerror == ISAME_CORRUPTINDEX)
        appmessage("Corrupt or Missing Index. Use \"Rebuild\"");
    else
        appisamerror();
}
