// The status line's texts for the items of the main menu, with the database name, the
// printer port and the save file filled in.
#include "config/factory.h"
#include "shell/app.h"
#include "shell/statusline.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

class StatusLine : public ::testing::Test {
  protected:
    void SetUp() override { appconfig = cfgfactoryblock(); }
    void TearDown() override { appconfig = cfgfactoryblock(); }
};

TEST_F(StatusLine, StatusTextsFillInNamesAndPort) {
    std::strcpy(appconfig.defaultDatabase, "C:\\MUSIC\\ROCK");
    std::strcpy(appconfig.defaultFileName, "C:\\OUT\\LIST.TXT");
    appconfig.printerPort = 0;
    EXPECT_EQ(appstatustext(STATUS_BAR, 2), "Add Records to \"ROCK\"");
    EXPECT_EQ(appstatustext(STATUS_FIRST, 601), "Compress \"ROCK\"");
    EXPECT_EQ(appstatustext(STATUS_FIRST, 500), "Print All Records [LPT1]");
    EXPECT_EQ(appstatustext(STATUS_FIRST, 501), "Save All Records to \"LIST.TXT\"");
    appconfig.printerPort = 1;
    EXPECT_EQ(appstatustext(STATUS_FIRST, 5002), "Print All Records on 2x4 Rolodex Cards [LPT2]");
    EXPECT_EQ(appstatustext(STATUS_SECOND, 4003), "Scan for the \"Closest\" Match");
    EXPECT_EQ(appstatustext(STATUS_BAR, 300), "");
}

} // namespace
