/*
 * Tests the mapping between host paths and PC drive-letter names. Each test works inside a fresh
 * Music directory whose PC name is C: followed by its upper-cased absolute path, with slashes
 * turned to backslashes. pccurrentdir and pcfullname build and normalise PC names from the working
 * directory. pcmappath turns PC names back into host paths, finding existing components without
 * regard to case. pcchdir and the drive calls treat C as the only drive.
 */
#include "platform/pcnames.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Upper-cases only ASCII letters, which is how the expected PC names are spelled.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Runs each test inside /tmp/opal-pcn-XXXXXX/Music and gives the PC name of that directory.
class PcNames : public ::testing::Test {
  protected:
    // The member initialisers have already created the temporary root. Music is made inside it
    // before the working directory moves there, which is why cwd is an optional that is filled
    // only at this point.
    void SetUp() override {
        fs::create_directory(music);
        cwd.emplace(music);
        // For a root of /tmp/opal-pcn-ab12cd, pcroot becomes C:\TMP\OPAL-PCN-AB12CD and pcmusic
        // adds \MUSIC to that.
        pcroot = "C:" + upper(root);
        for (char& c : pcroot)
            if (c == '/') c = '\\';
        pcmusic = pcroot + "\\MUSIC";
    }
    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
    // Order matters here: root and music are initialised from tmp, so tmp is declared first, and
    // cwd is destroyed before tmp because it is declared after it.
    support::TempDir tmp{"opal-pcn"};
    const std::string root = tmp.path();
    const std::string music = root + "/Music";
    std::optional<support::WorkingDir> cwd;
    std::string pcroot, pcmusic;
};

TEST_F(PcNames, CurrentDirectoryIsTheUpperCasedWorkingDirectory) {
    std::string cur;
    ASSERT_TRUE(platform::pccurrentdir(cur));
    EXPECT_EQ(cur, pcmusic);
    // At the host root the PC name is the bare drive root, which keeps its trailing backslash.
    fs::current_path("/");
    ASSERT_TRUE(platform::pccurrentdir(cur));
    EXPECT_EQ(cur, "C:\\");
}

TEST_F(PcNames, FullNamesFollowTheDriveDirectoryAndBaseRules) {
    struct Case {
        std::string given;
        std::string want; // empty: refused
    };
    // The rows fix the limits: a base of at most 8 characters and an extension of at most 3. They
    // accept a 78-character full name built on this 64-character directory and refuse one more
    // directory level beyond it. Paths are normalised textually, so names that do not exist, such
    // as C:\TMP\X, are still accepted.
    const std::string dir64 = "\\" + std::string(62, 'D') + "\\"; // 64 characters
    const Case cases[] = {
        {"rock", pcmusic + "\\ROCK"},
        {"Rock.dat", pcmusic + "\\ROCK.DAT"},
        {".\\sub/rock", pcmusic + "\\SUB\\ROCK"},
        {"..\\rock", pcroot + "\\ROCK"},
        {"c:../../rock", "C:\\TMP\\ROCK"},
        {"c:/tmp/x/music/rock", "C:\\TMP\\X\\MUSIC\\ROCK"},
        {"C:\\TMP\\X\\MUSIC\\ROCK", "C:\\TMP\\X\\MUSIC\\ROCK"},
        {"\\a\\..\\b\\rock.", "C:\\B\\ROCK."},
        {"d:\\x\\rock", "D:\\X\\ROCK"},
        {"abcdefgh.txt", pcmusic + "\\ABCDEFGH.TXT"},
        {"C:" + dir64 + "ABCDEFGH.TRX", "C:" + dir64 + "ABCDEFGH.TRX"}, // 78 characters
        {"abcdefghi", ""},                                              // 9-character base
        {"rock.trxx", ""},                                              // 5-character extension
        {"C:" + dir64 + "D\\ROCK", ""},                                 // 65-character directory
        {"d:rock", ""},      // no current directory on another drive
        {"1:\\rock", ""},    // a drive is a letter
        {"ab:\\rock", ""},   // and only one
        {"\\..\\rock", ""},  // above the root
        {"\\x\\..", ""},     // no base name left
        {"\\x\\\\rock", ""}, // empty component
        {"", ""},
        {".trx", ""},
    };
    for (const Case& c : cases) {
        // Seeding the output with a sentinel lets each refused row prove that the output was left
        // as it was.
        std::string full = "untouched";
        bool ok = platform::pcfullname(c.given, full);
        if (c.want.empty()) {
            EXPECT_FALSE(ok) << c.given << " gave " << full;
            EXPECT_EQ(full, "untouched");
        } else {
            EXPECT_TRUE(ok) << c.given;
            EXPECT_EQ(full, c.want) << c.given;
        }
    }
}

// pcmappath resolves a path component by component. A component that exists on disk keeps its
// on-disk spelling, and one that does not exist keeps the case it was given in.
TEST_F(PcNames, MapsExistingComponentsWithoutRegardToCaseAndNewOnesAsWritten) {
    std::string path;
    ASSERT_TRUE(platform::pcmappath(pcmusic + "\\ROCK.TRX", path));
    // ROCK.TRX does not exist yet, so it is returned exactly as written.
    EXPECT_EQ(path, music + "/ROCK.TRX"); // new file: as written

    // Once rock.idx exists, asking for ROCK.IDX yields the lower-case name that is on disk.
    touch(music + "/rock.idx");
    ASSERT_TRUE(platform::pcmappath(pcmusic + "\\ROCK.IDX", path));
    EXPECT_EQ(path, music + "/rock.idx");

    // The drive letter, forward slashes and lower-case "music" are all accepted. The existing
    // Music keeps its spelling, and the missing new/deeper/FILE keeps the case it was given in.
    ASSERT_TRUE(platform::pcmappath("c:" + root + "/music/new/deeper/FILE", path));
    EXPECT_EQ(path, music + "/new/deeper/FILE");

    // A name without a drive or directory is taken relative to the working directory, here Music.
    ASSERT_TRUE(platform::pcmappath("ROCK.IDX", path)); // relative to the working directory
    EXPECT_EQ(path, music + "/rock.idx");
}

TEST_F(PcNames, ExactMatchWinsAndAmbiguousLookupIsAnError) {
    // MUSIC next to Music gives two entries that differ only in case.
    fs::create_directory(root + "/MUSIC");
    std::string path;
    ASSERT_TRUE(platform::pcmappath(pcroot + "\\MUSIC\\A", path));
    EXPECT_EQ(path, root + "/MUSIC/A");
    ASSERT_TRUE(platform::pcmappath(pcroot + "\\Music\\A", path));
    EXPECT_EQ(path, root + "/Music/A");
    path = "untouched";
    // "music" matches both entries without regard to case and neither of them exactly, so the
    // lookup fails and path is left untouched.
    EXPECT_FALSE(platform::pcmappath(pcroot + "\\music\\A", path));
    EXPECT_EQ(path, "untouched");
}

TEST_F(PcNames, OtherDrivesAndNulBytesDoNotMap) {
    std::string path;
    EXPECT_FALSE(platform::pcmappath("D:\\TMP", path));
    // The explicit length keeps the NUL and the byte after it in the string, and such a name is
    // refused by both mapping calls.
    EXPECT_FALSE(platform::pcmappath(std::string("C:\\A\0B", 6), path));
    EXPECT_FALSE(platform::pcfullname(std::string("A\0B", 3), path));
}

TEST_F(PcNames, ChangingDirectoryMovesTheWorkingDirectory) {
    fs::create_directory(music + "/Rock");
    // pcchdir reports success as 0 and failure as -1, not as a bool like the name functions.
    ASSERT_EQ(platform::pcchdir("ROCK"), 0);
    EXPECT_EQ(fs::current_path(), fs::path(music + "/Rock"));
    std::string cur;
    ASSERT_TRUE(platform::pccurrentdir(cur));
    EXPECT_EQ(cur, pcmusic + "\\ROCK");
    EXPECT_EQ(platform::pcchdir("C:\\NO\\SUCH\\PLACE"), -1);
}

TEST_F(PcNames, DriveCIsTheOnlyDrive) {
    // No floppy drives are reported. pcdrivevalid and pcsetdrive accept only C, in either case;
    // pcsetdrive returns -1 for any other letter, and the current drive stays C every time.
    EXPECT_EQ(platform::pcfloppydrives(), 0);
    EXPECT_EQ(platform::pccurrentdrive(), 'C');
    const struct {
        char letter;
        bool valid;
    } cases[] = {{'C', true}, {'c', true}, {'A', false}, {'D', false}, {'z', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(platform::pcdrivevalid(c.letter), c.valid);
        EXPECT_EQ(platform::pcsetdrive(c.letter), c.valid ? 0 : -1);
        EXPECT_EQ(platform::pccurrentdrive(), 'C');
    }
}

// A host directory name containing a backslash has no PC spelling. Once it is the working
// directory, neither the current directory nor any relative full name can be formed.
TEST_F(PcNames, WorkingDirectoryWithABackslashHasNoPcName) {
    fs::create_directory(music + "/a\\b");
    fs::current_path(music + "/a\\b");
    std::string cur;
    EXPECT_FALSE(platform::pccurrentdir(cur));
    EXPECT_FALSE(platform::pcfullname("rock", cur));
}

} // namespace
