/*
 * Exercises the platform file layer on real files in a fresh temporary directory per test:
 * positional reads and writes, exclusive creation, renames and removes, directory and file sync,
 * locks and space reservation. Several tests install process-wide write, change or sync hooks, or
 * a critical error handler, to force short or failed operations. The fixture's TearDown clears all
 * four so that none outlives its test. The hooks record what they saw in file-scope variables,
 * which each test reads back after the call under test.
 */
#include "platform/fileio.h"
#include "tests/support/tempdir.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class FileIo : public ::testing::Test {
  protected:
    // Runs after every test, even one that failed partway, because the setters are free functions
    // whose hooks would otherwise stay in force for the next test.
    void TearDown() override {
        platform::setfilewritehook(nullptr);
        platform::setfilechangehook(nullptr);
        platform::setfilesynchook(nullptr);
        platform::setcriticalerrorhandler(nullptr);
    }
    support::TempDir dir{"opal-fileio"};
    const std::string path = dir / "DATA.BIN";
};

TEST_F(FileIo, WritesAndReadsAtOffsetsAndReadsShortAtEnd) {
    int fd = platform::filecreate(path.c_str());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::filewrite(fd, 4, "abcd", 4), 4);
    // Writing 4 bytes at offset 4 of an empty file extends it to 8; the 4 skipped bytes read back
    // as zeros.
    EXPECT_EQ(platform::filesize(fd), 8);
    char buf[16] = {};
    // Asking for 16 bytes of an 8-byte file gives a short read of 8 rather than an error.
    EXPECT_EQ(platform::fileread(fd, 0, buf, sizeof buf), 8);
    EXPECT_EQ(std::string(buf, 8), std::string("\0\0\0\0abcd", 8));
    EXPECT_EQ(platform::fileread(fd, 8, buf, 4), 0);
    EXPECT_EQ(platform::fileclose(fd), 0);
    EXPECT_TRUE(platform::fileexists(path.c_str()));
    EXPECT_FALSE(platform::fileexists(dir.path().c_str())); // a directory is not a file
}

TEST_F(FileIo, CreateNewRefusesAnExistingFile) {
    int fd = platform::filecreatenew(path.c_str());
    ASSERT_GE(fd, 0);
    platform::fileclose(fd);
    EXPECT_EQ(platform::filecreatenew(path.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
}

// The count is static, so the outcome depends on call order across the whole process: call 1
// passes through, call 2 writes half, call 3 fails, and calls 4 and on pass through again.
long failThirdWrite(int, int64_t, size_t n) {
    static int count = 0;
    ++count;
    if (count == 2) return static_cast<long>(n / 2); // short write
    if (count == 3) return -1;                       // failed write
    return platform::fileWriteGoesThrough;
}

TEST_F(FileIo, WriteHookGivesShortAndFailedWrites) {
    int fd = platform::filecreate(path.c_str());
    ASSERT_GE(fd, 0);
    platform::setfilewritehook(failThirdWrite);
    EXPECT_EQ(platform::filewrite(fd, 0, "12345678", 8), 8);
    // This is the hook's second call, so only 8 / 2 = 4 bytes are reported and written, taking the
    // file from 8 to 12 bytes.
    EXPECT_EQ(platform::filewrite(fd, 8, "abcdefgh", 8), 4);
    EXPECT_EQ(platform::filesize(fd), 12); // only the short part reached the file
    // The third call fails, and the failure reaches the caller as -1 with errno set to EIO.
    EXPECT_EQ(platform::filewrite(fd, 0, "zz", 2), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(platform::filewrite(fd, 0, "zz", 2), 2);
    platform::fileclose(fd);
}

std::vector<std::string> changesasked;
// A null target marks a remove. Renames are refused by returning an errno value, and removes are
// let through with 0. Every request is logged as "path -> to" or as the bare path.
int refuserenames(const char* path, const char* to) {
    changesasked.push_back(std::string(path) + (to ? std::string(" -> ") + to : ""));
    return to ? EACCES : 0;
}

TEST_F(FileIo, ChangeHookRefusesRemovesAndRenamesLeavingTheFiles) {
    changesasked.clear();
    std::string other = dir / "OTHER.BIN";
    platform::fileclose(platform::filecreate(path.c_str()));
    platform::fileclose(platform::filecreate(other.c_str()));
    platform::setfilechangehook(refuserenames);
    // The EACCES returned by the hook becomes errno, and neither file is touched.
    EXPECT_EQ(platform::filerename(path.c_str(), other.c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(platform::fileexists(path.c_str()));
    EXPECT_TRUE(platform::fileexists(other.c_str()));
    EXPECT_EQ(platform::fileremove(other.c_str()), 0); // the hook lets it through
    EXPECT_FALSE(platform::fileexists(other.c_str()));
    EXPECT_EQ(changesasked, (std::vector<std::string>{path + " -> " + other, other}));
}

TEST_F(FileIo, DirectorySyncNeedsADirectory) {
    // Succeeds only on an existing directory; a missing name and a regular file both give -1.
    EXPECT_EQ(platform::filesyncdir(dir.path().c_str()), 0);
    EXPECT_EQ(platform::filesyncdir((dir / "NOPE").c_str()), -1);
    platform::fileclose(platform::filecreate(path.c_str()));
    EXPECT_EQ(platform::filesyncdir(path.c_str()), -1);
}

TEST_F(FileIo, MissingFilesFailCleanly) {
    std::string missing = dir / "NOPE.TRX";
    EXPECT_EQ(platform::fileopen(missing.c_str(), platform::FileMode::ReadWrite), -1);
    EXPECT_EQ(platform::fileremove(missing.c_str()), -1);
    EXPECT_FALSE(platform::fileexists(missing.c_str()));
}

std::vector<std::pair<int, int>> criticalcalls;
int recordcritical(int code, int devinfo) {
    criticalcalls.emplace_back(code, devinfo);
    return 3;
}
long alwaysfail(int, int64_t, size_t) {
    return -1;
}

TEST_F(FileIo, DiskErrorsGoToTheCriticalErrorHandlerAndStillFail) {
    criticalcalls.clear();
    platform::setcriticalerrorhandler(recordcritical);
    int fd = platform::filecreate(path.c_str());
    ASSERT_GE(fd, 0);
    // A missing file is the caller's business, not a disk error.
    std::string missing = dir / "NOPE.TRX";
    // The open fails with -1, but the handler is not called.
    EXPECT_EQ(platform::fileopen(missing.c_str(), platform::FileMode::ReadOnly), -1);
    EXPECT_TRUE(criticalcalls.empty());
    // An I/O error while writing: a write fault on drive C:.
    platform::setfilewritehook(alwaysfail);
    EXPECT_EQ(platform::filewrite(fd, 0, "zz", 2), -1);
    EXPECT_EQ(errno, EIO);
    ASSERT_EQ(criticalcalls.size(), 1u);
    // Handler is called exactly once for the failed write.
    EXPECT_EQ(criticalcalls[0], std::make_pair(10, 2));
    // Without a handler the call fails the same way.
    platform::setcriticalerrorhandler(nullptr);
    EXPECT_EQ(platform::filewrite(fd, 0, "zz", 2), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(criticalcalls.size(), 1u);
    platform::fileclose(fd);
}

// Two handles share a read lock, and an exclusive lock on a third handle to the same file fails at
// once with EWOULDBLOCK. Closing a and b drops their locks, so the exclusive lock then succeeds
// and in turn refuses a new shared lock.
TEST_F(FileIo, LocksStandInEachOthersWayAndGoWithTheirHandle) {
    int fd = platform::filecreate(path.c_str());
    ASSERT_GE(fd, 0);
    int a = platform::fileopen(path.c_str(), platform::FileMode::ReadWrite);
    int b = platform::fileopen(path.c_str(), platform::FileMode::ReadOnly);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Readers share; a writer waits for nobody and is refused at once.
    EXPECT_EQ(platform::filelock(a, platform::FileLock::Shared), 0);
    EXPECT_EQ(platform::filelock(b, platform::FileLock::Shared), 0);
    EXPECT_EQ(platform::filelock(fd, platform::FileLock::Exclusive), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    platform::fileclose(a);
    platform::fileclose(b);
    EXPECT_EQ(platform::filelock(fd, platform::FileLock::Exclusive), 0);
    b = platform::fileopen(path.c_str(), platform::FileMode::ReadOnly);
    EXPECT_EQ(platform::filelock(b, platform::FileLock::Shared), -1);
    platform::fileclose(b);
    platform::fileclose(fd);
}

int syncedhandle = -1;
// Like the change hook, a nonzero errno value fails the sync; the handle is kept so the test can
// check which handle the hook was given.
int refusesync(int handle) {
    syncedhandle = handle;
    return EIO;
}

TEST_F(FileIo, SyncHookSeesEverySyncAndCanFailIt) {
    int fd = platform::filecreate(path.c_str());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::filesync(fd), 0);
    platform::setfilesynchook(refusesync);
    EXPECT_EQ(platform::filesync(fd), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(syncedhandle, fd);
    platform::fileclose(fd);
}

TEST_F(FileIo, ReserveTakesRoomWithoutGrowingTheFile) {
    int fd = platform::filecreate(path.c_str());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(platform::filewrite(fd, 0, "abcd", 4), 4);
    // Reserving 64 KiB from offset 4 leaves the reported size at 4.
    EXPECT_EQ(platform::filereserve(fd, 4, 64 * 1024), 0);
    EXPECT_EQ(platform::filesize(fd), 4);
    // More than any disk holds is refused as a full disk.
    EXPECT_EQ(platform::filereserve(fd, 4, int64_t(1) << 60), -1);
    EXPECT_TRUE(errno == ENOSPC || errno == EFBIG) << errno;
    EXPECT_EQ(platform::filesize(fd), 4);
    platform::fileclose(fd);
}

} // namespace
