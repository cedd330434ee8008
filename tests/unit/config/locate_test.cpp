/*
 * Exercises cfglocate, cfgload and cfgsave on files made of filler bytes with copies of the
 * factory block at chosen offsets. The block is looked for only in a 10000-byte window that starts
 * 30000 bytes before the end of the file, and load and save both use the first marker found there.
 * The tests pin the edges of that window, the codes left in cfgerror and errno, and that a save
 * changes only the block's bytes, even when writes fail part way, while keeping mode, owner and
 * symlinks. A write hook set through the platform layer makes chosen writes fail or come up short.
 */
#include "config/factory.h"
#include "config/locate.h"
#include "platform/fileio.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class Locate : public ::testing::Test {
  protected:
    // Clearing the hook after every test keeps a failing-write hook from leaking into the next
    // test.
    void TearDown() override { platform::setfilewritehook(nullptr); }

    // A file of `length` filler bytes with a block written at each of `at`.
    void writeexe(size_t length, const std::vector<int64_t>& at, uint16_t version = 110) {
        std::vector<unsigned char> bytes(length, 0x5A);
        ConfigBlock block = cfgfactoryblock();
        block.version = version;
        for (int64_t a : at) {
            // The copy is cut at the end of the file, and where blocks overlap, a later offset in
            // at overwrites an earlier one.
            size_t n = std::min(sizeof block, length - static_cast<size_t>(a));
            std::memcpy(bytes.data() + a, &block, n);
        }
        writefile(bytes);
    }
    void writefile(const std::vector<unsigned char>& bytes) {
        // Truncating on each write means a shorter file written later keeps no tail from an
        // earlier, longer one.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::vector<unsigned char> readfile() {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    int64_t locate() {
        int h = platform::fileopen(path.c_str(), platform::FileMode::ReadOnly);
        EXPECT_GE(h, 0);
        int64_t at = cfglocate(h);
        platform::fileclose(h);
        return at;
    }

    support::TempDir dir{"opal-cfg"};
    // dir must stay declared before path, because members are initialised in declaration order and
    // path is built from dir.
    const std::string path = dir / "spinfile";
};

constexpr size_t exelen = 50000;
// With a 50000-byte file, the window covers bytes 20000 to 29999.
constexpr int64_t windowstart = exelen - 30000;

TEST_F(Locate, WindowEdges) {
    struct Case {
        int64_t pos; // window position of the marker
        bool found;
    };
    // The marker's five bytes must all lie inside the 10000-byte window.
    const Case cases[] = {{0, true},     {5000, true},  {9995, true},
                          {9996, false}, {9999, false}, {10000, false}};
    // Position 9995 puts the marker's last byte at 9999, the last byte of the window; 9996 would
    // need byte 10000, so that position and every later one give CFG_NOTFOUND.
    for (const Case& c : cases) {
        writeexe(exelen, {windowstart + c.pos});
        int64_t at = locate();
        if (c.found) {
            EXPECT_EQ(at, windowstart + c.pos) << "window position " << c.pos;
        } else {
            EXPECT_EQ(at, -1) << "window position " << c.pos;
            EXPECT_EQ(cfgerror, CFG_NOTFOUND) << "window position " << c.pos;
        }
    }
    // A marker just before the window is not seen either.
    writeexe(exelen, {windowstart - 1});
    EXPECT_EQ(locate(), -1);
    EXPECT_EQ(cfgerror, CFG_NOTFOUND);
}

TEST_F(Locate, FirstOfTwoMarkersWinsForLoadAndSave) {
    // The higher offset is written first, so the lower block wins by its place in the file and not
    // by write order; at 20100 and 23000 the two 806-byte copies do not overlap.
    writeexe(exelen, {windowstart + 3000, windowstart + 100});
    EXPECT_EQ(locate(), windowstart + 100);

    ConfigBlock block{};
    ASSERT_EQ(cfgload(block, path.c_str()), 1);
    block.fillChar = 0xDB;
    ASSERT_EQ(cfgsave(block, path.c_str()), 1);
    std::vector<unsigned char> bytes = readfile();
    EXPECT_EQ(bytes[windowstart + 100 + 45], 0xDB);
    EXPECT_EQ(bytes[windowstart + 3000 + 45], 0xB0);
}

TEST_F(Locate, SaveRewritesOnlyTheBlockAndIsRepeatable) {
    writeexe(exelen, {windowstart + 1234});
    std::vector<unsigned char> before = readfile();
    ConfigBlock block{};
    ASSERT_EQ(cfgload(block, path.c_str()), 1);
    EXPECT_EQ(0, std::memcmp(&block, before.data() + windowstart + 1234, sizeof block));
    // The new path has 13 characters, well inside the 80 bytes from offset 132 to 212.
    std::strcpy(block.defaultDatabase, "C:\\MUSIC\\ROCK");
    block.categories[2][0] = '\0';
    ASSERT_EQ(cfgsave(block, path.c_str()), 1);
    std::vector<unsigned char> once = readfile();
    ASSERT_EQ(cfgsave(block, path.c_str()), 1);
    std::vector<unsigned char> twice = readfile();
    EXPECT_EQ(once, twice);
    ASSERT_EQ(once.size(), before.size());
    for (size_t i = 0; i < once.size(); ++i) {
        // The block occupies bytes 21234 to 22039, and every byte outside that range must match
        // the file as first written.
        bool inblock = i >= windowstart + 1234 && i < windowstart + 1234 + 806;
        if (!inblock) {
            ASSERT_EQ(once[i], before[i]) << "byte " << i << " outside the block";
        }
    }
    EXPECT_EQ(0, std::memcmp(once.data() + windowstart + 1234, &block, sizeof block));
    EXPECT_EQ(once[windowstart + 1234 + 212 + 28 * 10], 0xFF); // terminator kept
}

TEST_F(Locate, ShortFileIsRefusedWithoutWriting) {
    // 29999 bytes is one short of the 30000 the window needs, so the result is CFG_READERROR
    // rather than CFG_NOTFOUND, even though a marker sits at 100.
    writeexe(29999, {100});
    std::vector<unsigned char> before = readfile();
    EXPECT_EQ(locate(), -1);
    EXPECT_EQ(cfgerror, CFG_READERROR);
    ConfigBlock block = cfgfactoryblock();
    EXPECT_EQ(cfgload(block, path.c_str()), -1);
    EXPECT_EQ(cfgerror, CFG_READERROR);
    EXPECT_EQ(cfgsave(block, path.c_str()), -1);
    EXPECT_EQ(cfgerror, CFG_READERROR);
    EXPECT_EQ(readfile(), before);

    // Exactly 30000 bytes is long enough: the window is the first 10000.
    writeexe(30000, {9000});
    EXPECT_EQ(locate(), 9000);
}

TEST_F(Locate, VersionIsCheckedOnLoad) {
    writeexe(exelen, {windowstart + 10}, 105);
    ConfigBlock block{};
    EXPECT_EQ(cfgload(block, path.c_str()), -1);
    EXPECT_EQ(cfgerror, CFG_WRONGVERSION);
    // Unary plus turns the field into an int, so it compares and prints as the number 105; the
    // failed load has still filled in the block.
    EXPECT_EQ(+block.version, 105); // the found version is there to be reported

    writeexe(exelen, {windowstart + 10}, 110);
    EXPECT_EQ(cfgload(block, path.c_str()), 1);
}

TEST_F(Locate, MissingOrUnwritableFileCannotBeOpened) {
    ConfigBlock block = cfgfactoryblock();
    EXPECT_EQ(cfgload(block, path.c_str()), -1);
    EXPECT_EQ(cfgerror, CFG_CANNOTOPEN);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(cfgsave(block, path.c_str()), -1);
    EXPECT_EQ(cfgerror, CFG_CANNOTOPEN);

    writeexe(exelen, {windowstart});
    chmod(path.c_str(), 0444);
    // For a user other than root, cfgload also refuses a file that has no write permission.
    if (geteuid() != 0) { // root may write anyway
        EXPECT_EQ(cfgload(block, path.c_str()), -1);
        EXPECT_EQ(cfgerror, CFG_CANNOTOPEN);
    }
}

TEST_F(Locate, FailedOrShortWriteIsAWriteError) {
    writeexe(exelen, {windowstart + 50});
    ConfigBlock block = cfgfactoryblock();
    // The hook's return value becomes the write's result: 100 reports a partial count, and -1
    // reports a failure.
    platform::setfilewritehook([](int, int64_t, size_t) -> long { return 100; });
    EXPECT_EQ(cfgsave(block, path.c_str()), -1);
    EXPECT_EQ(cfgerror, CFG_WRITEERROR);
    platform::setfilewritehook([](int, int64_t, size_t) -> long { return -1; });
    EXPECT_EQ(cfgsave(block, path.c_str()), -1);
    EXPECT_EQ(cfgerror, CFG_WRITEERROR);
    // The hook sets no errno of its own, yet errno reads EIO after the failed save.
    EXPECT_EQ(errno, EIO);
}

// The names in the test directory, to see that a save leaves no copy behind.
std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The hooks are lambdas with no captures, so the counter they decrement lives at namespace scope;
// each case resets it before setting its hook.
int writesleft = 0; // writes the hook lets through before the disk "fails"

TEST_F(Locate, SaveFailingPartWayLeavesTheFileAsItWas) {
    const size_t length = 300000; // several copy chunks
    // 300000 - 30000 + 77 puts the block 77 bytes into the window, in a file large enough to need
    // several chunked writes.
    const int64_t at = length - 30000 + 77;
    struct Case {
        int writesthrough;
        platform::FileWriteHook hook;
        int err;
    };
    auto failing = [](int, int64_t, size_t) -> long {
        // Post-decrement lets exactly writesleft writes go through: starting from 2, the first two
        // calls see 2 and 1 and pass, and the third sees 0 and fails.
        return writesleft-- > 0 ? platform::fileWriteGoesThrough : -1;
    };
    auto full = [](int, int64_t, size_t n) -> long {
        // After the allowed writes, each write reports half its count, and the save turns that
        // into ENOSPC.
        return writesleft-- > 0 ? platform::fileWriteGoesThrough : static_cast<long>(n / 2);
    };
    const Case cases[] = {{0, failing, EIO}, {2, failing, EIO}, {3, full, ENOSPC}};
    for (const Case& c : cases) {
        writeexe(length, {at});
        std::vector<unsigned char> before = readfile();
        ConfigBlock block{};
        ASSERT_EQ(cfgload(block, path.c_str()), 1);
        block.fillChar = 0xDB;
        writesleft = c.writesthrough;
        platform::setfilewritehook(c.hook);
        EXPECT_EQ(cfgsave(block, path.c_str()), -1);
        platform::setfilewritehook(nullptr);
        EXPECT_EQ(cfgerror, CFG_WRITEERROR);
        EXPECT_EQ(errno, c.err);
        EXPECT_EQ(readfile(), before) << "after " << c.writesthrough << " writes";
        // Only the original name remains, so a failed save leaves no copy in the directory.
        EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"spinfile"});
    }
}

TEST_F(Locate, SaveKeepsOwnerModeBitsAndFollowsALink) {
    writeexe(exelen, {windowstart + 5});
    chmod(path.c_str(), 0751);
    // Changing the owner to 65534 needs root, so other users check only the mode bits.
    const bool root = geteuid() == 0; // only root may give the file to another user
    if (root) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    std::string link = dir / "current";
    ASSERT_EQ(symlink("spinfile", link.c_str()), 0);
    ConfigBlock block{};
    ASSERT_EQ(cfgload(block, link.c_str()), 1);
    block.printerPort = 1;
    ASSERT_EQ(cfgsave(block, link.c_str()), 1);

    struct stat st {};
    // lstat shows that "current" is still a link after the save, and stat on the target shows that
    // mode 0751 survived.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    // Offset 46 in the block is printerPort, so the change reached spinfile through the link.
    EXPECT_EQ(readfile()[windowstart + 5 + 46], 1);
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"current", "spinfile"}));
    unlink(link.c_str());
}

TEST_F(Locate, DirectoryIsNeitherLoadedNorSaved) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ConfigBlock block = cfgfactoryblock();
    EXPECT_EQ(cfgload(block, path.c_str()), -1);
    EXPECT_EQ(cfgerror, CFG_CANNOTOPEN);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(cfgsave(block, path.c_str()), -1);
    EXPECT_EQ(cfgerror, CFG_CANNOTOPEN);
    rmdir(path.c_str());
}

} // namespace
