// The record view's steps on the headless console over a real album database: the exact
// and scan modes the locate commands use, and the change date as page 1 shows it.
#include "catalogue/album.h"
#include "catalogue/entry.h"
#include "catalogue/view.h"
#include "catalogue/view_internal.h"
#include "config/factory.h"
#include "engine/cbt/cbt.h"
#include "engine/isam/isamcheck.h"
#include "platform/fileio.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "tests/support/tempdir.h"
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class ViewSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        twvideoinit();
        appconfig = cfgfactoryblock();
        std::snprintf(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase, "%s", "VIEW");
        twflushkeys();
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("key script ran dry"); });
        curdb = isamcreate("VIEW", 512, catfieldnames);
        ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
        ASSERT_EQ(catbuildindexes(curdb), ISAM_OK) << isamerrstr(isamerror);
        curindex = isamindex(curdb, "Artist");
        // Artists in index order, each with a title that tells them apart.
        for (const char* artist : {"Abba", "Beatles", "beatles", "Bread", "Cream"}) {
            catclear();
            std::snprintf(catrecord.artist, sizeof catrecord.artist, "%s", artist);
            std::snprintf(catrecord.title, sizeof catrecord.title, "%s album", artist);
            cattotals();
            ASSERT_TRUE(catadd());
        }
    }
    void TearDown() override {
        locateexact = locatescan = browsing = 0;
        catsearchvalues = nullptr;
        twcloseall();
        // The page windows went with the rest; the next test opens its own.
        catviewpage1win = catviewpage2win = 0;
        twflushkeys();
        isamexit();
        curdb = nullptr;
        curindex = nullptr;
    }

    // Runs a step that must show text in a message box, answered with Enter.
    void expectmessage(void (*step)(), const char* text) {
        bool seen = false;
        con->pushaction([&](platform::HeadlessConsole& c) { seen = c.find(text); });
        con->pushkey(KC_ENTER);
        step();
        EXPECT_TRUE(seen) << text;
        EXPECT_EQ(con->scriptleft(), 0u);
    }
    // The title of the album page 1 shows (interior row 1, column 3 of the page).
    std::string shown() {
        const std::string row = con->text(3, 4, 40);
        const size_t close = row.find('"', 1);
        return row[0] == '"' && close != std::string::npos ? row.substr(1, close - 1) : "";
    }
    void positionon(const char* artist) {
        const char* key[] = {artist, nullptr};
        ASSERT_EQ(isamfind(curdb, curindex, const_cast<IsamFields>(key)), ISAM_FOUND);
        ASSERT_EQ(isammark(curdb, curindex), ISAM_OK);
    }

    platform::HeadlessScope con;
    support::TempDir dir{"opal-view"};
    support::WorkingDir cwd{dir.path()};
};

TEST_F(ViewSteps, ExactModeStaysOnTheMatchingKeys) {
    // "Beatles" and "beatles" are one key: keys ignore letter case.
    const char* values[] = {"BEATLES", nullptr};
    catsearchvalues = const_cast<IsamFields>(values);
    locateexact = 1;
    positionon("Beatles");

    catlast();
    EXPECT_EQ(shown(), "beatles album");
    expectmessage(catnext, "Last Record!");
    catprev();
    EXPECT_EQ(shown(), "Beatles album");
    expectmessage(catprev, "First Record!");
    // The cursor went back: Next is the second match again, and Last stays there.
    catnext();
    EXPECT_EQ(shown(), "beatles album");
    catfirst();
    EXPECT_EQ(shown(), "Beatles album");
    EXPECT_TRUE(catkeymatch(3));
    EXPECT_EQ(isamcheck(curdb), "");
}

TEST_F(ViewSteps, ScanModeSkipsAlbumsWhoseKeyLacksTheValues) {
    const char* values[] = {"ea", nullptr};
    catsearchvalues = const_cast<IsamFields>(values);
    locatescan = 1;

    catfirst();
    EXPECT_EQ(shown(), "Beatles album");
    catnext();
    EXPECT_EQ(shown(), "beatles album");
    catnext();
    EXPECT_EQ(shown(), "Bread album");
    catnext();
    EXPECT_EQ(shown(), "Cream album");
    // Nothing after Cream matches: the end is reported and the cursor is back on Cream.
    expectmessage(catnext, "Last Record!");
    catprev();
    EXPECT_EQ(shown(), "Bread album");
    catlast();
    EXPECT_EQ(shown(), "Cream album");

    // Abba lacks the values: First skips it, and the key test says so.
    positionon("Abba");
    con->pushaction([](platform::HeadlessConsole&) {});
    con->pushkey(KC_ENTER);
    EXPECT_FALSE(catkeymatch(0));
    const char* none[] = {"zz", nullptr};
    catsearchvalues = const_cast<IsamFields>(none);
    catclear();
    catfirst(); // no match anywhere: silently nothing shown
    EXPECT_EQ(catrecord.title[0], 0);
}

TEST_F(ViewSteps, ScanThatCannotGetBackToItsMarkTellsTheError) {
    // Nothing matches and no entry of this index was ever marked: the way back fails, and
    // the user is told rather than left on an end the view does not show.
    const char* values[] = {"zz", nullptr};
    catsearchvalues = const_cast<IsamFields>(values);
    locatescan = 1;
    ASSERT_EQ(isamfirst(curdb, curindex), ISAM_OK);
    std::vector<std::string> screen;
    con->pushaction([&](platform::HeadlessConsole& c) { screen = c.rows(); });
    con->pushkey(KC_ENTER);
    EXPECT_FALSE(catscanstep(true, false));
    ASSERT_EQ(isamerror, ISAME_CBTERROR);
    const std::string told = cberrorstr(cberror);
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [&](const std::string& row) {
        return row.find(told) != std::string::npos;
    })) << told;
    EXPECT_EQ(con->scriptleft(), 0u);
}

TEST_F(ViewSteps, BrowseModeWalksEveryAlbumAndNoModeIsAnError) {
    browsing = 1;
    catlast();
    EXPECT_EQ(shown(), "Cream album");
    expectmessage(catnext, "Last Record!");
    catfirst();
    EXPECT_EQ(shown(), "Abba album");
    expectmessage(catprev, "First Record!");
    catnext();
    EXPECT_EQ(shown(), "Beatles album");

    // A print run walking the albums quietly: First does not draw, Next does not report.
    viewquiet = 1;
    catlast();
    catfirst();
    EXPECT_STREQ(catrecord.title, "Abba album");
    EXPECT_EQ(shown(), "Cream album");
    catlast();
    catnext(); // past the end, with no box to answer
    EXPECT_EQ(con->scriptleft(), 0u);
    viewquiet = 0;

    browsing = 0;
    expectmessage(catfirst, "Error in Locating Head Record");
    expectmessage(catlast, "Error in Locating Tail Record");
}

TEST_F(ViewSteps, FailedRewriteAfterEditKeepsShowingTheStoredAlbum) {
    browsing = 1;
    catfirst();
    ASSERT_EQ(shown(), "Abba album");
    // Empty the title, type another, finish with F10; every write then fails.
    con->pushkey(KC_CTRL_U);
    for (const char* c = "Changed"; *c; ++c)
        con->pushkey(twasciiscan[static_cast<unsigned char>(*c)] << 8 | *c);
    con->pushaction([](platform::HeadlessConsole&) {
        platform::setfilewritehook([](int, int64_t, size_t) -> long { return -1; });
    });
    con->pushkey(KC_F10);
    bool reported = false;
    con->pushaction([&](platform::HeadlessConsole& c) {
        reported = c.find("Error Adding Record to");
        platform::setfilewritehook(nullptr);
    });
    con->pushkey(KC_ENTER);
    catedit();
    EXPECT_TRUE(reported);
    EXPECT_EQ(con->scriptleft(), 0u);
    EXPECT_EQ(catediting, 0);
    // Nothing new was stored, and the view says so rather than showing the unsaved title.
    EXPECT_STREQ(catrecord.title, "Abba album");
    EXPECT_EQ(shown(), "Abba album");
    catnext();
    EXPECT_EQ(shown(), "Beatles album");
}

TEST(ViewDate, MonthDayAndTwoDigitYearInLocalTime) {
    const char* tz = std::getenv("TZ");
    const std::string saved = tz ? tz : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case& c :
         {Case{" 900000000", "07/09/98"}, Case{"1000000000", "09/09/01"},
          Case{"         0", "01/01/70"}, Case{"", "01/01/70"}, Case{"4102444800", "01/01/00"}}) {
        EXPECT_EQ(catviewdatetext(c.stored), c.shown) << c.stored;
    }
    if (tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
