// Power cuts at any write or sync: random runs of adds, edits that grow and shrink albums,
// deletes, Rebuild, Compress and Append on a database of a few hundred albums, over a disk
// that remembers what was not yet synced. At sampled moments the disk's state after a cut is
// taken (each unsynced write kept, dropped or torn at 512-byte sectors); each is then opened
// as the program would, rebuilt where the index is not sound, and must hold every album whose
// command had reported done, with its fields, and no album that had been deleted.
//
// OPAL_CRASH_CUTS sets how many cuts are checked (5000 by default, fewer in the sanitizer
// run; more for a long run by hand).
// OPAL_CRASH_SEED starts from another seed.
#include "dbmfixture.h"
#include "engine/isam/isamcheck.h"
#include "maintenance/dbmint.h"
#include "platform/crashdisk.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>

namespace {

namespace fs = std::filesystem;
using dbmtest::Album;

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writefile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

enum class Kind { Add, Grow, Shrink, Delete, Rebuild, Compress, Append };
const char* const kindnames[] = {"add",     "grow",     "shrink", "delete",
                                 "rebuild", "compress", "append"};

// One command of a run: the album it changes (none for whole-database
// commands), and the album as it was and as it becomes.
struct Command {
    Kind kind;
    std::string title;
    std::optional<Album> before, after;
};

using Albums = std::multimap<std::string, Album>; // by title

// The state of the disk after a cut just before one write or sync.
struct Cut {
    uint64_t event;
    size_t done; // commands that had reported done
    std::map<std::string, std::string> files;
};

class CrashCuts : public dbmtest::Maintenance {
  protected:
    void fillrecord(const Album& a) {
        for (int f = 0; f < catfieldcount; ++f)
            std::snprintf(catfields[f], static_cast<size_t>(catsizes[static_cast<size_t>(f)]), "%s",
                          a[static_cast<size_t>(f)].c_str());
    }
    Album record() {
        Album a;
        for (int f = 0; f < catfieldcount; ++f)
            a.emplace_back(catfields[f]);
        return a;
    }
    // Puts curindex on the album of that title.
    void findtitle(const std::string& title) {
        curindex = isamindex(curdb, "Title");
        ASSERT_NE(curindex, nullptr);
        std::vector<const char*> key(1, title.c_str());
        key.push_back(nullptr);
        ASSERT_EQ(isamfind(curdb, curindex, key.data()), ISAM_FOUND) << title;
    }

    // Runs one command as the program does; what it changes goes into the model.
    void run(Command& c, Albums& model, std::mt19937_64& random, int serial) {
        switch (c.kind) {
        case Kind::Add: {
            Album a = dbmtest::numberedalbums(1, 10000 + serial)[0];
            c.title = a[FLD_TITLE];
            c.after = a;
            fillrecord(a);
            curindex = isamindex(curdb, "Artist");
            ASSERT_TRUE(catadd());
            model.emplace(c.title, a);
            break;
        }
        case Kind::Grow:
        case Kind::Shrink:
        case Kind::Delete: {
            auto it = model.begin();
            std::advance(it, static_cast<long>(random() % model.size()));
            c.title = it->first;
            c.before = it->second;
            findtitle(c.title);
            ASSERT_EQ(catload(curdb, curindex), ISAM_OK);
            if (c.kind == Kind::Delete) {
                ASSERT_EQ(isamdelete(curdb, curindex), ISAM_OK);
                ASSERT_EQ(isamsync(curdb), ISAM_OK);
                model.erase(it);
                break;
            }
            Album a = *c.before;
            if (c.kind == Kind::Grow) {
                a[FLD_COMMENTS] = std::string(50 + random() % 12, 'g');
                for (int s = 2; s < 8; ++s)
                    a[static_cast<size_t>(FLD_SONG1 + 3 * s)] = "Grown song " + std::to_string(s);
            } else {
                a[FLD_COMMENTS].clear();
                a[FLD_LABEL].clear();
                for (int s = 0; s < catsongcount; ++s)
                    a[static_cast<size_t>(FLD_SONG1 + 3 * s)].clear();
            }
            c.after = a;
            fillrecord(a);
            ASSERT_EQ(isamreserve(curdb, catfields), ISAM_OK);
            ASSERT_EQ(isamrewrite(curdb, curindex, catfields), ISAM_OK);
            ASSERT_EQ(isamsync(curdb), ISAM_OK);
            it->second = a;
            break;
        }
        case Kind::Rebuild:
            type("y");
            dbmrebuild();
            break;
        case Kind::Compress:
            type("y");
            dbmcompress();
            ASSERT_NE(curdb, nullptr);
            break;
        case Kind::Append:
            ASSERT_EQ(isamclose(curdb), ISAM_OK);
            dbmforgetcurrent();
            ASSERT_TRUE(dbmtransfer(pcname("SRC").c_str(), rock.c_str(), DBM_APPEND));
            dbmreopen();
            ASSERT_NE(curdb, nullptr);
            for (const Album& a : source)
                model.emplace(a[FLD_TITLE], a);
            break;
        }
    }

    // The database after the cut, opened as the program opens it and rebuilt when
    // the program would ask for a Rebuild; its albums by title.
    Albums reopen(const Cut& cut, bool& rebuilt) {
        for (const auto& entry : fs::directory_iterator(dir))
            fs::remove(entry.path());
        writefile("SRC.TRX", srcfiles[0]);
        writefile("SRC.IDX", srcfiles[1]);
        for (const auto& [path, bytes] : cut.files)
            writefile(path, bytes);
        // The checks' own syncs need not reach the real disk.
        platform::CrashDisk quiet;
        std::string unfinished;
        curdb = dbmopendb(rock.c_str(), &unfinished);
        EXPECT_NE(curdb, nullptr) << isamerrstr(isamerror) << " " << unfinished;
        if (!curdb) return {};
        rebuilt = false;
        if (isamindex(curdb, "Title") == nullptr || !isamcheck(curdb, false).empty()) {
            rebuilt = true;
            EXPECT_EQ(isamnewindexfile(curdb, 512, 1), ISAM_OK);
            EXPECT_EQ(catbuildindexes(curdb), ISAM_OK) << isamerrstr(isamerror);
        }
        EXPECT_EQ(isamcheck(curdb, false), "") << "after a rebuild";
        Albums found;
        for (const Album& a : dbmtest::albumsof(curdb, "Physical Index"))
            found.emplace(a[FLD_TITLE], a);
        isamclose(curdb);
        curdb = nullptr;
        return found;
    }

    // Every album reported stored is there once with its fields; the one the
    // interrupted command was changing is there as it was or as it became;
    // nothing else is.
    void expectsame(const Albums& model, const std::optional<Command>& open, const Albums& found) {
        const bool whole = open && open->kind >= Kind::Rebuild;
        for (auto it = model.begin(); it != model.end(); it = model.upper_bound(it->first)) {
            const std::string& title = it->first;
            const auto want = model.equal_range(title);
            const auto have = found.equal_range(title);
            const auto wanted = std::distance(want.first, want.second);
            const auto had = std::distance(have.first, have.second);
            if (open && !whole && title == open->title) continue;
            EXPECT_EQ(had, wanted) << title;
            if (had == 1 && wanted == 1) {
                EXPECT_EQ(have.first->second, want.first->second) << title;
            }
        }
        for (const auto& [title, album] : found) {
            if (model.count(title)) {
                if (open && !whole && title == open->title) {
                    const bool known = (open->before && album == *open->before) ||
                                       (open->after && album == *open->after);
                    EXPECT_TRUE(known) << title << " is neither as it was nor as it became";
                }
                continue;
            }
            if (open && open->kind == Kind::Add && title == open->title) {
                EXPECT_EQ(album, *open->after) << title;
            } else if (open && open->kind == Kind::Append) {
                EXPECT_EQ(title.rfind("Album 0900", 0), 0u) << title;
            } else {
                ADD_FAILURE() << "album " << title << " was not stored or was deleted";
            }
        }
        if (open && !whole) {
            const auto had = found.count(open->title);
            EXPECT_LE(had, open->kind == Kind::Grow ? 2u : 1u) << open->title;
            if (open->kind == Kind::Grow || open->kind == Kind::Shrink) {
                EXPECT_GE(had, 1u) << open->title;
            }
        }
    }

    std::string rock;
    std::vector<Album> source;
    std::string srcfiles[2];
};

TEST_F(CrashCuts, EveryCutKeepsWhatWasReportedAfterARebuildAtMost) {
    const char* asked = std::getenv("OPAL_CRASH_CUTS");
    const long cuts = asked ? std::atol(asked) : 5000;
    rock = pcname("ROCK");
    const std::vector<Album> albums = dbmtest::numberedalbums(240);
    source = dbmtest::numberedalbums(4, 9000);
    dbmtest::makedatabase("ROCK", albums);
    dbmtest::makedatabase("SRC", source);
    const std::string base[2] = {readfile("ROCK.TRX"), readfile("ROCK.IDX")};
    srcfiles[0] = readfile("SRC.TRX");
    srcfiles[1] = readfile("SRC.IDX");

    long checked = 0, rebuilds = 0;
    const char* first = std::getenv("OPAL_CRASH_SEED");
    for (uint64_t seed = first ? std::strtoull(first, nullptr, 10) : 1; checked < cuts; ++seed) {
        std::mt19937_64 random(seed);
        for (const auto& entry : fs::directory_iterator(dir))
            fs::remove(entry.path());
        writefile("ROCK.TRX", base[0]);
        writefile("ROCK.IDX", base[1]);
        writefile("SRC.TRX", srcfiles[0]);
        writefile("SRC.IDX", srcfiles[1]);

        Albums model;
        for (const Album& a : albums)
            model.emplace(a[FLD_TITLE], a);
        std::vector<Albums> states{model};
        std::vector<Command> commands;
        std::vector<Cut> taken;
        {
            platform::CrashDisk disk;
            // Cuts a few writes apart; further apart inside the whole-database
            // commands, which write thousands of times between syncs.
            uint64_t gap = 1;
            disk.beforeevent([&](uint64_t event) {
                if (--gap > 0) return;
                const bool whole = !commands.empty() && commands.back().kind >= Kind::Rebuild;
                gap = 1 + random() % (whole ? 600 : 10);
                taken.push_back({event, states.size() - 1, disk.afterpowercut(random())});
            });
            opencurrent(rock);
            bool appended = false;
            for (int i = 0; i < 10; ++i) {
                const uint64_t pick = random() % 100;
                Kind kind = pick < 30   ? Kind::Add
                            : pick < 45 ? Kind::Grow
                            : pick < 60 ? Kind::Shrink
                            : pick < 80 ? Kind::Delete
                            : pick < 88 ? Kind::Rebuild
                            : pick < 95 ? Kind::Compress
                                        : Kind::Append;
                if (kind == Kind::Append && appended) kind = Kind::Add;
                appended = appended || kind == Kind::Append;
                commands.push_back({kind, {}, {}, {}});
                run(commands.back(), model, random, static_cast<int>(seed * 100 + i));
                if (HasFatalFailure()) return;
                states.push_back(model);
            }
            ASSERT_EQ(isamclose(curdb), ISAM_OK);
            curdb = nullptr;
        }
        for (const Cut& cut : taken) {
            if (checked >= cuts) break;
            ++checked;
            const std::optional<Command> open = cut.done < commands.size()
                                                    ? std::optional<Command>(commands[cut.done])
                                                    : std::nullopt;
            SCOPED_TRACE(
                "seed " + std::to_string(seed) + ", cut before event " + std::to_string(cut.event) +
                " in " +
                (open ? kindnames[static_cast<int>(open->kind)] + (" " + open->title) : "nothing"));
            std::string before;
            for (size_t k = 0; k < cut.done; ++k)
                before += std::string(kindnames[static_cast<int>(commands[k].kind)]) + " " +
                          commands[k].title + ", ";
            SCOPED_TRACE("after " + before);
            bool rebuilt = false;
            const Albums found = reopen(cut, rebuilt);
            rebuilds += rebuilt;
            expectsame(states[cut.done], open, found);
            if (HasFailure()) return;
        }
    }
    std::printf("%ld cuts checked, %ld needed a rebuild\n", checked, rebuilds);
}

} // namespace
