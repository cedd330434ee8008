// The file that reports and song lists are appended to: found by its PC name, written in
// blocks, failing for good once a write has failed.
#include "platform/appendfile.h"
#include "platform/fileio.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform;

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AppendFiles : public ::testing::Test {
  protected:
    // Clears the write hook so that a hook that cuts writes short stays inside its own test.
    void TearDown() override { setfilewritehook(nullptr); }
    support::TempDir dir{"opal-app"};
    support::WorkingDir cwd{dir.path()};
};

TEST_F(AppendFiles, TextIsAppendedUnderThePcName) {
    // The file on disk is in lower case, and the text is added after "old\r\n" with no line ending
    // of its own.
    std::ofstream(dir / "report.fil") << "old\r\n";
    AppendFile f;
    ASSERT_TRUE(f.open("REPORT.FIL")) << "found without regard to letter case";
    EXPECT_TRUE(f.write("new"));
    EXPECT_TRUE(f.close());
    EXPECT_EQ(readfile(dir / "report.fil"), "old\r\nnew");
    // A drive-letter prefix before an absolute path is accepted, and close leaves the file behind
    // even when nothing was written.
    ASSERT_TRUE(f.open("C:" + dir.path() + "/NEW.FIL"));
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(fileexists((dir / "NEW.FIL").c_str()));
}

TEST_F(AppendFiles, AFullDiskFailsTheFlushAndEveryWriteAfter) {
    AppendFile f;
    ASSERT_TRUE(f.open("FULL.FIL"));
    // Each write passes only half of what it is given. The buffered write still succeeds, the
    // flush fails, and from then on every write and the close fail; the file keeps the first five
    // of the ten bytes.
    setfilewritehook([](int, int64_t, size_t n) -> long { return static_cast<long>(n / 2); });
    EXPECT_TRUE(f.write("0123456789"));
    EXPECT_FALSE(f.flush());
    EXPECT_FALSE(f.write("more"));
    EXPECT_FALSE(f.close());
    EXPECT_EQ(readfile(dir / "FULL.FIL"), "01234");
}

TEST_F(AppendFiles, NamesThatCannotBeOpened) {
    std::ofstream(dir / "RO.FIL") << "x";
    std::filesystem::permissions(dir / "RO.FIL", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(dir / "SUB");
    struct Case {
        std::string name;
        int error;
    };
    std::vector<Case> cases = {
        {"NODIR\\X.FIL", ENOENT},
        {"SUB", EISDIR},
        {"D:\\X.FIL", ENOENT},
    };
    // Root may write to a read-only file.
    if (geteuid() != 0) cases.push_back({"RO.FIL", EACCES});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppendFile f;
        // errno is cleared so that the check below sees only what open set.
        errno = 0;
        EXPECT_FALSE(f.open(c.name));
        EXPECT_EQ(errno, c.error);
        EXPECT_FALSE(f.isopen());
    }
}

} // namespace
