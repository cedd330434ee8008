#include "shell/fatalmsg.h"

#include "platform/criterrtext.h"
#include "shell/title.h"

namespace {

const char windowingerror[] = "\aAbnormal program termination!\nWindowing Error";
const char memoryerror[] = "\aAbnormal program termination!\nMemory allocation error.";
const char databaseerror[] = "\aAbnormal program termination!\nDatabase Error.\n";

} // namespace

std::string appfatalmessage(int code, const AppFatalTexts& t) {
    std::string out;
    switch (code) {
    case 1:
        out = std::string("\n") + windowingerror + ": " + t.toolkit + "\n";
        break;
    case 2:
        out = "\n" + apptitleline() + appusage + "\n";
        if (*t.usagenote) out += std::string(t.usagenote) + "\n";
        break;
    case 3:
        out = std::string("\n") + memoryerror + "\n";
        break;
    case 4:
        if (t.isamerror == appisamcbterror) {
            out = std::string("\n") + databaseerror + ": " + t.isamtext;
            out += std::string("\n") + t.cberror + " in function: " + t.cbfunction +
                   "\nError: " + t.cbcontext + "\n";
        } else {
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
