// A write or a sync that fails anywhere in Rebuild, Compress, Copy or Append: the command
// says so and the program goes on, and the current database, opened again (and rebuilt at
// most), still holds every album it held before.
#include "dbmfixture.h"
#include "engine/cbt/cbt.h"
#include "engine/isam/isamcheck.h"
#include "maintenance/dbmint.h"

#include <cerrno>

namespace {

using dbmtest::Album;

int failat = 0; // the write or sync that fails, counted down
long failwrite(int, int64_t, size_t) {
    return --failat == 0 ? -1 : platform::fileWriteGoesThrough;
}
int failsync(int) {
    return --failat == 0 ? EIO : 0;
}

enum class Command { Rebuild, Compress, Copy, Append };

class FailingDisk : public dbmtest::Maintenance {
  protected:
    // Runs the command with write or sync number `at` failing; true when it failed.
    bool runfailing(Command c, bool sync, int at) {
        failat = at;
        if (sync)
            platform::setfilesynchook(failsync);
        else
            platform::setfilewritehook(failwrite);
        // The question's answer, then Enter for whatever box reports the failure.
        type("y");
        for (int i = 0; i < 4; ++i)
            enter();
        switch (c) {
        case Command::Rebuild:
            dbmrebuild();
            break;
        case Command::Compress:
            dbmcompress();
            break;
        case Command::Copy:
        case Command::Append:
            typed.clear();
            for (int i = 0; i < 4; ++i)
                enter();
            isamclose(curdb);
            dbmforgetcurrent();
            // Copy from the current database, Append into it.
            if (c == Command::Copy)
                dbmtransfer(pcname("ROCK").c_str(), pcname("OTHER").c_str(), DBM_COPY);
            else
                dbmtransfer(pcname("OTHER").c_str(), pcname("ROCK").c_str(), DBM_APPEND);
            dbmreopen();
            break;
        }
        platform::setfilewritehook(nullptr);
        platform::setfilesynchook(nullptr);
        typed.clear();
        return failat <= 0;
    }
};

TEST_F(FailingDisk, EveryFailedWriteOrSyncLeavesTheAlbumsForTheNextOpening) {
    const std::vector<Album> albums = dbmtest::numberedalbums(12);
    const std::vector<Album> others = dbmtest::numberedalbums(2, 100);
    int failures = 0;
    for (Command c : {Command::Rebuild, Command::Compress, Command::Copy, Command::Append}) {
        for (bool sync : {false, true}) {
            for (int at = 1;; ++at) {
                SCOPED_TRACE("command " + std::to_string(static_cast<int>(c)) +
                             (sync ? ", sync " : ", write ") + std::to_string(at));
                isamexit();
                curdb = nullptr;
                isamerase(pcname("ROCK").c_str());
                isamerase(pcname("OTHER").c_str());
                dbmtest::makedatabase("OTHER", others);
                current(albums);
                if (!runfailing(c, sync, at)) break; // nothing failed: every one was tried
                ++failures;
                ASSERT_LT(at, 5000);
                // The program went on; it is then ended and started again.
                isamexit();
                dbmforgetcurrent();
                std::string unfinished;
                curdb = dbmopendb(pcname("ROCK").c_str(), &unfinished);
                ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror) << unfinished;
                if (isamindex(curdb, "Title") == nullptr || !isamcheck(curdb, false).empty()) {
                    ASSERT_EQ(isamnewindexfile(curdb, 512, 1), ISAM_OK)
                        << isamerrstr(isamerror) << " " << cberrorstr(cberror) << " "
                        << cbcontextstr(cbcontext);
                    ASSERT_EQ(catbuildindexes(curdb), ISAM_OK);
                }
                EXPECT_EQ(isamcheck(curdb, false), "");
                // An Append stopped part way leaves the albums it had added.
                std::vector<Album> have = dbmtest::albumsof(curdb, "Title");
                if (c == Command::Append && have.size() > albums.size()) {
                    for (size_t i = albums.size(); i < have.size(); ++i)
                        EXPECT_EQ(have[i], others[i - albums.size()]);
                    have.resize(albums.size());
                }
                EXPECT_EQ(have, albums);
                if (HasFailure()) return;
            }
        }
    }
    std::printf("%d failed writes and syncs tried\n", failures);
}

} // namespace
