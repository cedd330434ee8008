// The report file: the save file of the settings opened for appending, with the messages
// for a file that cannot be opened and for a disk that fills up.
#include "output/output_internal.h"
#include "platform/appendfile.h"
#include "shell/app.h"
#include "shell/prompts.h"

#include <cerrno>
#include <cstring>

std::string rptfilepart(const char* name) {
    const std::string full = name;
    const size_t cut = full.find_last_of("\\:/");
    return cut == std::string::npos ? full : full.substr(cut + 1);
}

std::string rpttextmode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool rptopenfile(platform::AppendFile& file) {
    if (file.open(appconfig.defaultFileName)) return true;
    const char* reason = std::strerror(errno);
    const std::string line = std::string(appconfig.defaultFileName) + ": " + reason;
    appmessage(line.size() > 74 ? reason : line.c_str());
    return false;
}

void rptdiskfull(platform::AppendFile& file) {
    file.close();
    appmessage(rptdiskfullmessage);
}
