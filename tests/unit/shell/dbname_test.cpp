#include "shell/app.h"
#include "shell/opendb.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(DatabaseName, CompletedFromTheCurrentDirectoryOnlyWithoutDriveAndDirectory) {
    struct Case {
        const char* given;
        const char* curdir;
        const char* full;
    };
    const Case cases[] = {
        {"rock", "C:\\MUSIC", "C:\\MUSIC\\ROCK"},
        {"rock", "C:\\", "C:\\ROCK"}, // the root: no doubled backslash
        {"c:\\data\\rock.trx", "C:\\MUSIC", "C:\\DATA\\ROCK"},
        {"sub\\rock", "C:\\MUSIC", "SUB\\ROCK"}, // a relative directory is kept
        {"sub/rock.idx", "C:\\MUSIC", "SUB\\ROCK"},
        {"b:other", "C:\\MUSIC", "B:OTHER"}, // a drive alone is not completed
        {"\\top\\Jazz.Db", "C:\\MUSIC", "\\TOP\\JAZZ"},
        {"SPINFILE", "C:\\HOME\\ANNA", "C:\\HOME\\ANNA\\SPINFILE"},
    };
    for (const Case& c : cases) {
        std::string full;
        EXPECT_TRUE(appdbname(c.given, c.curdir, full)) << c.given;
        EXPECT_EQ(full, c.full) << c.given;
    }
}

TEST(DatabaseName, RefusedRatherThanCutPastSeventyNineCharacters) {
    std::string curdir = "C:\\" + std::string(75, 'D');
    std::string full;
    EXPECT_TRUE(appdbname("rock", curdir.substr(0, 74), full));
    EXPECT_EQ(full.size(), 79u);
    EXPECT_FALSE(appdbname("rocks", curdir.substr(0, 74), full));
}

TEST(DatabaseName, BaseName) {
    EXPECT_EQ(appbasename("C:\\MUSIC\\ROCK"), "ROCK");
    EXPECT_EQ(appbasename("B:OTHER"), "OTHER");
    EXPECT_EQ(appbasename("SPINFILE.FIL"), "SPINFILE");
}

} // namespace

TEST(HelpFileName, BesideTheProgramAsAPcName) {
    const struct {
        const char* dir;
        const char* name;
    } cases[] = {
        {"/opt/opaltune/bin/", "C:\\OPT\\OPALTUNE\\BIN\\SPINFILE.HLP"},
        {"/", "C:\\SPINFILE.HLP"},
        // Unknown directory: the help file is looked for in the current one.
        {"", "SPINFILE.HLP"},
        // A backslash cannot be part of a PC name: the Linux directory is used as it is.
        {"/odd\\dir/", "/odd\\dir/SPINFILE.HLP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apphelpfilename(c.dir), c.name) << c.dir;
}
