// The maintenance commands against SQLite on the same albums: Rebuild (all thirteen indexes
// from the records) against REINDEX, Compress against VACUUM INTO, Copy into a fresh
// database with the thirteen indexes against INSERT INTO ... SELECT, and Count against
// SELECT count(*). Our side runs the commands themselves on a headless screen, with the
// engine's default pool. Processor time, best of a few rounds in which the sides take turns.
// Usage: bench_maintenance [albums...] (default 20000 100000); "ours" first runs only our
// side, as many rounds (for profiling and for comparing two builds of ours).
#include "catalogue/album.h"
#include "config/factory.h"
#include "maintenance/dbm.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "tests/unit/isam/albumschema.h"
#include "toolkit/toolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Record = std::vector<std::string>;
// Each side keeps its best time over this many rounds.
constexpr int kRuns = 3;

double cpu() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Processor seconds for the four commands; keepbest takes the first round whole and later rounds
// as minimums.
struct Times {
    double rebuild = 0, compress = 0, copy = 0, count = 0;
    void keepbest(const Times& t, bool first) {
        rebuild = first ? t.rebuild : std::min(rebuild, t.rebuild);
        compress = first ? t.compress : std::min(compress, t.compress);
        copy = first ? t.copy : std::min(copy, t.copy);
        count = first ? t.count : std::min(count, t.count);
    }
};

// Prints the record layer's last error and exits with status 1.
[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "%s failed: %s\n", what, isamerrstr(isamerror));
    std::exit(1);
}

// Builds the null-terminated C string array for isamadd, valid only while r lives.
std::vector<const char*> pointers(const Record& r) {
    std::vector<const char*> p;
    for (const std::string& s : r)
        p.push_back(s.c_str());
    p.push_back(nullptr);
    return p;
}

// The albums as a database BENCH in the current directory, made with the catalogue's calls.
void makeengine(const std::vector<Record>& albums) {
    // The indexes are built before the adds, so each isamadd keeps them current.
    isamerase("BENCH");
    IsamDb* db = isamcreate("BENCH", 512, catfieldnames);
    if (!db || catbuildindexes(db) != 1) die("create");
    for (const Record& r : albums)
        if (isamadd(db, nullptr, pointers(r).data()) != 1) die("isamadd");
    if (isamclose(db) != 1) die("isamclose");
    isamexit();
}

// One round of our side: the commands as the menu runs them, on BENCH as the current
// database. A question or the count's last wait is answered with Y.
Times runengine() {
    // HeadlessScope supplies the console that the commands draw on; when it runs out of input, the
    // dry handler pushes the key that answers.
    Times t;
    platform::HeadlessScope con;
    con->setdryhandler([](platform::HeadlessConsole& c) { c.pushkey(0x1559); });
    std::snprintf(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase, "BENCH");
    std::string name;
    // The default database is set to BENCH and completed by dbmcompletename; the full name is
    // stored back and used again for the copy.
    dbmcompletename("BENCH", name);
    std::snprintf(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase, "%s", name.c_str());
    curdb = isamopen("BENCH");
    if (!curdb) die("isamopen");

    // Count and Rebuild run on the open curdb.
    double start = cpu();
    dbmcount();
    t.count = cpu() - start;

    start = cpu();
    dbmrebuild();
    t.rebuild = cpu() - start;

    // The database is closed before the copy, which opens it by name, and COPY is erased before
    // and after, so each round writes a new one.
    if (isamclose(curdb) != 1) die("isamclose");
    curdb = nullptr;
    isamerase("COPY");
    start = cpu();
    if (!dbmtransfer(name.c_str(), "COPY", DBM_COPY)) die("copy");
    t.copy = cpu() - start;
    isamerase("COPY");
    // dbmreopen opens the current database again for Compress, which must leave curdb open; a null
    // curdb after it ends the bench.
    dbmreopen();

    start = cpu();
    dbmcompress();
    t.compress = cpu() - start;
    if (!curdb) die("compress");
    isamclose(curdb);
    curdb = nullptr;
    isamexit();
    return t;
}

void sql(sqlite3* db, const std::string& text) {
    char* err = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        std::exit(1);
    }
}

std::string column(int f) {
    return "f" + std::to_string(f);
}

// The table and its thirteen indexes in the schema named.
std::string schema(const std::string& in) {
    // Builds one multi-statement string: the table, then each catalogue index with its key fields
    // mapped to column names by matching catfieldnames. The prefix goes before both the table name
    // and the index name, e.g. "c." gives CREATE TABLE c.album and CREATE INDEX c."name" ON album,
    // which SQLite places in schema c.
    std::string s = "CREATE TABLE " + in + "album (";
    for (int f = 0; f < catfieldcount; ++f)
        s += (f ? ", " : "") + column(f) + " TEXT COLLATE NOCASE";
    s += ");";
    for (const CatIndexDefinition& ix : catindexes) {
        s += "CREATE INDEX " + in + "\"" + ix.name + "\" ON album (";
        for (int k = 0; ix.keys[k]; ++k)
            for (int f = 0; f < catfieldcount; ++f)
                if (std::strcmp(catfieldnames[f], ix.keys[k]) == 0)
                    s += (k ? ", " : "") + column(f);
        s += ");";
    }
    return s;
}

void makesqlite(const std::vector<Record>& albums) {
    std::filesystem::remove("bench.sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) std::exit(1);
    // The indexes exist before the inserts, so the load, in one transaction, keeps them current.
    sql(db, schema(""));
    std::string insert = "INSERT INTO album VALUES (";
    for (int f = 0; f < catfieldcount; ++f)
        insert += f ? ",?" : "?";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
    sql(db, "BEGIN");
    for (const Record& r : albums) {
        for (int f = 0; f < catfieldcount; ++f)
            sqlite3_bind_text(st, f + 1, r[static_cast<size_t>(f)].c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(st);
    }
    sql(db, "COMMIT");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// One round of SQLite on the loaded bench.sqlite; expected is the album count that count(*) must
// return, or the bench exits.
Times runsqlite(long expected) {
    Times t;
    sqlite3* db = nullptr;
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) std::exit(1);

    double start = cpu();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM album", -1, &st, nullptr);
    long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    t.count = cpu() - start;
    if (n != expected) std::exit(1);

    start = cpu();
    // REINDEX with a table name rebuilds every index of album.
    sql(db, "REINDEX album");
    t.rebuild = cpu() - start;

    std::filesystem::remove("copy.sqlite");
    start = cpu();
    // The copy attaches a fresh file, creates the table and its indexes there, fills it in one
    // transaction and detaches, all of it timed.
    sql(db, "ATTACH 'copy.sqlite' AS c");
    sql(db, "BEGIN");
    sql(db, schema("c."));
    sql(db, "INSERT INTO c.album SELECT * FROM main.album");
    sql(db, "COMMIT");
    sql(db, "DETACH c");
    t.copy = cpu() - start;
    std::filesystem::remove("copy.sqlite");

    start = cpu();
    // VACUUM INTO writes a compacted copy to a new file, which is removed once it has been timed.
    sql(db, "VACUUM INTO 'copy.sqlite'");
    t.compress = cpu() - start;
    std::filesystem::remove("copy.sqlite");
    sqlite3_close(db);
    return t;
}

// The ratio is ours over SQLite, or 0 when SQLite's time is 0, as in the ours-only report.
void report(int count, const Times& ours, const Times& lite) {
    std::printf("\n%d albums, default pool (5 buffers of 512 bytes)\n", count);
    std::printf("%-44s %9s %9s %7s\n", "work (cpu s)", "engine", "sqlite", "ratio");
    auto line = [](const char* what, double a, double b) {
        std::printf("%-44s %9.3f %9.3f %7.2f\n", what, a, b, b > 0 ? a / b : 0.0);
    };
    line("Rebuild / REINDEX", ours.rebuild, lite.rebuild);
    line("Compress / VACUUM INTO", ours.compress, lite.compress);
    line("Copy / INSERT INTO ... SELECT (13 indexes)", ours.copy, lite.copy);
    line("Count / SELECT count(*)", ours.count, lite.count);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    // With "ours" as the first argument, the album counts start at the second.
    const bool oursonly = argc > 1 && std::string(argv[1]) == "ours";
    for (int i = oursonly ? 2 : 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {20000, 100000};
    // The factory configuration and the catalogue's field sizes are set up once, before any
    // database is made; a failed size check ends with status 1.
    appconfig = cfgfactoryblock();
    CatSizeError error;
    if (!catfieldsizes(&error)) return 1;
    // mkdtemp replaces the X's to make a new directory, which is made current so that BENCH, COPY
    // and the SQLite files all land there.
    char dir[] = "/tmp/opal-benchm-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::filesystem::current_path(dir);
    for (int count : counts) {
        // Seed 1990 is set again for each count, so the albums start the same way for every count.
        std::mt19937 rng(1990);
        std::vector<Record> albums;
        for (int i = 0; i < count; ++i)
            albums.push_back(
                albumschema::randomalbum(rng, std::uniform_int_distribution<int>(8, 20)(rng)));
        makeengine(albums);
        if (oursonly) {
            Times ours;
            for (int run = 0; run < kRuns; ++run)
                ours.keepbest(runengine(), run == 0);
            report(count, ours, Times{});
            isamerase("BENCH");
            continue;
        }
        makesqlite(albums);
        Times ours, lite;
        // Each round runs SQLite, then ours, with a sync before each so that neither pays for the
        // other's pending writes.
        for (int run = 0; run < kRuns; ++run) {
            ::sync();
            lite.keepbest(runsqlite(count), run == 0);
            ::sync();
            ours.keepbest(runengine(), run == 0);
        }
        report(count, ours, lite);
        isamerase("BENCH");
        std::filesystem::remove("bench.sqlite");
    }
    // Leaves the directory before removing it with all it holds.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
