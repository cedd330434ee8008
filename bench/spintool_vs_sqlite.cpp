// spintool's export and import against SQLite's CSV export and import of the same albums:
// our export of a database in artist order to CSV against a SELECT ordered the same way
// written out as CSV, and our import of that CSV into a new database (thirteen indexes
// built) against a prepared INSERT of the parsed rows in one transaction (and, to compare
// like with like, the same with SQLite making the thirteen indexes too). Both sides use
// the same CSV reader and writer. Processor time, best of a few rounds in which the sides
// take turns. Usage: bench_spintool [albums [keep]] (default 100000).
#include "catalogue/record/album.h"
#include "spintool/csv.h"
#include "spintool/spintool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 3;
constexpr int columns = FLD_DATEMODIFIED + 1;

double cpu() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

void put(int field, const std::string& text) {
    std::memcpy(catfields[field], text.data(), text.size());
    catfields[field][text.size()] = '\0';
}

std::string text(std::mt19937& rng, int most) {
    static const char pool[] = "abcdefghij KLMNOP\x82\x94\x81";
    std::string s(size_t(1 + rng() % unsigned(most)), 'a');
    for (char& c : s)
        c = pool[rng() % (sizeof pool - 1)];
    return s;
}

// BENCH: albums of 8 to 16 songs, texts of mixed lengths, a comment on one in three.
void makealbums(int count) {
    IsamDb* db = isamcreate("BENCH", 512, catfieldnames);
    if (!db) die("isamcreate");
    IsamIndex* physical = isamindex(db, "Physical Index");
    std::mt19937 rng(7);
    for (int a = 0; a < count; ++a) {
        catclear();
        put(FLD_TITLE, text(rng, 27));
        put(FLD_ARTIST, text(rng, 27));
        put(FLD_CATEGORY, text(rng, 12));
        put(FLD_YEAR, std::to_string(10 + rng() % 90));
        put(FLD_LABEL, text(rng, 25));
        put(FLD_FORMAT, text(rng, 8));
        if (a % 3 == 0) put(FLD_COMMENTS, text(rng, 62));
        const int songs = 8 + int(rng() % 9);
        for (int k = 1; k <= songs; ++k) {
            put(catsongfield(k), text(rng, 28));
            put(catminutesfield(k), std::to_string(rng() % 10));
            put(catsecondsfield(k), std::to_string(10 + rng() % 50));
        }
        cattotals();
        if (isamadd(db, physical, catfields) != ISAM_OK) die("isamadd");
    }
    if (catbuildindexes(db) != ISAM_OK || isamclose(db) != ISAM_OK) die("indexes");
}

int tool(std::vector<std::string> args) {
    std::vector<char*> argv;
    static char name[] = "spintool";
    argv.push_back(name);
    for (std::string& a : args)
        argv.push_back(a.data());
    return toolmain(int(argv.size()), argv.data());
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        std::exit(1);
    }
}

std::string quoted(const char* name) {
    return std::string("\"") + name + "\"";
}

// The parsed rows of the CSV file inserted into a new table, in one transaction; with
// indexed set, the thirteen album indexes are made after them as well.
void sqliteimport(const char* csv, bool indexed) {
    std::filesystem::remove("bench.sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) die("sqlite3_open");
    std::string create = "CREATE TABLE albums(";
    std::string insert = "INSERT INTO albums VALUES(";
    for (int f = 0; f < columns; ++f) {
        create += (f ? "," : "") + quoted(catfieldnames[f]) + " TEXT";
        insert += f ? ",?" : "?";
    }
    exec(db, (create + ")").c_str());
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr) != SQLITE_OK)
        die("prepare");
    std::FILE* in = std::fopen(csv, "rb");
    CsvReader reader(in);
    std::vector<std::string> row;
    reader.next(row); // the header
    while (reader.next(row)) {
        for (int f = 0; f < columns && f < int(row.size()); ++f)
            sqlite3_bind_text(st, f + 1, row[size_t(f)].data(), int(row[size_t(f)].size()),
                              SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) die("insert");
        sqlite3_reset(st);
    }
    std::fclose(in);
    sqlite3_finalize(st);
    for (int i = 0; indexed && i < catindexcount; ++i) {
        std::string sql = std::string("CREATE INDEX \"") + catindexes[i].name + "\" ON albums(";
        for (int k = 0; catindexes[i].keys[k]; ++k)
            sql += (k ? "," : "") + quoted(catindexes[i].keys[k]);
        exec(db, (sql + ")").c_str());
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The table in artist and year order written out as CSV with its header.
void sqliteexport(const char* csv) {
    sqlite3* db = nullptr;
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) die("sqlite3_open");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM albums ORDER BY Artist, Year", -1, &st, nullptr) !=
        SQLITE_OK)
        die("prepare");
    std::FILE* out = std::fopen(csv, "wb");
    std::string chunk;
    for (int f = 0; f < columns; ++f)
        toolcsvfield(chunk, catfieldnames[f], f == 0);
    toolcsvend(chunk);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int f = 0; f < columns; ++f) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, f));
            toolcsvfield(chunk, std::string_view(t ? t : "", size_t(sqlite3_column_bytes(st, f))),
                         f == 0);
        }
        toolcsvend(chunk);
        if (chunk.size() >= (size_t(1) << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), out);
            chunk.clear();
        }
    }
    std::fwrite(chunk.data(), 1, chunk.size(), out);
    std::fclose(out);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

double timed(void (*work)()) {
    const double start = cpu();
    work();
    return cpu() - start;
}

} // namespace

int main(int argc, char** argv) {
    const int albums = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string dir = "/tmp/bench_spintool";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    if (isaminit(1024, 512) != ISAM_OK) die("isaminit");
    makealbums(albums);
    if (tool({"export", "-o", "albums.csv", "BENCH"}) != 0) die("first export");
    double best[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
    for (int run = 0; run < kRuns; ++run) {
        best[0] = std::min(best[0], timed([] {
                               if (tool({"export", "-o", "ours.csv", "BENCH"}) != 0) die("export");
                           }));
        best[1] = std::min(best[1], timed([] {
                               std::filesystem::remove("COPY.TRX");
                               std::filesystem::remove("COPY.IDX");
                               if (tool({"import", "COPY", "albums.csv"}) != 0) die("import");
                           }));
        best[4] = std::min(best[4], timed([] { sqliteimport("albums.csv", true); }));
        best[2] = std::min(best[2], timed([] { sqliteimport("albums.csv", false); }));
        best[3] = std::min(best[3], timed([] { sqliteexport("theirs.csv"); }));
    }
    std::printf("%d albums, CSV of %.1f MB, processor seconds, best of %d\n", albums,
                double(std::filesystem::file_size("albums.csv")) / 1e6, kRuns);
    std::printf("export: ours %.3f  SQLite %.3f  ratio %.2f\n", best[0], best[3],
                best[0] / best[3]);
    std::printf("import: ours %.3f  SQLite %.3f  ratio %.2f\n", best[1], best[2],
                best[1] / best[2]);
    std::printf("import, SQLite making the thirteen indexes too: %.3f  ratio %.2f\n", best[4],
                best[1] / best[4]);
    // "keep" leaves the files, to profile one side on them.
    std::filesystem::current_path("/");
    if (argc < 3 || std::strcmp(argv[2], "keep") != 0) std::filesystem::remove_all(dir);
    return 0;
}
