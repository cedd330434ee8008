#include "platform/fileio.h"
#include "platform/filemap.h"
#include "tests/support/tempdir.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class FileMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fd = platform::filecreate(path.c_str());
        ASSERT_GE(fd, 0);
        // Two 4096-byte pages of a known pattern.
        std::vector<char> bytes(8192);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>('a' + i % 26);
        ASSERT_EQ(platform::filewrite(fd, 0, bytes.data(), bytes.size()), 8192);
        map = platform::filemapopen(fd);
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        platform::filemapclose(map);
        platform::fileclose(fd);
    }
    std::string read(int64_t offset, size_t n, long* got) {
        std::string buf(n, '?');
        *got = platform::filemapread(map, offset, buf.data(), n);
        return buf.substr(0, *got > 0 ? static_cast<size_t>(*got) : 0);
    }
    support::TempDir dir{"opal-filemap"};
    const std::string path = dir / "TREE.IDX";
    int fd = -1;
    platform::FileMap* map = nullptr;
};

TEST_F(FileMapTest, ReadsLikeFileReadInsideAndAtTheEnd) {
    long got = 0;
    EXPECT_EQ(read(26 * 3 + 2, 5, &got), "cdefg");
    EXPECT_EQ(got, 5);
    EXPECT_EQ(read(8190, 10, &got),
              std::string("") + char('a' + 8190 % 26) + char('a' + 8191 % 26));
    EXPECT_EQ(got, 2); // short at the end, as fileread
    read(8192, 4, &got);
    EXPECT_EQ(got, 0);
}

TEST_F(FileMapTest, SeesWritesAndGrowthAtOnce) {
    ASSERT_EQ(platform::filewrite(fd, 100, "WXYZ", 4), 4);
    ASSERT_EQ(platform::filewrite(fd, 10000, "tail", 4), 4);
    long got = 0;
    EXPECT_EQ(read(100, 4, &got), "WXYZ");
    EXPECT_EQ(read(10000, 4, &got), "tail");
    EXPECT_EQ(read(9000, 4, &got), std::string(4, '\0')); // the hole the growth left
}

TEST_F(FileMapTest, FileShortenedOrRecreatedThroughFileIoIsReadShort) {
    ASSERT_EQ(platform::filetruncate(fd, 512), 0);
    long got = 0;
    read(4096, 16, &got);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(read(500, 16, &got).size(), 12u);

    // Created anew under the same name while still mapped: nothing of the old file is read.
    int again = platform::filecreate(path.c_str());
    ASSERT_GE(again, 0);
    read(0, 16, &got);
    EXPECT_EQ(got, 0);
    ASSERT_EQ(platform::filewrite(again, 0, "new", 3), 3);
    EXPECT_EQ(read(0, 16, &got), "new");
    platform::fileclose(again);
}

TEST_F(FileMapTest, PageLostUnderTheMappingIsAShortReadNotACrash) {
    long got = 0;
    EXPECT_EQ(read(4096, 4, &got).size(), 4u); // the mapping has met the second page
    // Another program cuts the file behind fileio's back: the page the mapping still
    // believes in faults, and the read falls back to the system read.
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    read(4096, 4, &got);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(read(4000, 4, &got).size(), 4u);
}

long halfOfEveryWrite(int, int64_t, size_t n) {
    return static_cast<long>(n / 2);
}

TEST_F(FileMapTest, WritesReachTheFileAndGrowItOnlyThroughFileWrite) {
    EXPECT_EQ(platform::filemapwrite(map, 10, "0123", 4), 4);
    char buf[8] = {};
    ASSERT_EQ(platform::fileread(fd, 10, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");

    // Past the end: the file grows, as with filewrite.
    EXPECT_EQ(platform::filemapwrite(map, 8190, "grow", 4), 4);
    EXPECT_EQ(platform::filesize(fd), 8194);
    long got = 0;
    EXPECT_EQ(read(8190, 8, &got), "grow");

    // A test hook on filewrite sees every write, inside the file too.
    platform::setfilewritehook(halfOfEveryWrite);
    EXPECT_EQ(platform::filemapwrite(map, 0, "ABCD", 4), 2);
    platform::setfilewritehook(nullptr);
    EXPECT_EQ(read(0, 4, &got), "ABcd");
}

TEST_F(FileMapTest, WriteToAPageLostUnderTheMappingGoesThroughTheWriteCall) {
    ASSERT_EQ(::ftruncate(fd, 4096), 0); // behind fileio's back: the mapping still counts 8192
    EXPECT_EQ(platform::filemapwrite(map, 5000, "late", 4), 4);
    EXPECT_EQ(platform::filesize(fd), 5004);
    char buf[4] = {};
    ASSERT_EQ(platform::fileread(fd, 5000, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "late");
}

TEST_F(FileMapTest, ViewsAreReadInsideTheGuardAndALostPageCutsTheWorkShort) {
    const uint8_t* view = platform::filemapview(map, 4096, 8);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(platform::filemapview(map, 8190, 4), nullptr); // past the end
    struct Work {
        const uint8_t* from;
        char got[8];
    } work{view, {}};
    auto copy = [](void* w) {
        auto* k = static_cast<Work*>(w);
        std::memcpy(k->got, k->from, sizeof k->got);
    };
    ASSERT_TRUE(platform::filemapguard(copy, &work));
    EXPECT_EQ(std::string(work.got, 8), "opqrstuv"); // 4096 = 157 * 26 + 14
    ASSERT_EQ(::ftruncate(fd, 4096), 0);             // the page goes behind fileio's back
    EXPECT_FALSE(platform::filemapguard(copy, &work));
}

volatile sig_atomic_t busSeen = 0;
void recordBus(int) {
    busSeen = 1;
}

TEST(FileMapSignals, ABusSignalNotFromAMappedCopyReachesTheHandlerBefore) {
    struct sigaction mine {
    }, before{};
    mine.sa_handler = recordBus;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(sigaction(SIGBUS, &mine, &before), 0);
    char tmpl[] = "/tmp/opal-filemap-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "data", 4), 4);
    platform::FileMap* map = platform::filemapopen(fd); // puts its own handler first
    ASSERT_NE(map, nullptr);
    busSeen = 0;
    ::raise(SIGBUS);
    EXPECT_EQ(busSeen, 1);
    platform::filemapclose(map);
    ::close(fd);
    ::unlink(tmpl);
    sigaction(SIGBUS, &before, nullptr);
}

} // namespace
