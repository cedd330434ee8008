// The same work on our B+tree and on SQLite, side by side: 100,000 inserts of 30-60 byte keys
// in random order, 100,000 exact finds, one full in-order scan and 100,000 deletes. Run once
// with the default pool of 5 buffers of 512 bytes and once with the pool grown to 4096
// buffers. The sides take turns five times and each keeps its best time for each work.
// Prints each time and the ratio ours/SQLite; never fails a build.
#include "engine/cbt/cbt.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCount = 100000;

struct Times {
    double insert = 0, find = 0, scan = 0, remove = 0;
    // Keeps the best of two runs, work by work: a shared machine only ever adds time.
    void best(const Times& o) {
        insert = std::min(insert, o.insert);
        find = std::min(find, o.find);
        scan = std::min(scan, o.scan);
        remove = std::min(remove, o.remove);
    }
};

// Each side runs this many times and is judged by its best time for each work.
constexpr int kRuns = 5;

// Processor time of this process (user and system), so that other work on a shared machine
// does not blur the comparison.
struct Clock {
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
};
double since(double t0) {
    return Clock::now() - t0;
}

std::vector<std::string> makeKeys(std::mt19937& rng) {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
    std::vector<std::string> keys(kCount);
    for (auto& k : keys) {
        const int len = 30 + int(rng() % 31);
        k.resize(size_t(len));
        for (char& c : k)
            c = chars[rng() % (sizeof chars - 1)];
    }
    return keys;
}

bool runOurs(const std::string& file, int buffers, const std::vector<std::string>& keys,
             const std::vector<int>& findOrder, const std::vector<int>& deleteOrder, Times& t) {
    if (cbinit(5, 512) != CB_OK) return false;
    if (buffers > 5 && cbaddbufs(buffers - 5) != buffers - 5) return false;
    TreeHandle* h = cbcreate(file.c_str(), nullptr, 512);
    if (!h) return false;
    double t0 = Clock::now();
    for (int i = 0; i < kCount; ++i)
        if (cbinsert(h, keys[size_t(i)].data(), int(keys[size_t(i)].size()), i, 1) != CB_OK)
            return false;
    t.insert = since(t0);
    t0 = Clock::now();
    int32_t item = 0;
    for (int i : findOrder)
        if (cbfind(h, keys[size_t(i)].data(), int(keys[size_t(i)].size()), &item) != CB_FOUND)
            return false;
    t.find = since(t0);
    t0 = Clock::now();
    long seen = 0;
    for (int r = cbhead(h, &item); r == CB_OK; r = cbnext(h, &item))
        ++seen;
    t.scan = since(t0);
    if (seen != kCount) return false;
    t0 = Clock::now();
    for (int i : deleteOrder)
        if (cbdelete(h, keys[size_t(i)].data(), int(keys[size_t(i)].size()), i) != CB_OK)
            return false;
    if (cbclose(h) != CB_OK) return false;
    t.remove = since(t0);
    return cbexit() == CB_OK;
}

bool runSqlite(const std::string& file, const std::vector<std::string>& keys,
               const std::vector<int>& findOrder, const std::vector<int>& deleteOrder, Times& t) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE t(k TEXT COLLATE NOCASE, item INTEGER, PRIMARY KEY(k, item)) "
                 "WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *ins, *find, *scan, *del;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &ins, nullptr);
    sqlite3_prepare_v2(db, "SELECT item FROM t WHERE k = ? ORDER BY k, item LIMIT 1", -1, &find,
                       nullptr);
    sqlite3_prepare_v2(db, "SELECT k, item FROM t ORDER BY k, item", -1, &scan, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM t WHERE k = ? AND item = ?", -1, &del, nullptr);
    bool ok = true;
    double t0 = Clock::now();
    for (int i = 0; i < kCount && ok; ++i) {
        sqlite3_bind_text(ins, 1, keys[size_t(i)].data(), int(keys[size_t(i)].size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(ins, 2, i);
        ok = sqlite3_step(ins) == SQLITE_DONE;
        sqlite3_reset(ins);
    }
    t.insert = since(t0);
    t0 = Clock::now();
    for (int i : findOrder) {
        sqlite3_bind_text(find, 1, keys[size_t(i)].data(), int(keys[size_t(i)].size()),
                          SQLITE_STATIC);
        ok = ok && sqlite3_step(find) == SQLITE_ROW;
        sqlite3_reset(find);
    }
    t.find = since(t0);
    t0 = Clock::now();
    long seen = 0;
    while (sqlite3_step(scan) == SQLITE_ROW)
        ++seen;
    t.scan = since(t0);
    ok = ok && seen == kCount;
    t0 = Clock::now();
    for (int i : deleteOrder) {
        sqlite3_bind_text(del, 1, keys[size_t(i)].data(), int(keys[size_t(i)].size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(del, 2, i);
        ok = ok && sqlite3_step(del) == SQLITE_DONE;
        sqlite3_reset(del);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    t.remove = since(t0);
    for (sqlite3_stmt* s : {ins, find, scan, del})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

void report(const char* title, const Times& ours, const Times& lite) {
    std::printf("%s\n", title);
    std::printf("  %-8s %12s %12s %8s\n", "work", "ours (cpu s)", "SQLite (cpu s)", "ratio");
    const struct {
        const char* name;
        double a, b;
    } rows[] = {{"insert", ours.insert, lite.insert},
                {"find", ours.find, lite.find},
                {"scan", ours.scan, lite.scan},
                {"delete", ours.remove, lite.remove}};
    for (const auto& r : rows)
        std::printf("  %-8s %12.4f %12.4f %8.2f\n", r.name, r.a, r.b, r.b > 0 ? r.a / r.b : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    // An optional pool size runs only that configuration of the tree, without SQLite (for
    // profiling our side alone).
    const int only = argc > 1 ? std::atoi(argv[1]) : 0;
    std::mt19937 rng(20261212);
    const std::vector<std::string> keys = makeKeys(rng);
    std::vector<int> findOrder(kCount), deleteOrder(kCount);
    for (int i = 0; i < kCount; ++i)
        findOrder[size_t(i)] = deleteOrder[size_t(i)] = i;
    std::shuffle(findOrder.begin(), findOrder.end(), rng);
    std::shuffle(deleteOrder.begin(), deleteOrder.end(), rng);

    const auto dir = std::filesystem::temp_directory_path() / "opal-bench-cbt";
    std::filesystem::create_directories(dir);
    const std::string ours = (dir / "bench.idx").string();
    const std::string lite = (dir / "bench.sqlite").string();

    // The sides take turns, round by round, so that both meet the same spells of a busy
    // machine; each keeps its best time for each work. Every run starts with the disk
    // written up (untimed), so that none pays for writing back what the one before it left.
    const int pools[] = {5, 4096};
    Times sqliteTimes;
    Times ourTimes[2];
    for (int run = 0; run < kRuns; ++run) {
        if (!only) {
            ::sync();
            Times t;
            std::filesystem::remove(lite);
            if (!runSqlite(lite, keys, findOrder, deleteOrder, t)) {
                std::fprintf(stderr, "SQLite run failed\n");
                return 1;
            }
            if (run == 0)
                sqliteTimes = t;
            else
                sqliteTimes.best(t);
        }
        for (int p = 0; p < 2; ++p) {
            if (only && only != pools[p]) continue;
            ::sync();
            Times r;
            if (!runOurs(ours, pools[p], keys, findOrder, deleteOrder, r)) {
                std::fprintf(stderr, "tree run with %d buffers failed: %s (%s, %s)\n", pools[p],
                             cberrorstr(cberror), cbfunctionstr(cbfunction),
                             cbcontextstr(cbcontext));
                return 1;
            }
            if (run == 0)
                ourTimes[p] = r;
            else
                ourTimes[p].best(r);
        }
    }
    for (int p = 0; p < 2; ++p) {
        if (only && only != pools[p]) continue;
        char title[80];
        std::snprintf(title, sizeof title, "pool of %d buffers of 512 bytes", pools[p]);
        report(title, ourTimes[p], sqliteTimes);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
