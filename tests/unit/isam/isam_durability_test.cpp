// What survives on the disk: the order in which a sync forces the two files, a database
// that stops writing after a failed write, and the lock that keeps a second program out.
#include "engine/cbt/cbt.h"
#include "platform/crashdisk.h"
#include "platform/fileio.h"
#include "tests/unit/isam/isamfixture.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

using namespace isamtest;

namespace {

const char* const fieldnames[] = {"Title", "Artist", nullptr};

ino_t inodeof(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
ino_t inodeof(int handle) {
    struct stat st {};
    return ::fstat(handle, &st) == 0 ? st.st_ino : 0;
}

std::vector<ino_t> synced;
int notesync(int handle) {
    synced.push_back(inodeof(handle));
    return 0;
}

int writesleft = 0;
long failafter(int, int64_t, size_t) {
    return writesleft-- > 0 ? platform::fileWriteGoesThrough : -1;
}

class IsamDurability : public IsamTest {
  protected:
    void SetUp() override {
        db = isamcreate("DISK", 512, fieldnames);
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
        ASSERT_EQ(isamaddindex(db, "Artist", Fields{"Artist", "Title"}), ISAM_OK);
        ASSERT_EQ(isamsync(db), ISAM_OK);
    }
    void TearDown() override {
        platform::setfilewritehook(nullptr);
        platform::setfilesynchook(nullptr);
        IsamTest::TearDown();
    }
    void add(const std::string& title) {
        ASSERT_EQ(isamadd(db, nullptr, Fields{title, "artist of " + title}), ISAM_OK) << title;
    }
    // Titles in "Title" order, or the failure.
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        IsamIndex* ix = isamindex(db, "Title");
        if (!ix) return {"no Title index"};
        for (int r = isamfirst(db, ix); r == ISAM_OK; r = isamnext(db, ix))
            out.push_back(readrecord(db, ix, 2).at(0));
        return out;
    }
    std::string files() { return readbytes(path("DISK.TRX")) + readbytes(path("DISK.IDX")); }

    IsamDb* db = nullptr;
};

TEST_F(IsamDurability, SyncForcesTheDataFileBeforeTheIndexFile) {
    add("one");
    synced.clear();
    platform::setfilesynchook(notesync);
    ASSERT_EQ(isamsync(db), ISAM_OK);
    EXPECT_EQ(synced, (std::vector<ino_t>{inodeof(path("DISK.TRX")), inodeof(path("DISK.IDX"))}));
    // Nothing written since: nothing to force.
    synced.clear();
    ASSERT_EQ(isamsync(db), ISAM_OK);
    EXPECT_EQ(synced, std::vector<ino_t>{inodeof(path("DISK.IDX"))});
    // A delete, and a close after a change, force the data file first too.
    IsamIndex* ix = isamindex(db, "Title");
    ASSERT_EQ(isamfirst(db, ix), ISAM_OK);
    ASSERT_EQ(isamdelete(db, ix), ISAM_OK);
    synced.clear();
    ASSERT_EQ(isamclose(db), ISAM_OK);
    db = nullptr;
    EXPECT_EQ(synced, (std::vector<ino_t>{inodeof(path("DISK.TRX")), inodeof(path("DISK.IDX"))}));
}

TEST_F(IsamDurability, FailedSyncStopsWritingAndIsReported) {
    add("one");
    platform::setfilesynchook([](int) { return EIO; });
    EXPECT_EQ(isamsync(db), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_IOERROR);
    platform::setfilesynchook(nullptr);
    const std::string before = files();
    EXPECT_EQ(isamadd(db, nullptr, Fields{"two", ""}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_IOERROR);
    EXPECT_EQ(files(), before);
}

// A write that fails anywhere in an add, a rewrite or a delete: the change is reported,
// nothing more reaches either file until the database is opened again, closing succeeds,
// and after opening again (and a rebuild at most) every record synced before is there.
TEST_F(IsamDurability, FailedWriteAnywhereInAChangeKeepsTheLastSync) {
    enum class Change { Add, Grow, Shrink, Delete };
    for (Change change : {Change::Add, Change::Grow, Change::Shrink, Change::Delete}) {
        for (int at = 0;; ++at) {
            ASSERT_EQ(isamclose(db), ISAM_OK);
            isamerase("DISK");
            SetUp();
            for (const char* t : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"})
                add(t);
            ASSERT_EQ(isamsync(db), ISAM_OK);
            IsamIndex* ix = isamindex(db, "Title");
            ASSERT_EQ(isamfind(db, ix, Fields{"delta"}), ISAM_FOUND);
            writesleft = at;
            platform::setfilewritehook(failafter);
            int r = 0;
            switch (change) {
            case Change::Add:
                r = isamadd(db, ix, Fields{"eta", "new"});
                break;
            case Change::Grow:
                r = isamrewrite(db, ix, Fields{"delta", std::string(300, 'g')});
                break;
            case Change::Shrink:
                r = isamrewrite(db, ix, Fields{"delta", ""});
                break;
            case Change::Delete:
                r = isamdelete(db, ix);
                break;
            }
            if (r == ISAM_OK) r = isamsync(db);
            platform::setfilewritehook(nullptr);
            if (r == ISAM_OK) {
                EXPECT_GT(at, 0);
                break; // every write went through
            }
            SCOPED_TRACE("change " + std::to_string(static_cast<int>(change)) + ", failed write " +
                         std::to_string(at + 1));
            const std::string after = files();
            EXPECT_EQ(isamadd(db, nullptr, Fields{"theta", ""}), ISAM_FAILED);
            EXPECT_EQ(isamerror, ISAME_IOERROR);
            // Reading may fail too (the index's unwritten blocks were given up); a delete is
            // refused either way.
            isamfirst(db, ix);
            EXPECT_EQ(isamdelete(db, ix), ISAM_FAILED);
            EXPECT_EQ(isamclose(db), ISAM_OK);
            EXPECT_EQ(files(), after) << "written after the failure";
            db = isamopen("DISK");
            ASSERT_NE(db, nullptr);
            if (!isamcheck(db).empty() || isamindex(db, "Title") == nullptr) {
                ASSERT_EQ(isamnewindexfile(db, 512, 1), ISAM_OK);
                ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
                ASSERT_EQ(isamaddindex(db, "Artist", Fields{"Artist", "Title"}), ISAM_OK);
                EXPECT_EQ(isamcheck(db, false), "");
            }
            std::vector<std::string> have = titles();
            for (const char* t : {"alpha", "beta", "gamma", "epsilon", "zeta"})
                EXPECT_NE(std::find(have.begin(), have.end(), t), have.end()) << t;
            // The record being changed is there as it was or as it became; a record moved to
            // a larger slot may be there in both places when the old one was not yet freed.
            const auto deltas = std::count(have.begin(), have.end(), "delta");
            EXPECT_GE(deltas, change == Change::Delete ? 0 : 1);
            EXPECT_LE(deltas, change == Change::Grow ? 2 : 1);
            EXPECT_LE(std::count(have.begin(), have.end(), "eta"), 1);
        }
    }
}

TEST_F(IsamDurability, AnotherProgramsLockKeepsTheDatabaseUntouched) {
    add("one");
    ASSERT_EQ(isamclose(db), ISAM_OK);
    db = nullptr;
    const std::string before = files();
    // Another program holding the data file, as it does while it has the database open.
    int other = platform::fileopen(path("DISK.TRX").c_str(), platform::FileMode::ReadOnly);
    ASSERT_GE(other, 0);
    ASSERT_EQ(platform::filelock(other, platform::FileLock::Exclusive), 0);
    EXPECT_EQ(isamopen("DISK"), nullptr);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    EXPECT_STREQ(isamerrstr(isamerror), "Database in use; cannot perform operation");
    EXPECT_EQ(isamopenas("DISK", ISAM_SHARED), nullptr);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    EXPECT_EQ(isamerase("DISK"), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    EXPECT_EQ(isamcreate("DISK", 512, fieldnames), nullptr);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    EXPECT_EQ(files(), before);
    platform::fileclose(other);

    // Readers share the database; a writer is kept out while one reads.
    other = platform::fileopen(path("DISK.TRX").c_str(), platform::FileMode::ReadOnly);
    ASSERT_EQ(platform::filelock(other, platform::FileLock::Shared), 0);
    EXPECT_EQ(isamopen("DISK"), nullptr);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    db = isamopenas("DISK", ISAM_SHARED);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(titles(), std::vector<std::string>{"one"});
    platform::fileclose(other);

    // This program's own exclusive hold keeps a reader out.
    ASSERT_EQ(isamclose(db), ISAM_OK);
    db = isamopen("DISK");
    ASSERT_NE(db, nullptr);
    other = platform::fileopen(path("DISK.TRX").c_str(), platform::FileMode::ReadOnly);
    EXPECT_EQ(platform::filelock(other, platform::FileLock::Shared), -1);
    platform::fileclose(other);
}

TEST_F(IsamDurability, ReserveRefusesWhatTheDiskCannotHold) {
    EXPECT_EQ(isamreserve(db, Fields{"one", "two"}), ISAM_OK);
    const std::string before = files();
    EXPECT_EQ(isamreserve(db, Fields{"one", "two"}), ISAM_OK);
    EXPECT_EQ(files(), before) << "a reservation changes no byte";
    EXPECT_EQ(isamreserve(db, Fields{std::string(40000, 'x'), ""}), ISAM_FAILED)
        << "too long for a record";
}

// A rewrite in place overwrites the record it replaces; a power cut in the middle of that
// write can reach the disk as some sectors of the new record and some of the old. Whatever
// the cut leaves, the next opening finds the record as it was or as it became, and every
// other record as it was.
TEST_F(IsamDurability, ARewriteInPlaceCutAnywhereLeavesTheRecordOldOrNew) {
    // Five records fill the first sector up to offset 487: the record rewritten runs
    // across the first sector boundary.
    std::vector<std::string> before;
    for (char c = '1'; c <= '5'; ++c)
        before.push_back("filler " + std::string(1, c) + std::string(32, '.'));
    const std::string longtitle = "long " + std::string(55, 'a');
    before.push_back(longtitle);
    before.push_back("last");
    for (const std::string& title : before)
        add(title);
    ASSERT_EQ(isamclose(db), ISAM_OK);
    ASSERT_EQ(readbytes(path("DISK.TRX")).size(), 487u + 2 + 61 + 71 + 2 + 5 + 15);
    const std::string base[2] = {readbytes(path("DISK.TRX")), readbytes(path("DISK.IDX"))};
    const struct {
        const char* what;
        std::string title;
    } rewrites[] = {{"shrinking", "short"}, {"same length", "long " + std::string(55, 'b')}};
    for (const auto& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.what);
        std::vector<std::map<std::string, std::string>> cuts;
        {
            writebytes(path("DISK.TRX"), base[0]);
            writebytes(path("DISK.IDX"), base[1]);
            platform::CrashDisk disk;
            db = isamopen("DISK");
            ASSERT_NE(db, nullptr);
            IsamIndex* ix = isamindex(db, "Title");
            ASSERT_EQ(isamlast(db, ix), ISAM_OK); // "long" sorts last
            disk.beforeevent([&](uint64_t) {
                for (uint64_t seed = 0; seed < 12; ++seed)
                    cuts.push_back(disk.afterpowercut(seed));
            });
            ASSERT_EQ(isamreserve(db, Fields{rewrite.title, "artist of " + longtitle}), ISAM_OK);
            ASSERT_EQ(isamrewrite(db, ix, Fields{rewrite.title, "artist of " + longtitle}),
                      ISAM_OK);
            ASSERT_EQ(isamsync(db), ISAM_OK);
            ASSERT_EQ(isamclose(db), ISAM_OK);
        }
        ASSERT_GT(cuts.size(), 12u);
        for (const auto& files : cuts) {
            for (const auto& [file, bytes] : files)
                writebytes(file, bytes);
            db = isamopen("DISK");
            ASSERT_NE(db, nullptr);
            std::vector<std::string> found;
            IsamIndex* phys = isamindex(db, "Physical Index");
            for (int r = isamfirst(db, phys); r == ISAM_OK; r = isamnext(db, phys))
                for (const std::string& field : readrecord(db, phys, 2))
                    found.push_back(field);
            std::vector<std::string> old, after;
            for (const std::string& title : before) {
                old.insert(old.end(), {title, "artist of " + title});
                after.insert(after.end(), {title, "artist of " + title});
            }
            after[10] = rewrite.title;
            EXPECT_TRUE(found == old || found == after) << found.size() / 2 << " records";
            ASSERT_EQ(isamclose(db), ISAM_OK);
            EXPECT_FALSE(platform::fileexists(path("DISK.JNL").c_str()))
                << "the undo file goes once it is used";
        }
    }
}

} // namespace
