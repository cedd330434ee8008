// Directory searches and wildcard matching in the PC name space.
#include "platform/pcfind.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The cases pin down the PC rules. Case is ignored. A lone '*' never matches a name with an
// extension, while '*.*' matches a name without one. A '?' inside a part needs a character, but a
// trailing '?' may match nothing. Names longer than 8.3, names with two dots, names with a leading
// dot and names with a four-character extension never match.
TEST(PcWildMatch, ComparesNameAndExtensionLikeAPc) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.TRX", "ROCK.TRX", true},
        {"*.trx", "Rock.Trx", true},
        {"*.TRX", "ROCK.IDX", false},
        {"*.TRX", "ROCK", false},
        {"*.*", "ROCK", true},
        {"*.*", "A.B", true},
        {"*", "ROCK", true},
        {"*", "ROCK.TRX", false},
        {"R?CK.*", "ROCK.TRX", true},
        {"R?CK.*", "RCK.TRX", false},
        {"ROCK?.TRX", "ROCK.TRX", true},
        {"RO*X.TRX", "ROCK.TRX", true},
        {"*.TR?", "A.TR", true},
        {"*.*", "TOOLONGNAME.TRX", false},
        {"*.*", "A.B.C", false},
        {"*.*", ".HIDDEN", false},
        {"*.*", "A.TOOL", false},
    };
    // The pattern and name go into each failure message, so a failing row can be found among the
    // cases.
    for (const Case& c : cases)
        EXPECT_EQ(platform::pcwildmatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(PcFindDir, ListsUpperCaseNamesWithTheirKinds) {
    support::TempDir tmp{"opalFind"};
    const fs::path root = tmp.path();
    fs::create_directory(root / "Sub");
    std::ofstream(root / "Rock.trx") << "x";
    std::ofstream(root / "ROCK.TRX") << "x"; // same PC name: only one is listed
    std::ofstream(root / "bad\\name") << "x";
    std::string pc = "C:\\TMP\\" + root.filename().string();

    std::vector<platform::PcFindEntry> found;
    ASSERT_TRUE(platform::pcfinddir(pc, found));
    std::vector<std::string> names;
    for (const auto& e : found) {
        // Folding the kind flags into each name lets one sorted comparison check names and kinds
        // together.
        names.push_back(e.name + (e.directory ? "/dir" : "") + (e.file ? "/file" : ""));
    }
    std::sort(names.begin(), names.end());
    // "." and ".." are listed as directories, names are upper-cased, and the two spellings of
    // ROCK.TRX collapse to one entry. "bad\name" is left out because a backslash cannot sit in a
    // PC name component.
    EXPECT_EQ(names, (std::vector<std::string>{"../dir", "./dir", "ROCK.TRX/file", "SUB/dir"}));

    // A file, a missing directory and a drive other than C are all refused.
    EXPECT_FALSE(platform::pcfinddir(pc + "\\ROCK.TRX", found));
    EXPECT_FALSE(platform::pcfinddir(pc + "\\MISSING", found));
    EXPECT_FALSE(platform::pcfinddir("D:\\", found));
    // At the drive root there is no "." or "..", so none may be listed.
    ASSERT_TRUE(platform::pcfinddir("C:\\", found));
    for (const auto& e : found)
        EXPECT_TRUE(e.name != "." && e.name != "..");
}

} // namespace
