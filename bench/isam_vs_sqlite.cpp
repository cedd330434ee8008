// The same album work on our record layer and on SQLite, timed side by side: adding records
// with the 13 album indexes, walking every index in order, finding by artist and title,
// and rebuilding every index from the records. Run once with the engine's default pool and
// once with a grown pool; the sides take turns five times and each keeps its best time for
// each work.
// Usage: bench_isam [records] [grown pool buffers] [ours]; with "ours" only the grown pool
// runs, once and without SQLite (for profiling our side alone).
#include "engine/cbt/cbt.h"
#include "engine/isam/isam.h"
#include "tests/unit/isam/albumschema.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Record = std::vector<std::string>;

// Processor time of this process (user and system), as in the B+tree bench, so that other
// work on a shared machine does not blur the comparison.
struct Clock {
    using TimePoint = double;
    // Processor time of the whole process, user and system together, as one double of seconds.
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
};

double since(Clock::TimePoint t) {
    return Clock::now() - t;
}

struct Times {
    double add = 0, walk = 0, find = 0, rebuild = 0;
};

// The sides take turns this many times, round by round, so that both meet the same spells
// of a busy machine; each is judged by its best time for each work.
constexpr int kRuns = 5;

// The first run is copied whole, since a minimum against the starting zeros would keep 0; later
// runs lower each time on its own, so the best times may come from different rounds.
void keepBest(Times& t, const Times& r, bool first) {
    if (first) {
        t = r;
        return;
    }
    t.add = std::min(t.add, r.add);
    t.walk = std::min(t.walk, r.walk);
    t.find = std::min(t.find, r.find);
    t.rebuild = std::min(t.rebuild, r.rebuild);
}

// Builds the null-terminated array of C strings that the isam calls take, e.g. {"a","b"} gives
// "a", "b", nullptr; the pointers point into v, so v must outlive their use.
std::vector<const char*> pointers(const std::vector<std::string>& v) {
    std::vector<const char*> p;
    for (const std::string& s : v)
        p.push_back(s.c_str());
    p.push_back(nullptr);
    return p;
}

// Prints both the record layer's and the B+tree's last error, then exits with status 1; it never
// returns.
void die(const char* what) {
    std::fprintf(stderr, "%s failed: %s (cbt: %s)\n", what, isamerrstr(isamerror),
                 cberrorstr(cberror));
    std::exit(1);
}

// One run of our side on a fresh BENCH database, with the pool of 5 buffers of 512 bytes plus
// extrabuffers more; BENCH and the pool are gone again on return.
Times runengine(const std::vector<Record>& albums, int extrabuffers) {
    Times t;
    std::vector<std::string> names;
    for (const auto& f : albumschema::fields())
        names.push_back(f.name);
    if (isaminit(5, 512) != ISAM_OK) die("isaminit");
    if (extrabuffers > 0) cbaddbufs(extrabuffers);
    isamerase("BENCH");
    IsamDb* db = isamcreate("BENCH", 512, pointers(names).data());
    if (!db) die("isamcreate");
    // Runs once before the adds, so each add keeps every index current, and again after the index
    // file is replaced in the rebuild.
    auto define = [&] {
        for (const auto& [name, keys] : albumschema::indexes())
            if (isamaddindex(db, name.c_str(), pointers(keys).data()) != ISAM_OK)
                die("isamaddindex");
    };
    define();

    Clock::TimePoint start = Clock::now();
    for (const Record& r : albums)
        if (isamadd(db, nullptr, pointers(r).data()) != ISAM_OK) die("isamadd");
    // The flush is inside the timed add, so pages still held in the pool count toward it.
    if (isamflush(db) != ISAM_OK) die("isamflush");
    t.add = since(start);

    // isamread is given this buffer together with the length 1938, so the two must change
    // together.
    std::vector<char> buf(1938);
    std::vector<char*> fields(170);
    start = Clock::now();
    long seen = 0;
    for (const auto& ix : albumschema::indexes()) {
        IsamIndex* index = isamindex(db, ix.first.c_str());
        for (int r = isamfirst(db, index); r == ISAM_OK; r = isamnext(db, index)) {
            if (isamread(db, index, fields.data(), buf.data(), 1938) != ISAM_OK) die("isamread");
            ++seen;
        }
    }
    t.walk = since(start);
    // Every index must yield every record, e.g. 20000 albums over 13 indexes give 260000 reads;
    // any other count ends the bench.
    if (seen != static_cast<long>(albums.size() * albumschema::indexes().size())) die("walk");

    IsamIndex* ata = isamindex(db, "Artist_Title_Label");
    start = Clock::now();
    for (const Record& r : albums) {
        std::vector<std::string> key = {r[albumschema::FLD_ARTIST], r[albumschema::FLD_TITLE]};
        // Only a negative result counts as failure; the record found is then read whole, as SQLite
        // reads every column.
        if (isamfind(db, ata, pointers(key).data()) < 0) die("isamfind");
        if (isamread(db, ata, fields.data(), buf.data(), 1938) != ISAM_OK) die("isamread");
    }
    t.find = since(start);

    start = Clock::now();
    // A new, empty index file makes define build each index again from the stored records.
    if (isamnewindexfile(db, 512, 1) != ISAM_OK) die("isamnewindexfile");
    define();
    if (isamflush(db) != ISAM_OK) die("isamflush");
    t.rebuild = since(start);

    isamclose(db);
    isamerase("BENCH");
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
    char name[16];
    std::snprintf(name, sizeof name, "f%d", f);
    return name;
}

int fieldnumber(const std::string& name) {
    const auto all = albumschema::fields();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == name) return static_cast<int>(i);
    return -1;
}

// Joins the columns of the named fields in key order, e.g. fields 1 and 0 give "f1, f0"; used for
// CREATE INDEX and ORDER BY alike.
std::string orderby(const std::vector<std::string>& keys) {
    std::string s;
    for (const std::string& k : keys)
        s += (s.empty() ? "" : ", ") + column(fieldnumber(k));
    return s;
}

// The same works on SQLite, one NOCASE text column per field, in bench.sqlite in the current
// directory, made anew and removed at the end.
Times runsqlite(const std::vector<Record>& albums) {
    Times t;
    std::filesystem::remove("bench.sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) std::exit(1);
    sql(db, "PRAGMA synchronous=OFF");
    std::string create = "CREATE TABLE album (";
    for (int f = 0; f < albumschema::FIELD_COUNT; ++f)
        create += (f ? ", " : "") + column(f) + " TEXT COLLATE NOCASE";
    sql(db, create + ")");
    auto define = [&] {
        for (const auto& [name, keys] : albumschema::indexes())
            sql(db, "CREATE INDEX \"" + name + "\" ON album (" + orderby(keys) + ")");
    };
    // The indexes exist before the inserts, as on our side, so the timed add pays for keeping
    // them.
    define();

    std::string insert = "INSERT INTO album VALUES (";
    for (int f = 0; f < albumschema::FIELD_COUNT; ++f)
        insert += f ? ",?" : "?";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
    Clock::TimePoint start = Clock::now();
    sql(db, "BEGIN");
    for (const Record& r : albums) {
        for (int f = 0; f < albumschema::FIELD_COUNT; ++f)
            sqlite3_bind_text(st, f + 1, r[static_cast<size_t>(f)].c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(st);
    }
    sql(db, "COMMIT");
    t.add = since(start);
    sqlite3_finalize(st);

    start = Clock::now();
    long seen = 0, bytes = 0;
    for (const auto& [name, keys] : albumschema::indexes()) {
        // INDEXED BY forces the walk through that index; summing column bytes makes every column
        // be fetched, as isamread does.
        sqlite3_prepare_v2(
            db,
            ("SELECT * FROM album INDEXED BY \"" + name + "\" ORDER BY " + orderby(keys)).c_str(),
            -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int f = 0; f < albumschema::FIELD_COUNT; ++f)
                bytes += sqlite3_column_bytes(st, f);
            ++seen;
        }
        sqlite3_finalize(st);
    }
    t.walk = since(start);

    // ?1 is field 1 and ?2 is field 0; LIMIT 1 stops at the first match, as isamfind lands on one
    // record.
    sqlite3_prepare_v2(
        db,
        "SELECT * FROM album INDEXED BY \"Artist_Title_Label\" WHERE f1 = ? AND f0 = ? "
        "ORDER BY f1, f0, f4 LIMIT 1",
        -1, &st, nullptr);
    start = Clock::now();
    for (const Record& r : albums) {
        sqlite3_bind_text(st, 1, r[1].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, r[0].c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            for (int f = 0; f < albumschema::FIELD_COUNT; ++f)
                bytes += sqlite3_column_bytes(st, f);
        sqlite3_reset(st);
    }
    t.find = since(start);
    sqlite3_finalize(st);

    start = Clock::now();
    // Dropping and re-creating every index in one transaction rebuilds them all from the table
    // rows.
    sql(db, "BEGIN");
    for (const auto& ix : albumschema::indexes())
        sql(db, "DROP INDEX \"" + ix.first + "\"");
    define();
    sql(db, "COMMIT");
    t.rebuild = since(start);

    sqlite3_close(db);
    std::filesystem::remove("bench.sqlite");
    if (seen != static_cast<long>(albums.size() * albumschema::indexes().size()) || bytes == 0)
        std::exit(1);
    return t;
}

// The ratio is ours over SQLite, or 0 when the SQLite time is 0, as with the empty Times of the
// ours-only run.
void report(const char* title, const Times& ours, const Times& lite) {
    std::printf("\n%s\n%-34s %10s %10s %8s\n", title, "work (cpu s)", "engine", "sqlite", "ratio");
    auto line = [](const char* what, double a, double b) {
        std::printf("%-34s %10.3f %10.3f %8.2f\n", what, a, b, b > 0 ? a / b : 0.0);
    };
    line("add with 13 indexes", ours.add, lite.add);
    line("walk every index in order", ours.walk, lite.walk);
    line("finds by Artist+Title", ours.find, lite.find);
    line("rebuild all indexes", ours.rebuild, lite.rebuild);
}

} // namespace

// Defaults are 20000 records and 4096 buffers added to the 5; the fixed seed makes the same albums
// on every run.
int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    int grown = argc > 2 ? std::atoi(argv[2]) : 4096;
    std::mt19937 rng(1990);
    std::vector<Record> albums;
    long total = 0;
    for (int i = 0; i < count; ++i) {
        albums.push_back(
            albumschema::randomalbum(rng, std::uniform_int_distribution<int>(8, 20)(rng)));
        for (const std::string& f : albums.back())
            total += static_cast<long>(f.size()) + 1;
    }
    std::printf("%d albums, average record %ld bytes\n", count, count ? total / count : 0);
    if (argc > 3 && std::string(argv[3]) == "ours") {
        report("grown pool, ours only", runengine(albums, grown), Times{});
        return 0;
    }
    // Every run starts with the disk written up (untimed), so that none pays for writing
    // back what the one before it left in the file cache.
    Times lite, small, large;
    // Each round runs SQLite, then the default pool, then the grown pool; round 0 fills each Times
    // and later rounds only lower them.
    for (int run = 0; run < kRuns; ++run) {
        ::sync();
        keepBest(lite, runsqlite(albums), run == 0);
        ::sync();
        keepBest(small, runengine(albums, 0), run == 0);
        ::sync();
        keepBest(large, runengine(albums, grown), run == 0);
    }
    report("default pool (5 buffers of 512 bytes)", small, lite);
    // The title counts the default 5 buffers plus those added, e.g. 5 + 4096 = 4101.
    std::string title = "grown pool (" + std::to_string(5 + grown) + " buffers of 512 bytes)";
    report(title.c_str(), large, lite);
    return 0;
}
