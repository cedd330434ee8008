// Naming, opening and creating the database a command works on.
#include "catalogue/record/album.h"
#include "spintool/tool.h"

#include "platform/fileio.h"
#include "platform/pcnames.h"
#include "platform/visibletext.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Buffers enough for the indexes' upper levels to stay in memory during a long walk.
constexpr int engineBuffers = 1024;
// Buffer count and size handed to isaminit when this code is the one that starts the engine.
constexpr int engineBufferSize = 512;

// Starts the engine once per process, and later calls return true at once. An ISAME_INITCALLED
// refusal counts as success, so the flag is set either way. Any other failure leaves the flag
// clear, so the next call tries again.
bool startengine() {
    static bool started = false;
    if (started) return true;
    // A program that started the engine itself keeps its pool.
    if (isaminit(engineBuffers, engineBufferSize) != ISAM_OK && isamerror != ISAME_INITCALLED)
        return false;
    started = true;
    return true;
}

// Case-insensitive test of the ending, so "albums.trx" matches ".TRX". A tail longer than s gives
// false rather than a read before the string's start.
bool endswith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

} // namespace

void toolsay(const std::string& file, const std::string& what) {
    // The name comes from the command line: its control bytes are shown, never obeyed.
    std::fprintf(stderr, "spintool: %s: %s\n", platform::visibletext(file).c_str(), what.c_str());
}

// Example: "music/ALBUMS.IDX" becomes "music/ALBUMS" before pcfullname turns it into the engine's
// name. On any refusal name_ stays empty, which is what ok() reports.
ToolDb::ToolDb(const std::string& path) : shown_(platform::visibletext(path)) {
    std::string base = path;
    if (endswith(base, ".TRX") || endswith(base, ".IDX")) base.resize(base.size() - 4);
    std::string full;
    if (base.empty() || base.back() == '/' || !platform::pcfullname(base, full)) {
        toolsay(path, "cannot be used as a database name (a base name of 1 to 8 letters or "
                      "digits, at most 64 characters of directory)");
        return;
    }
    name_ = full;
}

ToolDb::~ToolDb() {
    if (db_) isamclose(db_);
}

// Only the data file is looked for, so a database whose index file is missing still exists here,
// and import opens it rather than creating a new one.
bool ToolDb::exists() const {
    std::string path;
    return platform::pcmappath(name_ + ".TRX", path) && platform::fileexists(path.c_str());
}

// db_ is set before the later checks so that close() can release a database refused for its index
// file or its field count. A nonzero isamerror after a successful open marks an index fault; with
// indexfault given, the data file stays open and the fault goes back to the caller instead.
IsamDb* ToolDb::open(std::string* indexfault, IsamAccess access) {
    if (!startengine()) {
        toolsay(shown_, std::string("cannot start the database engine: ") + isamerrstr(isamerror));
        return nullptr;
    }
    IsamDb* db = isamopenas(name_.c_str(), access);
    if (!db) {
        toolsay(shown_, std::string("cannot open: ") + isamerrstr(isamerror));
        return nullptr;
    }
    db_ = db;
    if (isamerror != ISAME_NONE) {
        const std::string fault = std::string("index file unreadable: ") + isamerrstr(isamerror);
        if (!indexfault) {
            toolsay(shown_, fault + " (spintool check --rebuild builds it again)");
            close();
            return nullptr;
        }
        *indexfault = fault;
    }
    if (isamfieldcount(db) != catfieldcount) {
        toolsay(shown_, "is not an album database (it has " + std::to_string(isamfieldcount(db)) +
                            " fields, albums have " + std::to_string(catfieldcount) + ")");
        close();
        return nullptr;
    }
    return db;
}

IsamDb* ToolDb::create() {
    if (!startengine()) {
        toolsay(shown_, std::string("cannot start the database engine: ") + isamerrstr(isamerror));
        return nullptr;
    }
    IsamDb* db = isamcreate(name_.c_str(), 512, catfieldnames);
    if (!db) {
        toolsay(shown_, std::string("cannot create: ") + isamerrstr(isamerror));
        return nullptr;
    }
    db_ = db;
    return db;
}

// db_ is cleared before isamclose, so neither a second close nor the destructor closes it again,
// even when this close fails.
bool ToolDb::close() {
    if (!db_) return true;
    IsamDb* db = db_;
    db_ = nullptr;
    if (isamclose(db) != ISAM_OK) {
        toolsay(shown_, std::string("cannot close: ") + isamerrstr(isamerror));
        return false;
    }
    return true;
}

// Linear, case-insensitive search: "year" gives "Year_Artist", and a word not in the table gives
// null.
const char* toolorderindex(const std::string& word) {
    static constexpr struct {
        const char* word;
        const char* index;
    } orders[] = {
        {"Artist", "Artist_Year"},
        {"Title", "Title"},
        {"Category", "Category_Artist_Year"},
        {"Year", "Year_Artist"},
        {"Label", "Label_Artist_Year"},
        {"Format", "Format_Artist_Year"},
        {"Date", "DateModified"},
    };
    for (const auto& o : orders)
        if (strcasecmp(word.c_str(), o.word) == 0) return o.index;
    return nullptr;
}
