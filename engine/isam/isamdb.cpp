// Databases as a whole: engine start and stop, full names, create, open, close, flush,
// erase, rename, and the error texts.
#include "engine/isam/isamint.h"
#include "platform/fileio.h"
#include "platform/filemap.h"
#include "platform/pcnames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int isamerror = ISAME_NONE;

namespace isamimpl {

std::vector<IsamDb*> openDbs;
std::vector<uint8_t> keyBuffer;

int fail(int code) {
    isamerror = code;
    return ISAM_FAILED;
}

bool validdb(IsamDb* db, bool gathering) {
    if (!db || std::find(openDbs.begin(), openDbs.end(), db) == openDbs.end()) {
        isamerror = ISAME_BADDB;
        return false;
    }
    if (!gathering && !writegathered(db)) {
        isamerror = ISAME_IOERROR;
        return false;
    }
    return true;
}

bool validindex(IsamDb* db, IsamIndex* index, bool gathering) {
    if (!validdb(db, gathering)) return false;
    if (index && std::find(db->indexes.begin(), db->indexes.end(), index) != db->indexes.end())
        return true;
    isamerror = ISAME_BADINDEX;
    return false;
}

bool sameignoringcase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

} // namespace isamimpl

using namespace isamimpl;

namespace {

constexpr const char* errorTexts[] = {
    "No Isam error",
    "Invalid database handle",
    "Invalid index handle",
    "Database in use; cannot perform operation",
    "No current record",
    "Out of memory",
    "Operation not allowed for this index",
    "Error reading or writing file",
    "Unknown index name",
    "Error from cbt level",
    "File not found",
    "Key too long for current buffer size",
    "Isam index file possibly corrupted",
    "Too many indexes for one database",
    "No marked record",
    "Cannot rename data base",
    "Cannot construct name of file",
    "New index name duplicates existing index name",
    "Field name is not name of existing field",
    "Cannot copy database to itself",
    "Block size too big for buffer pool",
    "Cannot overwrite existing index file",
    "isaminit already called",
};

constexpr int defaultBufCount = 5;
constexpr int defaultBufSize = 512;

// The database's full name and the names of its two files.
struct DbNames {
    std::string data, index, undo;
};

// Replaces the extension of a full name (from the last dot after the last backslash) or
// appends one.
std::string withextension(const std::string& full, const char* ext) {
    size_t slash = full.rfind('\\');
    size_t dot = full.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return full.substr(0, dot) + ext;
    return full + ext;
}

bool buildnames(const char* name, DbNames& names) {
    std::string full;
    if (!name || !platform::pcfullname(name, full)) return false;
    names.data = withextension(full, ".TRX");
    names.index = withextension(full, ".IDX");
    names.undo = withextension(full, ".JNL");
    return true;
}

bool mapname(const std::string& pcname, std::string& path) {
    return platform::pcmappath(pcname, path);
}

IsamDb* opendb(const char* name) {
    for (IsamDb* db : openDbs)
        if (DbNames n; buildnames(name, n) && n.data == db->dataName) return db;
    return nullptr;
}

bool startengine() {
    if (cbbufsize() != 0) return true;
    if (isaminit(defaultBufCount, defaultBufSize) != ISAM_OK) return false;
    return true;
}

void writele16(uint8_t* p, int v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Reads the header of NAME.TRX: N, F and the F names.
bool readheader(IsamDb* db) {
    uint8_t head[4];
    if (platform::fileread(db->handle, 0, head, 4) != 4) return false;
    int n = head[0] | (head[1] << 8);
    int f = head[2] | (head[3] << 8);
    std::vector<char> names(static_cast<size_t>(n));
    if (n > 0 && platform::fileread(db->handle, 4, names.data(), names.size()) != n) return false;
    db->fieldNames.clear();
    size_t at = 0;
    for (int i = 0; i < f; ++i) {
        const void* end =
            at < names.size() ? std::memchr(names.data() + at, 0, names.size() - at) : nullptr;
        if (!end) return false; // the area does not hold F zero-terminated names
        size_t len = static_cast<const char*>(end) - (names.data() + at);
        db->fieldNames.emplace_back(names.data() + at, len);
        at += len + 1;
    }
    db->firstSlot = 4 + n;
    return true;
}

// Whether another program holds the database whose data file is at path: it is open there
// (for reading or for writing), so it must not be replaced or removed from under it.
bool heldelsewhere(const std::string& path) {
    const int fd = platform::fileopen(path.c_str(), platform::FileMode::ReadOnly);
    if (fd < 0) return false;
    const bool held = platform::filelock(fd, platform::FileLock::Exclusive) != 0;
    platform::fileclose(fd); // the probe's lock goes with it
    return held;
}

// Data files this process closed whole, or found whole when it opened them, as they were
// then (the last few): one opened again unchanged needs no walk to its end.
std::vector<platform::FileStamp> wholeFiles;

bool knownwhole(int handle) {
    platform::FileStamp stamp;
    return platform::filestamp(handle, stamp) &&
           std::find(wholeFiles.begin(), wholeFiles.end(), stamp) != wholeFiles.end();
}

void rememberwhole(int handle) {
    platform::FileStamp stamp;
    if (!platform::filestamp(handle, stamp) ||
        std::find(wholeFiles.begin(), wholeFiles.end(), stamp) != wholeFiles.end())
        return;
    if (wholeFiles.size() >= 16) wholeFiles.erase(wholeFiles.begin());
    wholeFiles.push_back(stamp);
}

// A record is only ever added past the end of the data file in one write, synced before the
// add is reported. A power cut in between can leave part of it: a length word of zero (its
// first sector not written), a slot running past the end of the file, or a record whose
// fields do not fill its slot (a sector in its middle not written). Such a tail was never
// reported stored; it is cut off, so that it cannot hide the records added after it.
void trimtornend(IsamDb* db) {
    if (knownwhole(db->handle)) {
        db->wholeEnd = true;
        return;
    }
    int64_t pos = db->firstSlot, last = -1;
    ChunkReader file(db->handle);
    while (pos < db->dataEnd) {
        const char* w = file.bytes(pos, 2);
        if (!w) break;
        const auto word =
            static_cast<int16_t>(static_cast<uint8_t>(w[0]) | (static_cast<uint8_t>(w[1]) << 8));
        if (word == 0) break;
        const int64_t len = word < 0 ? -static_cast<int64_t>(word) : word;
        if (pos + 2 + len > db->dataEnd) break;
        last = word > 0 ? pos : -1;
        pos += 2 + len;
    }
    if (pos >= db->dataEnd && last >= 0) {
        Record rec;
        int32_t slot = 0;
        int64_t need = 0;
        const bool whole = readrecord(db, static_cast<int32_t>(last), rec, &slot);
        for (const std::string& f : rec.fields)
            need += static_cast<int64_t>(f.size()) + 1;
        if (whole && slot - need <= 2)
            pos = db->dataEnd;
        else
            pos = last;
    }
    if (pos < db->dataEnd) {
        if (platform::filetruncate(db->handle, pos) != 0) return;
        db->dataEnd = pos;
    }
    db->wholeEnd = true;
    rememberwhole(db->handle);
}

void releasedb(IsamDb* db) {
    platform::filemapclose(db->scans.map);
    if (db->undoHandle >= 0) platform::fileclose(db->undoHandle);
    for (IsamIndex* ix : db->indexes)
        delete ix;
    db->indexes.clear();
    delete db;
}

} // namespace

const char* isamerrstr(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(errorTexts)))
        return "Unknown isam error number";
    return errorTexts[code];
}

int isaminit(int bufcount, int bufsize) {
    isamerror = ISAME_NONE;
    if (cbbufsize() != 0) return fail(ISAME_INITCALLED);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] { isamexit(); });
    }
    if (cbinit(bufcount, bufsize) != CB_OK) return fail(ISAME_CBTERROR);
    return ISAM_OK;
}

int isamexit() {
    isamerror = ISAME_NONE;
    int first = 0;
    while (!openDbs.empty()) {
        if (isamclose(openDbs.back()) != ISAM_OK && first == 0) first = isamerror;
    }
    if (cbbufsize() != 0 && cbexit() != CB_OK && first == 0) first = ISAME_CBTERROR;
    keyBuffer.clear();
    keyBuffer.shrink_to_fit();
    if (first) return fail(first);
    return ISAM_OK;
}

IsamDb* isamfinddb(const char* name) {
    isamerror = ISAME_NONE;
    return opendb(name);
}

IsamDb* isamcreate(const char* name, int blocksize, IsamFields fieldnames) {
    isamerror = ISAME_NONE;
    if (!startengine()) return nullptr;
    if (opendb(name)) {
        isamerror = ISAME_INUSE;
        return nullptr;
    }
    DbNames names;
    std::string datapath, indexpath;
    if (!buildnames(name, names) || !mapname(names.data, datapath) ||
        !mapname(names.index, indexpath)) {
        isamerror = ISAME_BADNAME;
        return nullptr;
    }

    // The header: the field names from offset 4, then N and F at offset 0.
    std::vector<uint8_t> header(4);
    int count = 0;
    for (IsamFields f = fieldnames; f && *f; ++f, ++count) {
        size_t len = std::strlen(*f);
        header.insert(header.end(), *f, *f + len + 1);
    }
    if (header.size() - 4 > 0xFFFF || count > 0xFFFF) {
        isamerror = ISAME_IOERROR;
        return nullptr;
    }
    writele16(header.data(), static_cast<int>(header.size() - 4));
    writele16(header.data() + 2, count);
    if (heldelsewhere(datapath)) {
        isamerror = ISAME_INUSE;
        return nullptr;
    }
    // What a power cut left to undo belongs to the files being replaced.
    if (std::string undopath;
        mapname(names.undo, undopath) && platform::fileexists(undopath.c_str()))
        platform::fileremove(undopath.c_str());
    int fd = platform::filecreate(datapath.c_str());
    bool ok = fd >= 0;
    if (ok) {
        ok = platform::filewrite(fd, 0, header.data(), header.size()) ==
             static_cast<long>(header.size());
        ok = platform::fileclose(fd) == 0 && ok;
    }
    if (!ok) {
        platform::fileremove(datapath.c_str());
        isamerror = ISAME_IOERROR;
        return nullptr;
    }

    int code = createindexfile(indexpath, blocksize);
    if (code != 0) {
        platform::fileremove(indexpath.c_str());
        platform::fileremove(datapath.c_str());
        isamerror = code;
        return nullptr;
    }
    return isamopen(name);
}

IsamDb* isamopen(const char* name) {
    return isamopenas(name, ISAM_EXCLUSIVE);
}

IsamDb* isamopenas(const char* name, IsamAccess access) {
    isamerror = ISAME_NONE;
    if (!startengine()) return nullptr;
    if (opendb(name)) {
        isamerror = ISAME_INUSE;
        return nullptr;
    }
    if (keyBuffer.empty()) keyBuffer.resize(static_cast<size_t>(cbbufsize()));

    DbNames names;
    auto* db = new IsamDb;
    if (!buildnames(name, names) || !mapname(names.data, db->dataPath) ||
        !mapname(names.index, db->indexPath)) {
        delete db;
        isamerror = ISAME_BADNAME;
        return nullptr;
    }
    if (!mapname(names.undo, db->undoPath)) {
        delete db;
        isamerror = ISAME_BADNAME;
        return nullptr;
    }
    db->dataName = names.data;
    db->indexName = names.index;
    db->handle = platform::fileopen(db->dataPath.c_str(), platform::FileMode::ReadWrite);
    if (db->handle < 0) {
        delete db;
        isamerror = ISAME_FILENOTFOUND;
        return nullptr;
    }
    // One program changes a database at a time, and nobody reads it meanwhile.
    const auto lock =
        access == ISAM_SHARED ? platform::FileLock::Shared : platform::FileLock::Exclusive;
    if (platform::filelock(db->handle, lock) != 0) {
        platform::fileclose(db->handle);
        delete db;
        isamerror = ISAME_INUSE;
        return nullptr;
    }
    db->dataEnd = platform::filesize(db->handle);
    if (db->dataEnd < 0 || !readheader(db)) {
        platform::fileclose(db->handle);
        delete db;
        isamerror = ISAME_IOERROR;
        return nullptr;
    }
    if (access == ISAM_EXCLUSIVE && !undoreplay(db)) {
        platform::fileclose(db->handle);
        delete db;
        isamerror = ISAME_IOERROR;
        return nullptr;
    }
    if (access == ISAM_EXCLUSIVE) trimtornend(db);
    openDbs.push_back(db);
    int code = readdefinitions(db);
    if (code != 0) {
        bool failed = false;
        closeindexside(db, failed);
        makephysical(db);
        isamerror = code; // kept so the caller can offer a rebuild
    }
    return db;
}

int isamflush(IsamDb* db) {
    isamerror = ISAME_NONE;
    if (!validdb(db)) return ISAM_FAILED;
    bool failed = false;
    if (db->space && cbflush(db->space) != CB_OK) failed = true;
    return failed ? fail(ISAME_CBTERROR) : ISAM_OK;
}

namespace {

// The data file forced to the disk when it was written since the last time; then the index
// file flushed and forced after it (so that it never describes records the disk lacks).
int syncfiles(IsamDb* db) {
    if (db->dataUnsynced && !syncdata(db)) return ISAME_IOERROR;
    // Every handle shares one file; flushing through one writes it all.
    if (db->space && cbsync(db->space) != CB_OK) return ISAME_CBTERROR;
    return 0;
}

} // namespace

int isamsync(IsamDb* db) {
    isamerror = ISAME_NONE;
    if (!validdb(db)) return ISAM_FAILED;
    if (db->writesFailed) return fail(ISAME_IOERROR);
    const int code = syncfiles(db);
    if (code == 0) return ISAM_OK;
    stopwriting(db);
    return fail(code);
}

int isamclose(IsamDb* db) {
    isamerror = ISAME_NONE;
    // Ending a load writes the records it gathered; a failed write is reported here.
    if (!validdb(db, true)) return ISAM_FAILED;
    int code = db->loading ? finishload(db) : 0;
    // After a failed write nothing more is written: the files stay as the last sync left
    // them, and the failure was reported when it happened.
    if (!db->writesFailed) {
        const int synced = syncfiles(db);
        if (synced != 0) {
            stopwriting(db);
            if (code == 0) code = synced;
        }
    }
    bool failed = false;
    closeindexside(db, failed);
    if (failed && code == 0) code = ISAME_CBTERROR;
    undoclose(db);
    // Closed whole: opened again unchanged by this process, it needs no walk to its end.
    if (code == 0 && db->wholeEnd && !db->writesFailed) rememberwhole(db->handle);
    if (platform::fileclose(db->handle) != 0 && code == 0) code = ISAME_IOERROR;
    openDbs.erase(std::find(openDbs.begin(), openDbs.end(), db));
    releasedb(db);
    return code ? fail(code) : ISAM_OK;
}

int isamerase(const char* name) {
    isamerror = ISAME_NONE;
    if (opendb(name)) return fail(ISAME_INUSE);
    DbNames names;
    std::string datapath, indexpath;
    if (!buildnames(name, names) || !mapname(names.data, datapath) ||
        !mapname(names.index, indexpath))
        return fail(ISAME_BADNAME);
    if (heldelsewhere(datapath)) return fail(ISAME_INUSE);
    bool ok = platform::fileremove(datapath.c_str()) == 0;
    ok = platform::fileremove(indexpath.c_str()) == 0 && ok;
    if (std::string undopath;
        mapname(names.undo, undopath) && platform::fileexists(undopath.c_str()))
        platform::fileremove(undopath.c_str());
    return ok ? ISAM_OK : fail(ISAME_FILENOTFOUND);
}

int isamrename(const char* oldname, const char* newname) {
    isamerror = ISAME_NONE;
    if (opendb(oldname) || opendb(newname)) return fail(ISAME_INUSE);
    DbNames from, to;
    std::string fromdata, fromindex, todata, toindex;
    if (!buildnames(oldname, from) || !buildnames(newname, to) || !mapname(from.data, fromdata) ||
        !mapname(from.index, fromindex) || !mapname(to.data, todata) || !mapname(to.index, toindex))
        return fail(ISAME_BADNAME);
    // Never replace another database's files.
    if (platform::fileexists(todata.c_str()) || platform::fileexists(toindex.c_str()))
        return fail(ISAME_NORENAME);
    if (platform::filerename(fromdata.c_str(), todata.c_str()) != 0) return fail(ISAME_NORENAME);
    if (platform::filerename(fromindex.c_str(), toindex.c_str()) != 0) {
        platform::filerename(todata.c_str(), fromdata.c_str());
        return fail(ISAME_NORENAME);
    }
    // What a power cut left to undo goes with the records it belongs to.
    std::string fromundo, toundo;
    if (mapname(from.undo, fromundo) && mapname(to.undo, toundo)) {
        if (platform::fileexists(toundo.c_str())) platform::fileremove(toundo.c_str());
        if (platform::fileexists(fromundo.c_str()))
            platform::filerename(fromundo.c_str(), toundo.c_str());
    }
    return ISAM_OK;
}

int isamfieldcount(IsamDb* db) {
    if (!validdb(db)) return ISAM_FAILED;
    return static_cast<int>(db->fieldNames.size());
}

const char* isamdataname(IsamDb* db) {
    if (!validdb(db)) return nullptr;
    return db->dataName.c_str();
}

const char* isamindexname(IsamIndex* index) {
    for (IsamDb* db : openDbs)
        if (std::find(db->indexes.begin(), db->indexes.end(), index) != db->indexes.end())
            return index->name.c_str();
    return nullptr;
}
