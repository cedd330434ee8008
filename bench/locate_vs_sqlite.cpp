// The locate commands' work on our record layer and on SQLite, timed side by side over the
// same generated albums: the song search (every album read in "Artist_Year" order, its song
// titles and comment searched for a text), and the record search by artist, finding the
// albums whose artist equals a name and those whose artist contains a text. The engine runs
// with the pool the program uses (5 buffers of 512 bytes). The sides take turns five times
// and each keeps its best processor time for each work.
// Usage: bench_locate [albums...]   (default: 20000 100000)
#include "catalogue/album.h"
#include "catalogue/locate.h"
#include "engine/cbt/cbt.h"
#include "engine/isam/isam.h"
#include "shell/app.h"
#include "tests/unit/isam/albumschema.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Record = std::vector<std::string>;

// Processor time of the whole process in seconds, user and system together.
double cpunow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

constexpr int kRuns = 5;

// The song searched for: planted in about one album of a thousand, in varying capitals, so
// both sides read every album and collect the same few hits in full.
constexpr const char* kSong = "yesterday";
// Texts the artist scan looks for, from rare to common.
const std::vector<std::string> kArtistParts = {"ire go", "art Sto", "moon", "RIVER"};
// Number of artist names drawn for the exact finds; the same name may be drawn twice.
constexpr int kArtistFinds = 200;

// Times of the three works, plus what each side found, printed side by side to show that both did
// the same work.
struct Work {
    double songscan = 0, artistfind = 0, artistscan = 0;
    long songhits = 0, findrows = 0, scanrows = 0; // what each side found, compared
};

// Only the times are lowered after the first run; the counts stay as the first run found them,
// since every run searches the same data.
void keepbest(Work& best, const Work& w, bool first) {
    if (first) {
        best = w;
        return;
    }
    best.songscan = std::min(best.songscan, w.songscan);
    best.artistfind = std::min(best.artistfind, w.artistfind);
    best.artistscan = std::min(best.artistscan, w.artistscan);
}

// Seed 1990 gives the same albums to both sides. Song 3 of album i gets one of three spellings
// when i % 997 == 5, and the comment is set when i % 1999 == 7: for 20000 albums that is 21 songs
// (i = 5, 1002, ...) and 11 comments (i = 7, 2006, ...).
std::vector<Record> makealbums(int count) {
    std::mt19937 rng(1990);
    std::vector<Record> albums;
    albums.reserve(static_cast<size_t>(count));
    static const char* planted[] = {"Yesterday", "yesterday once more", "Oh YESTERDAY"};
    for (int i = 0; i < count; ++i) {
        albums.push_back(
            albumschema::randomalbum(rng, std::uniform_int_distribution<int>(8, 16)(rng)));
        if (i % 997 == 5) albums.back()[static_cast<size_t>(albumschema::song(3))] = planted[i % 3];
        if (i % 1999 == 7) albums.back()[albumschema::FLD_COMMENTS] = "Recorded yesterday";
    }
    return albums;
}

// Seed 7 picks kArtistFinds artists from random albums; albums must not be empty, as each pick is
// taken modulo its size.
std::vector<std::string> artistnames(const std::vector<Record>& albums) {
    std::mt19937 rng(7);
    std::vector<std::string> names;
    for (int i = 0; i < kArtistFinds; ++i)
        names.push_back(albums[rng() % albums.size()][albumschema::FLD_ARTIST]);
    return names;
}

void die(const char* what) {
    std::fprintf(stderr, "%s failed: %s (cbt: %s)\n", what, isamerrstr(isamerror),
                 cberrorstr(cberror));
    std::exit(1);
}

// --- our side -------------------------------------------------------------------------

std::vector<const char*> pointers(const Record& r) {
    // Builds the null-terminated C string array for isamadd; the pointers stay valid only while r
    // lives.
    std::vector<const char*> p;
    for (const std::string& s : r)
        p.push_back(s.c_str());
    p.push_back(nullptr);
    return p;
}

// Writes BENCH with all records first and builds the catalogue's indexes afterwards, then closes
// it and ends the engine so that each round opens it afresh.
void makeengine(const std::vector<Record>& albums) {
    isamerase("BENCH");
    IsamDb* db = isamcreate("BENCH", 512, catfieldnames);
    if (!db) die("isamcreate");
    for (const Record& r : albums)
        if (isamadd(db, nullptr, pointers(r).data()) != ISAM_OK) die("isamadd");
    if (catbuildindexes(db) != ISAM_OK) die("catbuildindexes");
    if (isamclose(db) != ISAM_OK) die("isamclose");
    isamexit();
}

// Every album whose key the test accepts, from the cursor on, read as the view reads it.
long walkmatching(IsamFields values, bool scan) {
    // Starting at ISAM_OK makes the first test run on the record the cursor already stands on. A
    // failed test in exact mode ends the walk, since equal keys lie together in index order; in
    // scan mode it skips the record and goes on to the index's end.
    long rows = 0;
    for (int r = ISAM_OK; r == ISAM_OK; r = isamnext(curdb, curindex)) {
        const int k =
            scan ? isamkeyscan(curdb, curindex, values) : isamkeyis(curdb, curindex, values);
        if (k == ISAM_FAILED) die("key test");
        if (k == 0) {
            if (scan) continue;
            break;
        }
        if (catload(curdb, curindex) != ISAM_OK) die("catload");
        ++rows;
    }
    return rows;
}

// One round of our side on the BENCH that makeengine wrote; curdb and curindex are globals and are
// set before each call that reads them.
Work runengine(const std::vector<std::string>& names) {
    Work w;
    curdb = isamopen("BENCH");
    if (!curdb) die("isamopen");

    double start = cpunow();
    curindex = isamindex(curdb, "Artist_Year");
    // The song search starts from the first record of Artist_Year and reads on from there.
    if (!curindex || isamfirst(curdb, curindex) != ISAM_OK) die("isamfirst");
    CatSongList list;
    if (catsongsearch(false, kSong, list) != 1) die("catsongsearch");
    w.songscan = cpunow() - start;
    // Each hit adds two lines to the list, as the SQLite side shows, so half the line count is the
    // number of hits.
    w.songhits = list.count() / 2;

    curindex = isamindex(curdb, "Artist");
    start = cpunow();
    for (const std::string& name : names) {
        const char* values[] = {name.c_str(), nullptr};
        const int r = isamfind(curdb, curindex, values);
        if (r == ISAM_FAILED) die("isamfind");
        // Only ISAM_FOUND leads to a walk; any other result that is not a failure counts no rows
        // for that name.
        if (r == ISAM_FOUND) w.findrows += walkmatching(values, false);
    }
    w.artistfind = cpunow() - start;

    start = cpunow();
    for (const std::string& part : kArtistParts) {
        const char* values[] = {part.c_str(), nullptr};
        // Each text scans the whole Artist index from its first record.
        if (isamfirst(curdb, curindex) != ISAM_OK) die("isamfirst");
        w.scanrows += walkmatching(values, true);
    }
    w.artistscan = cpunow() - start;

    // Closing, ending the engine and clearing the globals leave the next round to open BENCH anew.
    isamclose(curdb);
    isamexit();
    curdb = nullptr;
    curindex = nullptr;
    return w;
}

// --- SQLite ---------------------------------------------------------------------------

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

// The same albums in bench.sqlite, with only the two indexes the searches use, Artist_Year on f1,
// f3 and Artist on f1, both made after the inserts.
void makesqlite(const std::vector<Record>& albums) {
    std::filesystem::remove("bench.sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) std::exit(1);
    sql(db, "PRAGMA synchronous=OFF");
    std::string create = "CREATE TABLE album (";
    for (int f = 0; f < albumschema::FIELD_COUNT; ++f)
        create += (f ? ", " : "") + column(f) + " TEXT COLLATE NOCASE";
    sql(db, create + ")");
    std::string insert = "INSERT INTO album VALUES (";
    for (int f = 0; f < albumschema::FIELD_COUNT; ++f)
        insert += f ? ",?" : "?";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
    sql(db, "BEGIN");
    for (const Record& r : albums) {
        for (int f = 0; f < albumschema::FIELD_COUNT; ++f)
            sqlite3_bind_text(st, f + 1, r[static_cast<size_t>(f)].c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(st);
    }
    sql(db, "COMMIT");
    sqlite3_finalize(st);
    sql(db, "CREATE INDEX Artist_Year ON album (f1, f3)");
    sql(db, "CREATE INDEX Artist ON album (f1)");
    sqlite3_close(db);
}

// Prepares text or exits with SQLite's message; the caller finalizes the statement.
sqlite3_stmt* prepare(sqlite3* db, const std::string& text) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

// Rows of every column read, as our side reads whole albums.
long readrows(sqlite3_stmt* st) {
    // Counts rows with at least one byte in any column, which makes every column be read; the
    // reset lets the statement be bound and run again.
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        long bytes = 0;
        for (int f = 0; f < albumschema::FIELD_COUNT; ++f)
            bytes += sqlite3_column_bytes(st, f);
        rows += bytes > 0;
    }
    sqlite3_reset(st);
    return rows;
}

// One round of SQLite on bench.sqlite, which it opens and only reads.
Work runsqlite(const std::vector<std::string>& names) {
    Work w;
    sqlite3* db = nullptr;
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) std::exit(1);

    // The song search: the albums holding the text in a song title or the comment, in
    // artist-and-year order; the hits of each album then taken from its columns.
    std::string songs = "SELECT f0, f1, f5";
    std::string where;
    // Selects f0, f1, f5, then three columns for each of 48 songs starting at song(k), then f160,
    // with a LIKE on each title; ?1 appears in every LIKE, so one bind serves all.
    for (int k = 1; k <= 48; ++k) {
        const int f = albumschema::song(k);
        songs += ", " + column(f) + ", " + column(f + 1) + ", " + column(f + 2);
        where += (where.empty() ? "" : " OR ") + column(f) + " LIKE ?1";
    }
    songs += ", f160 FROM album INDEXED BY Artist_Year WHERE " + where +
             " OR f160 LIKE ?1 ORDER BY f1, f3";
    sqlite3_stmt* st = prepare(db, songs);
    const std::string pattern = std::string("%") + kSong + "%";
    double start = cpunow();
    sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_STATIC);
    CatSongList list;
    // Result columns are 0 for f0, 1 for f1, 2 for f5, song k (from 0) at 3+3k to 5+3k, and the
    // comment at 3+3*48 = 147. The WHERE only says that some column matched, so each title and the
    // comment are tested again with catsubstr to pick the hits.
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int c) {
            return reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        };
        // Once the list is full no more hits are added, though the remaining rows are still read.
        for (int k = 0; k < 48 && !list.full(); ++k) {
            const char* title = text(3 + 3 * k);
            if (!title || !title[0] || !catsubstr(kSong, title)) continue;
            list.add("    %s - %s:%s (%s)", title, text(4 + 3 * k), text(5 + 3 * k), text(1));
            list.add("      [From the %s \"%s\"]", text(2), text(0));
        }
        const char* comment = text(3 + 3 * 48);
        if (comment && comment[0] && !list.full() && catsubstr(kSong, comment)) {
            list.add("    %s", comment);
            list.add("      [Comment from the %s \"%s\"]", text(2), text(0));
        }
    }
    w.songscan = cpunow() - start;
    w.songhits = list.count() / 2;
    sqlite3_finalize(st);

    // The column is NOCASE, so = finds the artist in any capitals.
    st = prepare(db, "SELECT * FROM album INDEXED BY Artist WHERE f1 = ? ORDER BY f1");
    start = cpunow();
    for (const std::string& name : names) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_STATIC);
        w.findrows += readrows(st);
    }
    w.artistfind = cpunow() - start;
    sqlite3_finalize(st);

    st = prepare(db, "SELECT * FROM album INDEXED BY Artist WHERE f1 LIKE ? ORDER BY f1");
    start = cpunow();
    for (const std::string& part : kArtistParts) {
        const std::string like = "%" + part + "%";
        // SQLITE_TRANSIENT makes SQLite keep its own copy, since like is destroyed at the end of
        // each pass while the binding stays on the statement.
        sqlite3_bind_text(st, 1, like.c_str(), -1, SQLITE_TRANSIENT);
        w.scanrows += readrows(st);
    }
    w.artistscan = cpunow() - start;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return w;
}

// Prints the times and the ratio ours over SQLite (0 when SQLite's time is 0), then the found
// counts of both sides, so that any disagreement shows.
void report(int count, const Work& ours, const Work& lite) {
    std::printf("\n%d albums\n%-34s %10s %10s %8s\n", count, "work (cpu s)", "engine", "sqlite",
                "ratio");
    auto line = [](const char* what, double a, double b) {
        std::printf("%-34s %10.3f %10.3f %8.2f\n", what, a, b, b > 0 ? a / b : 0.0);
    };
    line("song scan, every album", ours.songscan, lite.songscan);
    line("record find by artist", ours.artistfind, lite.artistfind);
    line("record scan by artist", ours.artistscan, lite.artistscan);
    std::printf("found: %ld / %ld song hits, %ld / %ld find rows, %ld / %ld scan rows\n",
                ours.songhits, lite.songhits, ours.findrows, lite.findrows, ours.scanrows,
                lite.scanrows);
}

} // namespace

// Each argument is an album count, run in order; for each count both databases are built and
// written out by one sync, the rounds alternate SQLite then ours, and both files are removed at
// the end.
int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {20000, 100000};
    for (int count : counts) {
        const std::vector<Record> albums = makealbums(count);
        const std::vector<std::string> names = artistnames(albums);
        makeengine(albums);
        makesqlite(albums);
        ::sync();
        Work ours, lite;
        for (int run = 0; run < kRuns; ++run) {
            keepbest(lite, runsqlite(names), run == 0);
            keepbest(ours, runengine(names), run == 0);
        }
        report(count, ours, lite);
        isamerase("BENCH");
        std::filesystem::remove("bench.sqlite");
    }
    return 0;
}
