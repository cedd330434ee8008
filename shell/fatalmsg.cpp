/*
 * Builds the text a fatal exit writes on standard error, with one fixed layout per exit code, from
 * the fixed texts below and the caller's AppFatalTexts.
 */
#include "shell/fatalmsg.h"

#include "platform/criterrtext.h"
#include "platform/visibletext.h"
#include "shell/title.h"

namespace {

const char windowingerror[] = "\aAbnormal program termination!\nWindowing Error";
const char memoryerror[] = "\aAbnormal program termination!\nMemory allocation error.";
const char databaseerror[] = "\aAbnormal program termination!\nDatabase Error.\n";

} // namespace

std::string appfatalmessage(int code, const AppFatalTexts& given) {
    // Names come from the command line or from files: their control bytes are shown, not
    // sent to the terminal.
    const std::string toolkit = platform::visibletext(given.toolkit);
    const std::string usagenote = platform::visibletext(given.usagenote);
    const std::string database = platform::visibletext(given.database);
    // The copy keeps the caller's other fields, and its three name pointers are swapped for the
    // cleaned strings, which live until return.
    AppFatalTexts t = given;
    t.toolkit = toolkit.c_str();
    t.usagenote = usagenote.c_str();
    t.database = database.c_str();
    std::string out;
    switch (code) {
    case 1:
        out = std::string("\n") + windowingerror + ": " + t.toolkit + "\n";
        break;
    case 2:
        out = "\n" + apptitleline() + appusage + "\n";
        // The note line appears only when a reason was given.
        if (*t.usagenote) out += std::string(t.usagenote) + "\n";
        break;
    case 3:
        out = std::string("\n") + memoryerror + "\n";
        break;
    case 4:
        // Isam error 9 comes from the cbt layer, so the cbt error, function and context are shown
        // instead of the database name.
        if (t.isamerror == appisamcbterror) {
            out = std::string("\n") + databaseerror + ": " + t.isamtext;
            out += std::string("\n") + t.cberror + " in function: " + t.cbfunction +
                   "\nError: " + t.cbcontext + "\n";
        } else {
            // Other Isam errors name the data file: database C:\MUSIC gives "C:\MUSIC.TRX".
            out = std::string("\n") + databaseerror + t.isamtext + ": \"" + t.database + ".TRX\"\n";
        }
        break;
    default:
        break;
    }
    return out;
}

std::string appcriterrtext(int code, int devinfo) {
    return platform::criticalerrortext(code, devinfo);
}
