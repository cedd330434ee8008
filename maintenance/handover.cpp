// How a compressed database takes the place of the old one without a moment in which a
// crash or a failed call could lose the albums. The new pair TMPn.TRX/TMPn.IDX is written
// through to the disk first; then a marker NAME.CMP naming it (and its two sizes) is
// written through; from then on the new pair is the database. Moving it in goes one file at
// a time: the old file moved aside to TMPn.OTX or TMPn.OIX, the new one renamed to the
// database's name; then the old files are deleted, and the marker last. Whoever opens the
// database by name first runs the same moves again if the marker is still there: each move
// is made only when it has not been made yet, so a move cut short anywhere is finished.
#include "maintenance/dbm.h"
#include "platform/fileio.h"
#include "platform/pcnames.h"
#include "shell/dberrors.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

constexpr const char* markerext = ".CMP";
constexpr const char* fileexts[2] = {".TRX", ".IDX"};
constexpr const char* asideexts[2] = {".OTX", ".OIX"};

// The Linux paths of one hand-over.
struct Files {
    std::string marker;
    std::string dir;
    std::string name[2];  // NAME.TRX, NAME.IDX
    std::string fresh[2]; // the compressed pair, TMPn.TRX and TMPn.IDX
    std::string aside[2]; // the old pair moved aside
};

bool mapname(const std::string& pcname, std::string& path) {
    std::string full;
    return platform::pcfullname(pcname, full) && platform::pcmappath(full, path);
}

bool namefiles(const std::string& name, const std::string& temp, Files& f) {
    if (!mapname(name + markerext, f.marker)) return false;
    f.dir = f.marker.substr(0, f.marker.rfind('/') + 1);
    for (int i = 0; i < 2; ++i)
        if (!mapname(name + fileexts[i], f.name[i]) || !mapname(temp + fileexts[i], f.fresh[i]) ||
            !mapname(temp + asideexts[i], f.aside[i]))
            return false;
    return true;
}

int64_t filebytes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

bool syncfile(const std::string& path) {
    int fd = platform::fileopen(path.c_str(), platform::FileMode::ReadWrite);
    if (fd < 0) return false;
    bool ok = platform::filesync(fd) == 0;
    return platform::fileclose(fd) == 0 && ok;
}

// What the marker says: the compressed database and the sizes of its two files.
struct Marker {
    std::string temp;
    int64_t bytes[2] = {-1, -1};
};

std::string markertext(const Marker& m) {
    return m.temp + "\n" + std::to_string(m.bytes[0]) + "\n" + std::to_string(m.bytes[1]) + "\n";
}

// False for a marker that is not whole (its writing never finished, so nothing was moved).
bool readmarker(const std::string& path, Marker& m) {
    int fd = platform::fileopen(path.c_str(), platform::FileMode::ReadOnly);
    if (fd < 0) return false;
    char buf[256];
    long n = platform::fileread(fd, 0, buf, sizeof buf);
    platform::fileclose(fd);
    if (n <= 0 || n >= static_cast<long>(sizeof buf)) return false;
    std::string text(buf, static_cast<size_t>(n));
    std::string lines[3];
    size_t at = 0;
    for (std::string& line : lines) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        line = text.substr(at, end - at);
        at = end + 1;
    }
    if (at != text.size() || lines[0].empty()) return false;
    m.temp = lines[0];
    for (int i = 0; i < 2; ++i) {
        char* end = nullptr;
        m.bytes[i] = std::strtoll(lines[i + 1].c_str(), &end, 10);
        if (lines[i + 1].empty() || *end || m.bytes[i] < 0) return false;
    }
    return true;
}

bool markerpath(const char* name, std::string& path) {
    std::string full;
    return name && platform::pcfullname(name, full) && mapname(full + markerext, path);
}

} // namespace

bool dbmcommitcompress(const std::string& name, const std::string& temp) {
    Files f;
    if (!namefiles(name, temp, f)) {
        isamerror = ISAME_BADNAME;
        return false;
    }
    Marker m;
    m.temp = temp;
    for (int i = 0; i < 2; ++i) {
        if (!syncfile(f.fresh[i]) || (m.bytes[i] = filebytes(f.fresh[i])) < 0) {
            isamerror = ISAME_IOERROR;
            return false;
        }
    }
    const std::string text = markertext(m);
    int fd = platform::filecreate(f.marker.c_str());
    bool ok = fd >= 0;
    if (ok) {
        ok = platform::filewrite(fd, 0, text.data(), text.size()) ==
                 static_cast<long>(text.size()) &&
             platform::filesync(fd) == 0;
        ok = platform::fileclose(fd) == 0 && ok;
    }
    ok = ok && platform::filesyncdir(f.dir.c_str()) == 0;
    if (!ok) {
        platform::fileremove(f.marker.c_str());
        isamerror = ISAME_IOERROR;
    }
    return ok;
}

int dbmfinishcompress(const char* name, std::string* where) {
    std::string markerfile;
    if (!markerpath(name, markerfile) || !platform::fileexists(markerfile.c_str()))
        return DBM_NOTHING;
    Marker m;
    std::string full;
    Files f;
    platform::pcfullname(name, full);
    if (!readmarker(markerfile, m) || !namefiles(full, m.temp, f)) {
        platform::fileremove(markerfile.c_str());
        return DBM_NOTHING;
    }
    for (int i = 0; i < 2; ++i) {
        // A file of the new pair still under its temporary name (with the size it was
        // written with) has not been moved in yet.
        if (filebytes(f.fresh[i]) != m.bytes[i]) continue;
        bool moved = filebytes(f.name[i]) < 0 ||
                     platform::filerename(f.name[i].c_str(), f.aside[i].c_str()) == 0;
        moved = moved && platform::filerename(f.fresh[i].c_str(), f.name[i].c_str()) == 0;
        if (!moved) {
            const bool trxmoved = filebytes(f.fresh[0]) != m.bytes[0];
            if (where)
                *where = "Compress of \"" + appbasename(full.c_str()) +
                         "\" not finished: its albums are in " + (trxmoved ? full : m.temp) +
                         fileexts[0];
            isamerror = ISAME_NORENAME;
            return DBM_UNFINISHED;
        }
    }
    platform::filesyncdir(f.dir.c_str());
    bool deleted = true;
    for (const std::string& old : f.aside)
        if (filebytes(old) >= 0 && platform::fileremove(old.c_str()) != 0) deleted = false;
    if (!deleted) {
        // The marker stays so that a later opening deletes them.
        isamerror = ISAME_IOERROR;
        return DBM_OLDLEFT;
    }
    platform::fileremove(markerfile.c_str());
    platform::filesyncdir(f.dir.c_str());
    return DBM_FINISHED;
}

IsamDb* dbmopendb(const char* name, std::string* unfinished) {
    std::string where;
    if (dbmfinishcompress(name, &where) == DBM_UNFINISHED) {
        if (unfinished) *unfinished = where;
        return nullptr;
    }
    return isamopen(name);
}

bool dbmstartfinish(const char* name, std::string* message) {
    std::string where;
    if (dbmfinishcompress(name, &where) != DBM_UNFINISHED) return true;
    if (message) *message = where;
    return false;
}
