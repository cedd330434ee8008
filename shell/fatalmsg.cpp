#include "shell/fatalmsg.h"

#include "shell/title.h"

#include <cstdint>

namespace {

const char windowingerror[] = "\aAbnormal program termination!\nWindowing Error";
const char memoryerror[] = "\aAbnormal program termination!\nMemory allocation error.";
const char databaseerror[] = "\aAbnormal program termination!\nDatabase Error.\n";

const char* const criterrtexts[13] = {
    "Write protect error writing drive %c",
    "Unknown unit (source of error not known)",
    "Not ready error reading drive %c",
    "Unknown command",
    "CRC Error",
    "Length of \"drive request structure\" is bad",
    "Seek error",
    "Unknown media type",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General Failure error reading drive %c",
};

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
    int c = code & 0xFF;
    if (c > 12) return static_cast<int16_t>(devinfo) < 0 ? "Device error" : "Unknown error";
    std::string out;
    char drive = static_cast<char>((devinfo & 0xFF) + 65);
    for (const char* p = criterrtexts[c]; *p; ++p) {
        if (p[0] == '%' && p[1] == 'c') {
            out += drive;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
