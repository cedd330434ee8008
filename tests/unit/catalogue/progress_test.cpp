// The progress line shown while indexes are built.
#include "catalogue/album.h"
#include "config/factory.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "toolkit/toolkit.h"
#include "toolkit/windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens a window where the rebuild window goes, with its first line already written, so each test
// can watch catprogress replace or leave that line.
class Progress : public ::testing::Test {
  protected:
    platform::HeadlessScope con;

    void SetUp() override {
        twvideoinit();
        appconfig = cfgfactoryblock();
        // A title attribute distinct from the window's own, so the attribute checks below show the
        // progress text was drawn in it.
        appconfig.windowTitleAttr = 0x4E;
        // The rebuild window: rows 11-13, columns 25-53, interior 27 wide on row 12.
        ASSERT_GT(twopen(11, 25, 13, 53, 0, (0x17L << 16) | 0x1F), 0);
        twprintat(0, 0, 0x17, "Rebuilding \"ROCK.IDX\"");
        // No record has been reported yet.
        catlastprogress = 0;
    }
    void TearDown() override {
        twcloseall();
        dbmrebuilding = 0;
        catindexcounter = 0;
        appconfig = cfgfactoryblock();
    }
    // The interior of row 12: columns 26 to 52.
    std::string line() { return con->text(12, 26, 27); }
};

TEST_F(Progress, EveryTenthRecordReplacesTheFirstLine) {
    // 7 is not a multiple of ten, so neither the line nor catlastprogress changes.
    catprogress(7);
    EXPECT_EQ(line(), "Rebuilding \"ROCK.IDX\"      ");
    EXPECT_EQ(catlastprogress, 0);

    catprogress(10);
    // "Processing Record: 10" is 21 long: centred from column 27 / 2 - 21 / 2 = 3.
    EXPECT_EQ(line(), "   Processing Record: 10   ");
    EXPECT_EQ(con->attr(12, 26 + 3), 0x4E);
    EXPECT_EQ(con->attr(12, 26 + 23), 0x4E);
    EXPECT_EQ(catlastprogress, 10);

    // 11 is skipped as 7 was, leaving the line from 10.
    catprogress(11);
    EXPECT_EQ(line(), "   Processing Record: 10   ");
    EXPECT_EQ(catlastprogress, 10);
}

TEST_F(Progress, RebuildShowsTheIndexNumber) {
    dbmrebuilding = 1;
    catindexcounter = 3;
    // While rebuilding, the line names the index as well; "Index: 12, Record: 1230" is 23 long and
    // starts at 13 - 11 = 2 too.
    catprogress(20);
    // "Index:  3, Record:  20" is 22 long: from column 13 - 11 = 2.
    EXPECT_EQ(line(), "  Index:  3, Record:  20   ");
    catindexcounter = 12;
    catprogress(1230);
    EXPECT_EQ(line(), "  Index: 12, Record: 1230  ");
    EXPECT_EQ(con->attr(12, 26 + 2), 0x4E);
}

} // namespace
