/*
 * Checks how database names are mapped to files. A name may use a drive letter, backslashes or any
 * letter case and still reach the one database whose files sit in the fixture's working directory.
 * Every spelling of it must find the same open handle, and a relative name is resolved against the
 * current directory. Names that cannot be built or mapped to a single place are refused in the
 * same way by create, open and erase.
 */
#include "isamfixture.h"

#include "platform/fileio.h"

namespace {

using isamtest::Fields;

// Rewrites a Linux path in drive-letter form: with upper it gets "C:", backslashes and capitals,
// otherwise "c:", slashes and small letters, so "/tmp/a" becomes "C:\TMP\A" or "c:/tmp/a"; only
// ASCII letters change case.
std::string pcform(std::string linux, bool upper) {
    for (char& c : linux) {
        if (c == '/')
            c = upper ? '\\' : '/';
        else if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return (upper ? "C:" : "c:") + linux;
}

class IsamNames : public isamtest::IsamTest {
  protected:
    void SetUp() override {
        IsamTest::SetUp();
        std::filesystem::create_directory(path("Music"));
        // Both names spell the "Music" directory created above in a case that differs from its
        // own, so they can only reach it if the engine matches directories regardless of case.
        capitals = pcform(dir, true) + "\\MUSIC\\ROCK";
        lower = pcform(dir, false) + "/music/rock";
    }
    std::string capitals, lower;
};

TEST_F(IsamNames, LowerCaseWithSlashesIsTheSameDatabaseAsCapitalsWithBackslashes) {
    IsamDb* db = isamcreate(capitals.c_str(), 512, Fields{"Title"});
    ASSERT_NE(db, nullptr) << isamerrstr(isamerror);
    // The files get capital names with the TRX and IDX extensions inside the directory that
    // already exists.
    EXPECT_TRUE(platform::fileexists(path("Music/ROCK.TRX").c_str()));
    EXPECT_TRUE(platform::fileexists(path("Music/ROCK.IDX").c_str()));
    EXPECT_EQ(std::string(isamdataname(db)), capitals + ".TRX");
    // The other spelling finds the handle already open, so a second open of it is refused as in
    // use.
    EXPECT_EQ(isamfinddb(lower.c_str()), db);
    EXPECT_EQ(isamopen(lower.c_str()), nullptr);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    ASSERT_EQ(isamadd(db, nullptr, Fields{"Blue"}), ISAM_OK);
    ASSERT_EQ(isamclose(db), ISAM_OK);

    // Reopening by the other spelling reads back the record added under the first.
    db = isamopen(lower.c_str());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(isamerror, ISAME_NONE);
    IsamIndex* phys = isamindex(db, "Physical Index");
    ASSERT_EQ(isamfirst(db, phys), ISAM_OK);
    EXPECT_EQ(readrecord(db, phys, 1), std::vector<std::string>{"Blue"});
}

TEST_F(IsamNames, RelativeNamesResolveAgainstTheWorkingDirectory) {
    // The test's working directory moves into "Music", so the bare name "rock" resolves there.
    std::filesystem::current_path(path("Music"));
    IsamDb* db = isamcreate("rock", 512, Fields{"Title"});
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(std::string(isamdataname(db)), capitals + ".TRX");
    EXPECT_EQ(isamfinddb("..\\MUSIC\\ROCK.DAT"), db); // the extension is replaced
}

TEST_F(IsamNames, NamesThatCannotBeBuiltOrMappedAreRefused) {
    // The new directory differs from "Music" only in case, which makes the second name below
    // ambiguous.
    std::filesystem::create_directory(path("music")); // "MUSIC" now matches two directories
    const std::string cases[] = {
        "ABCDEFGHI",                              // base of nine characters
        pcform(dir, true) + "\\MUSIC\\ROCK",      // ambiguous
        "D:\\MUSIC\\ROCK",                        // no such drive
        "C:\\" + std::string(70, 'X') + "\\ROCK", // directory too long
    };
    // Each bad name must fail with the same error whether it is created, opened or erased.
    for (const std::string& name : cases) {
        EXPECT_EQ(isamcreate(name.c_str(), 512, Fields{"F"}), nullptr) << name;
        EXPECT_EQ(isamerror, ISAME_BADNAME) << name;
        EXPECT_EQ(isamopen(name.c_str()), nullptr) << name;
        EXPECT_EQ(isamerror, ISAME_BADNAME) << name;
        EXPECT_EQ(isamerase(name.c_str()), ISAM_FAILED);
        EXPECT_EQ(isamerror, ISAME_BADNAME) << name;
    }
}

} // namespace
