// Database names: a typed name completed the way start-up completes its own, whether a
// database's data file is there, and the temporary names of Compress.
#include "maintenance/dbm.h"
#include "platform/fileio.h"
#include "platform/pcnames.h"
#include "shell/opendb.h"

int dbmtempcounter = 1;

namespace {

bool pcfileexists(const std::string& pcname) {
    std::string full, path;
    return platform::pcfullname(pcname, full) && platform::pcmappath(full, path) &&
           platform::fileexists(path.c_str());
}

} // namespace

bool dbmcompletename(const char* typed, std::string& full) {
    std::string curdir;
    platform::pccurrentdir(curdir);
    if (!appdbname(typed, curdir, full)) return false;
    std::string resolved;
    if (platform::pcfullname(full, resolved)) full = resolved;
    return true;
}

bool dbmdataexists(const std::string& name) {
    return pcfileexists(name + ".TRX");
}

std::string dbmtempname(const std::string& database) {
    size_t cut = database.find_last_of("\\:");
    std::string dir = cut == std::string::npos ? "" : database.substr(0, cut + 1);
    for (;; ++dbmtempcounter) {
        std::string temp = "TMP" + std::to_string(dbmtempcounter);
        // The number is taken as a temporary-file name of the C library would be: free in
        // the current directory.
        if (pcfileexists(temp + ".$$$")) continue;
        // A database of that name beside this one would be overwritten.
        if (pcfileexists(dir + temp + ".TRX") || pcfileexists(dir + temp + ".IDX")) continue;
        ++dbmtempcounter;
        return dir + temp;
    }
}
