// Start-up opening its database: the "Building" window while a new one is made, and the
// files of an existing one opened as they are.
#include "config/factory.h"
#include "engine/isam/isam.h"
#include "platform/headless_console.h"
#include "platform/pcnames.h"
#include "shell/app.h"
#include "shell/opendb.h"
#include "tests/support/tempdir.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const fields[] = {"Title", "Artist", nullptr};

platform::HeadlessConsole* screen = nullptr;
int defined = 0;
std::vector<std::string> shown; // rows 10-14 and 12's attributes while the indexes are made

int defineindexes(IsamDb*) {
    ++defined;
    shown.clear();
    for (int r = 10; r <= 14; ++r)
        shown.push_back(screen->row(r));
    shown.push_back(screen->attrs(12));
    return 1;
}

class OpenDb : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setconsole(&console);
        screen = &console;
        twvideoinit();
        appconfig = cfgfactoryblock();
        appschema = AppSchema{fields, nullptr, defineindexes};
        defined = 0;
    }
    void TearDown() override {
        if (curdb) isamclose(curdb);
        curdb = nullptr;
        isamexit();
        twcloseall();
        platform::setconsole(nullptr);
        appconfig = cfgfactoryblock();
        appschema = AppSchema{};
    }
    platform::HeadlessConsole console;
    support::TempDir tmp{"opendb"};
    const std::string dir = tmp.path();
    support::WorkingDir cwd{dir};
};

TEST_F(OpenDb, NewDatabaseIsBuiltBehindItsWindow) {
    std::strcpy(appconfig.defaultDatabase, "rock.trx");
    appopendb();
    ASSERT_NE(curdb, nullptr);
    EXPECT_EQ(defined, 1);
    EXPECT_TRUE(fs::is_regular_file(dir + "/ROCK.TRX"));
    EXPECT_TRUE(fs::is_regular_file(dir + "/ROCK.IDX"));
    std::string curdir;
    ASSERT_TRUE(platform::pccurrentdir(curdir));
    EXPECT_EQ(std::string(appconfig.defaultDatabase), curdir + "\\ROCK");

    // "Building ROCK.TRX and ROCK.IDX" is 30 long: columns 22 to 57, rows 10 to 14,
    // single frame, the text centred on the middle row over a cleared screen.
    ASSERT_EQ(shown.size(), 6u);
    const std::string message = "Building ROCK.TRX and ROCK.IDX";
    EXPECT_EQ(shown[0].substr(21, 38), " \xDA" + std::string(34, '\xC4') + "\xBF ");
    EXPECT_EQ(shown[2].substr(21, 38), " \xB3  " + message + "  \xB3 ");
    EXPECT_EQ(shown[4].substr(21, 38), " \xC0" + std::string(34, '\xC4') + "\xD9 ");
    const int text = appconfig.windowTextAttr;
    for (int c = 23; c < 23 + 30; ++c)
        EXPECT_EQ(shown[5][c], static_cast<char>(text)) << c;
    EXPECT_EQ(shown[5][0], static_cast<char>(text)); // the cleared screen around it
    // The window is gone afterwards.
    EXPECT_FALSE(console.find("Building"));
}

TEST_F(OpenDb, ExistingDatabaseIsOpenedAsItIs) {
    IsamDb* made = isamcreate("JAZZ", 512, fields);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(isamclose(made), ISAM_OK);
    auto size = fs::file_size(dir + "/JAZZ.TRX");
    std::strcpy(appconfig.defaultDatabase, "jazz");
    appopendb();
    ASSERT_NE(curdb, nullptr);
    EXPECT_EQ(defined, 0);
    EXPECT_EQ(isamfieldcount(curdb), 2);
    EXPECT_EQ(fs::file_size(dir + "/JAZZ.TRX"), size);
}

} // namespace
