// The album entry screen on the headless console, over a real album database: what the
// pages show, how each ending key behaves, the pick lists, and what ends up stored.
#include "catalogue/album.h"
#include "catalogue/entry.h"
#include "catalogue/entry_internal.h"
#include "config/factory.h"
#include "engine/isam/isamcheck.h"
#include "platform/fileio.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "tests/support/screenrows.h"
#include "tests/support/tempdir.h"
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Stored {
    std::string title, artist, category, year, format, comments;
    std::vector<std::string> fields; // every field, in order
};

class Entry : public ::testing::Test {
  protected:
    void SetUp() override {
        twvideoinit();
        appconfig = cfgfactoryblock();
        std::snprintf(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase, "%s",
                      "C:\\MUSIC\\rock");
        twflushkeys();
        twesc = 0;
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("key script ran dry"); });
        curdb = isamcreate("ROCK", 512, catfieldnames);
        ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
        ASSERT_EQ(catbuildindexes(curdb), ISAM_OK) << isamerrstr(isamerror);
        catediting = 0;
        catclear();
    }
    void TearDown() override {
        twcloseall();
        // The screen's windows went with the desktop; the next test opens its own.
        catpage1win = catpage2win = 0;
        twflushkeys();
        isamexit();
        curdb = nullptr;
        curindex = nullptr;
    }

    void key(int k) { con->pushkey(k); }
    void type(const char* s) {
        for (; *s; ++s)
            key(twasciiscan[static_cast<unsigned char>(*s) & 0x7F] << 8 |
                static_cast<unsigned char>(*s));
    }
    // Stops the boxes that discard keys typed ahead from eating the rest of the script, and
    // takes the screen as it is at that moment.
    void shot() {
        con->pushaction([this](platform::HeadlessConsole& c) {
            shots.push_back(c.rows());
            attrshots.push_back({c.attrs(1), c.attrs(3)});
        });
    }
    void tabs(int n) {
        for (int i = 0; i < n; ++i)
            key(KC_TAB);
    }
    // From the title to the year, closing the category list on the way.
    void toyear() {
        tabs(2);
        key(KC_ESC);
        key(KC_TAB);
    }
    // From the title to song 1, closing both lists on the way.
    void tosong1() {
        toyear();
        tabs(2);
        key(KC_ESC);
        key(KC_TAB);
    }
    // Runs the screen and checks that every scripted key was used.
    void run() {
        catentry();
        EXPECT_EQ(con->scriptleft(), 0u);
    }

    std::vector<Stored> stored() {
        std::vector<Stored> out;
        IsamIndex* index = isamindex(curdb, "Title");
        EXPECT_NE(index, nullptr);
        for (int r = isamfirst(curdb, index); r == ISAM_OK; r = isamnext(curdb, index)) {
            catclear();
            EXPECT_EQ(catload(curdb, index), ISAM_OK);
            Stored s{catrecord.title,
                     catrecord.artist,
                     catrecord.category,
                     catrecord.year,
                     catrecord.format,
                     catrecord.comments,
                     {}};
            for (int f = 0; f < catfieldcount; ++f)
                s.fields.emplace_back(catfields[f]);
            out.push_back(s);
        }
        EXPECT_EQ(isamcheck(curdb), "");
        return out;
    }

    platform::HeadlessScope con;
    std::vector<std::vector<std::string>> shots;
    std::vector<std::vector<std::string>> attrshots; // rows 1 and 3 of each shot, as [0] and [1]
    support::TempDir dir{"opal-entry"};
    support::WorkingDir cwd{dir.path()};
};

TEST_F(Entry, NewPageShowsLabelsBordersAndZeroedTimes) {
    shot();
    key(KC_ALT_Q);
    run();
    ASSERT_EQ(shots.size(), 1u);
    const auto& s = shots[0];
    // Interior row r is screen row r + 2, column c is screen column c + 1.
    EXPECT_EQ(s[3].substr(8, 6), "Title:");
    EXPECT_EQ(s[4].substr(7, 7), "Artist:");
    EXPECT_EQ(s[5].substr(5, 9), "Category:");
    EXPECT_EQ(s[3].substr(45, 9), "Year: 19 ");
    EXPECT_EQ(s[4].substr(44, 6), "Label:");
    EXPECT_EQ(s[5].substr(43, 7), "Format:");
    EXPECT_EQ(s[7].substr(4, 58), "              Side 1                                Side 2");
    const std::string rule = std::string(34, '\xC4') + "    " + std::string(34, '\xC4');
    EXPECT_EQ(s[8].substr(4, 72), rule);
    const std::vector<std::string> zerotimes(12, " 0:00");
    EXPECT_TRUE(support::rowsare(s, 9, 33, zerotimes));
    EXPECT_TRUE(support::rowsare(s, 9, 71, zerotimes));
    EXPECT_EQ(s[22].substr(4, 9), "Comments:");
    EXPECT_EQ(s[1].substr(65, 13), "[ F1 - Help ]");
    EXPECT_EQ(s[1].substr(1, 20), "\xCD[ Alt-Q to Quit ]\xCD\xCD");
    EXPECT_EQ(s[24].substr(1, 27), "\xCD[ Adding to \"ROCK\" ]\xCD\xCD\xCD\xCD\xCD\xCD");
    EXPECT_EQ(s[24].substr(54, 24), "[ PgDn - Sides 3 and 4 ]");
    // Cells of rows 1 and 3 against settings (copied: the block is packed).
    auto attr = [&](int row, int col) {
        return static_cast<unsigned char>(attrshots[0][row][col]);
    };
    EXPECT_EQ(attr(1, 8), int{appconfig.inputDescriptionAttr});
    EXPECT_EQ(attr(1, 15), int{appconfig.inputFieldAttr}); // the title field is active
    EXPECT_EQ(attr(1, 53), int{appconfig.inputTextAttr});
    EXPECT_EQ(attr(0, 3), int{appconfig.windowTitleAttr});
    EXPECT_EQ(attr(0, 19), int{appconfig.windowBorderAttr});
    // Leaving hides the screen again.
    EXPECT_FALSE(con->find("Title:"));
    EXPECT_TRUE(stored().empty());
}

TEST_F(Entry, AltQOnAnUntouchedFormLeavesWithoutAQuestion) {
    key(KC_ALT_Q);
    const int bells = con->bells();
    run();
    EXPECT_EQ(con->bells(), bells);
    EXPECT_EQ(catquit, 1);
    EXPECT_EQ(catpage, 1);
    EXPECT_TRUE(stored().empty());
}

TEST_F(Entry, F10OnAnUntouchedFormSaysBlankAndStoresNothing) {
    key(KC_F10);
    shot();
    key(KC_ENTER); // closes the message
    shot();
    key(KC_ALT_Q);
    run();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0][12].find(" All Fields Are Blank! [Record Not Saved]"), std::string::npos);
    EXPECT_EQ(shots[1][12].find("All Fields Are Blank!"), std::string::npos);
    EXPECT_NE(shots[1][3].find("Title:"), std::string::npos);
    EXPECT_TRUE(stored().empty());
}

TEST_F(Entry, AltQAfterATitleAsksAndEnterStoresIt) {
    type("  abbey road  ");
    const int bells = con->bells();
    key(KC_ALT_Q);
    shot();
    key(KC_ENTER);
    run();
    EXPECT_GT(con->bells(), bells);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0][12].find(" Warning!  Record not saved.  Save now? Y"), std::string::npos);
    auto albums = stored();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].title, "Abbey Road"); // trimmed, mixed case by default
    EXPECT_EQ(albums[0].fields[FLD_TOTALMINUTES], "0");
    EXPECT_EQ(albums[0].fields[FLD_TOTALSECONDS], "00");
    const long stamp = std::strtol(albums[0].fields[FLD_DATEMODIFIED].c_str(), nullptr, 10);
    EXPECT_EQ(albums[0].fields[FLD_DATEMODIFIED].size(), 10u);
    EXPECT_LE(std::labs(stamp - static_cast<long>(time(nullptr))), 5);
}

TEST_F(Entry, AltQAfterATitleAnsweredNoStoresNothing) {
    type("Revolver");
    key(KC_ALT_Q);
    shot();
    type("n");
    run();
    EXPECT_TRUE(stored().empty());
}

TEST_F(Entry, CommentAloneWithF10IsStoredAndTheFormStartsAgain) {
    key(KC_CTRL_END); // the comment is the last field
    key(KC_HOME);
    type("first pressing");
    key(KC_F10);
    shot();
    key(KC_ALT_Q);
    run();
    auto albums = stored();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].comments, "first pressing"); // typed as is: no case rule
    EXPECT_EQ(albums[0].title, "");
    // Untitled song lines lose the zeros the form showed.
    EXPECT_EQ(albums[0].fields[catminutesfield(1)], "");
    EXPECT_EQ(albums[0].fields[catsecondsfield(48)], "");
    // The next album starts on an empty form.
    EXPECT_EQ(shots[0][22].find("first pressing"), std::string::npos);
}

TEST_F(Entry, SongTimesAndRefusedSeconds) {
    tosong1();
    type("come together");
    key(KC_TAB);
    type("4");
    key(KC_ENTER); // a single digit is right-justified on Enter
    type("9725");  // 9 and 7 refused as tens of seconds; the last digit moves on to song 2
    type("something");
    key(KC_F10);
    key(KC_ALT_Q);
    run();
    auto albums = stored();
    ASSERT_EQ(albums.size(), 1u);
    const auto& f = albums[0].fields;
    EXPECT_EQ(f[catsongfield(1)], "Come Together");
    EXPECT_EQ(f[catminutesfield(1)], "4");
    EXPECT_EQ(f[catsecondsfield(1)], "25");
    EXPECT_EQ(f[catminutesfield(2)], "0");
    EXPECT_EQ(f[catsecondsfield(2)], "00");
    EXPECT_EQ(f[catsideminutesfield(1)], "4");
    EXPECT_EQ(f[catsidesecondsfield(1)], "25");
    EXPECT_EQ(f[FLD_TOTALMINUTES], "4");
    EXPECT_EQ(f[FLD_TOTALSECONDS], "25");
}

TEST_F(Entry, PagesKeepWhatWasTyped) {
    type("Abbey Road");
    key(KC_HOME);
    tosong1();
    type("side one song");
    key(KC_PGDN);
    shot();
    type("Side three song");
    key(KC_TAB);
    type("12");
    key(KC_PGUP);
    shot();
    key(KC_PGDN);
    shot();
    key(KC_F10);
    key(KC_ALT_Q);
    run();
    ASSERT_EQ(shots.size(), 3u);
    // Page 2 covers the songs of page 1; its heading and hint follow the page.
    EXPECT_EQ(shots[0][7].substr(4, 58),
              "              Side 3                                Side 4");
    EXPECT_EQ(shots[0][24].substr(54, 24), "[ PgUp - Sides 1 and 2 ]");
    EXPECT_EQ(shots[0][9].substr(4, 28), std::string(28, ' '));
    EXPECT_EQ(shots[0][9].substr(33, 5), " 0:00");
    EXPECT_EQ(shots[0][3].substr(15, 10), "Abbey Road"); // the title block stays in view
    EXPECT_EQ(shots[1][9].substr(4, 13), "Side One Song");
    EXPECT_EQ(shots[1][3].substr(15, 10), "Abbey Road");
    EXPECT_EQ(shots[1][24].substr(54, 24), "[ PgDn - Sides 3 and 4 ]");
    EXPECT_EQ(shots[2][9].substr(4, 15), "Side Three Song");
    EXPECT_EQ(shots[2][9].substr(33, 5), "12:00");
    auto albums = stored();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].fields[catsongfield(1)], "Side One Song");
    EXPECT_EQ(albums[0].fields[catsongfield(25)], "Side Three Song");
    EXPECT_EQ(albums[0].fields[catminutesfield(25)], "12");
    EXPECT_EQ(albums[0].fields[catsideminutesfield(3)], "12");
}

TEST_F(Entry, PageKeyWithAHalfTypedYearStaysUntilTheYearIsWhole) {
    toyear();
    type("6");    // one digit of the year
    key(KC_PGDN); // refused: the year is incomplete
    type("9");
    key(KC_PGDN);
    shot();
    key(KC_F10);
    key(KC_ALT_Q);
    run();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0][7].substr(4, 58),
              "              Side 3                                Side 4");
    auto albums = stored();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].year, "69");
}

TEST_F(Entry, TitlesAreStoredAsTypedWithoutMixedCase) {
    appconfig.mixedCase = 0;
    type("the white album");
    key(KC_TAB);
    type("the beatles");
    key(KC_F10);
    key(KC_ALT_Q);
    run();
    auto albums = stored();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].title, "the white album");
    EXPECT_EQ(albums[0].artist, "the beatles");
}

TEST_F(Entry, EnterOnTheLastFieldAsksForConfirmation) {
    type("Help");
    key(KC_CTRL_END);
    key(KC_ENTER);
    shot();
    type("n"); // back to the same page, as typed
    shot();
    key(KC_CTRL_ENTER);
    shot();
    type("y");
    key(KC_ALT_Q);
    run();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(shots[0][12].find(" Is this information correct? N"), std::string::npos);
    EXPECT_EQ(shots[1][3].substr(15, 4), "Help");
    EXPECT_EQ(shots[1][12].find("correct?"), std::string::npos);
    EXPECT_NE(shots[2][12].find(" Is this information correct? N"), std::string::npos);
    auto albums = stored();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].title, "Help");
}

TEST_F(Entry, FormatListChangesHeadingAndHintAtOnce) {
    toyear(); // Esc closes the category list and leaves the field as it was
    tabs(2);
    shot(); // the format list is up
    type("c");
    shot();
    key(KC_PGDN);
    shot();
    key(KC_F10);
    key(KC_ALT_Q);
    run();
    ASSERT_EQ(shots.size(), 3u);
    // The list opens under the field with the configured formats.
    EXPECT_EQ(shots[0][7].substr(45, 5), "Album");
    EXPECT_EQ(shots[0][8].substr(45, 2), "CD");
    EXPECT_EQ(shots[1][7].substr(4, 72), std::string(33, ' ') + "Disk 1" + std::string(33, ' '));
    EXPECT_EQ(shots[1][24].substr(54, 24), "[ PgDn -    Disk 2     ]");
    EXPECT_EQ(shots[1][5].substr(51, 2), "CD");
    EXPECT_EQ(shots[2][7].substr(4, 72), std::string(33, ' ') + "Disk 2" + std::string(33, ' '));
    EXPECT_EQ(shots[2][24].substr(54, 24), "[ PgUp -    Disk 1     ]");
    auto albums = stored();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].format, "CD");
    EXPECT_EQ(albums[0].category, "");
}

TEST_F(Entry, FormatTypedByHandCountsOnlyWhenThePageIsDrawnAgain) {
    toyear();
    tabs(2);
    type("o"); // Other: the field is left empty for typing
    type("cd");
    shot();
    key(KC_PGDN);
    shot();
    key(KC_F10);
    key(KC_ALT_Q);
    run();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0][5].substr(51, 2), "Cd");
    EXPECT_EQ(shots[0][7].substr(4, 58),
              "              Side 1                                Side 2");
    EXPECT_EQ(shots[1][7].substr(4, 72), std::string(33, ' ') + "Disk 2" + std::string(33, ' '));
    EXPECT_EQ(shots[1][24].substr(54, 24), "[ PgUp -    Disk 1     ]");
}

TEST_F(Entry, CategoryListQuickLettersAndOther) {
    // The factory categories give Country & Western the letter o (C went to Classical),
    // which leaves t for Other.
    tabs(2);
    type("o");
    key(KC_F10);
    tabs(2);
    type("t");
    key(KC_TAB);
    shot();
    key(KC_F10);
    shot();
    key(KC_ENTER);
    key(KC_ALT_Q);
    run();
    auto albums = stored();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].category, "Country & Western");
    // Other empties the field for typing; nothing else on that form, so it is blank.
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0][5].substr(15, 27), std::string(27, ' '));
    EXPECT_NE(shots[1][12].find("All Fields Are Blank!"), std::string::npos);
}

TEST_F(Entry, HeadingsFollowTheFormatClass) {
    const std::string spaced = "              Side 1                                Side 2";
    EXPECT_EQ(std::string(catheadingtext(1, "")), spaced);
    EXPECT_EQ(std::string(catheadingtext(1, "Album")), spaced);
    EXPECT_EQ(std::string(catheadingtext(2, "cassette")),
              "              Side 3                                Side 4");
    EXPECT_EQ(std::string(catheadingtext(1, "tape")),
              std::string(34, ' ') + "One" + std::string(35, ' '));
    EXPECT_EQ(std::string(catheadingtext(2, "Video 8")),
              std::string(34, ' ') + "Two" + std::string(35, ' '));
    EXPECT_EQ(std::string(cathinttext(1, "DAT")), "[ PgDn -     Two       ]");
    EXPECT_EQ(std::string(cathinttext(2, "Dat")), "[ PgUp -     One       ]");
    EXPECT_EQ(std::string(cathinttext(2, "cd-r")), "[ PgUp -    Disk 1     ]");
    char base[16];
    catbasename("C:\\MUSIC\\rock", base, sizeof base);
    EXPECT_STREQ(base, "ROCK");
    catbasename("SPINFILE", base, sizeof base);
    EXPECT_STREQ(base, "SPINFILE");
}

TEST_F(Entry, FailedStoreIsReportedAndEndsTheScreen) {
    platform::setfilewritehook([](int, int64_t, size_t) -> long { return -1; });
    type("Rubber Soul");
    key(KC_F10);
    // The report names the failed action, the database and the engine's error; after the
    // key that closes it nothing more: the screen must end on its own.
    const std::string report =
        std::string("Error Adding Record to \"rock\": ") + isamerrstr(ISAME_IOERROR);
    bool reported = false;
    con->pushaction([&](platform::HeadlessConsole& c) { reported = c.find(report); });
    key(KC_ENTER);
    run();
    platform::setfilewritehook(nullptr);
    EXPECT_TRUE(reported) << report;
    EXPECT_STREQ(catrecord.title, "Rubber Soul"); // kept for another try
    EXPECT_FALSE(con->find("Title:"));
}

TEST_F(Entry, WithoutTheArtistYearIndexNothingCanBeAdded) {
    isamexit();
    std::filesystem::remove("ROCK.TRX");
    std::filesystem::remove("ROCK.IDX");
    curdb = isamcreate("ROCK", 512, catfieldnames);
    ASSERT_NE(curdb, nullptr);
    shot();
    key(KC_ENTER); // closes the error window
    run();
    ASSERT_EQ(shots.size(), 1u);
    bool shown = false;
    for (const std::string& row : shots[0])
        shown = shown || row.find(isamerrstr(ISAME_UNKNOWNINDEX)) != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(con->find("Title:"));
}

class Editing : public Entry {
  protected:
    void SetUp() override {
        Entry::SetUp();
        std::strcpy(catrecord.title, "Let It Be");
        std::strcpy(catrecord.format, "CD");
        std::strcpy(catrecord.songs[0].title, "Two Of Us");
        std::strcpy(catrecord.songs[0].minutes, "3");
        std::strcpy(catrecord.songs[0].seconds, "36");
        catediting = 1;
    }
    void TearDown() override {
        catediting = 0;
        Entry::TearDown();
    }
};

TEST_F(Editing, AbortQuestionKeepsChangesOnNoAndQuitsOnYes) {
    shot();
    key(KC_END);
    type(" Naked");
    key(KC_ALT_Q);
    shot();
    key(KC_ENTER); // No, the default
    shot();
    key(KC_ALT_Q);
    shot();
    type("y");
    run();
    EXPECT_EQ(catquit, 1);
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[0][1].substr(2, 18), "[ Alt-Q to Abort ]");
    EXPECT_EQ(shots[0][24].substr(2, 25), "[ Editing \"ROCK\" ]\xCD\xCD\xCD\xCD\xCD\xCD\xCD");
    EXPECT_EQ(shots[0][7].substr(4, 72), std::string(33, ' ') + "Disk 1" + std::string(33, ' '));
    EXPECT_EQ(shots[0][9].substr(4, 9), "Two Of Us");
    EXPECT_EQ(shots[0][9].substr(33, 5), " 3:36");
    EXPECT_NE(shots[1][12].find(" Abort Edit? N"), std::string::npos);
    EXPECT_EQ(shots[2][3].substr(15, 15), "Let It Be Naked");
    EXPECT_TRUE(stored().empty()); // the view stores edits, never the form
}

TEST_F(Editing, F10HandsBackTheTrimmedAlbumWithTotals) {
    key(KC_F10);
    run();
    EXPECT_EQ(catquit, 0);
    EXPECT_STREQ(catrecord.title, "Let It Be");
    EXPECT_STREQ(catrecord.songs[0].seconds, "36");
    EXPECT_STREQ(catrecord.totalminutes, "3");
    EXPECT_STREQ(catrecord.totalseconds, "36");
    EXPECT_STREQ(catrecord.songs[1].minutes, "");
    EXPECT_TRUE(stored().empty());
}

TEST_F(Entry, QuitTextOverwritesTheAbortTextOfAnEarlierEdit) {
    catediting = 1;
    std::strcpy(catrecord.title, "x");
    key(KC_F10);
    catentry();
    catediting = 0;
    shot();
    key(KC_ALT_Q);
    run();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0][1].substr(1, 20), "\xCD[ Alt-Q to Quit ]\xCD\xCD");
    EXPECT_EQ(shots[0][24].substr(1, 27), "\xCD[ Adding to \"ROCK\" ]\xCD\xCD\xCD\xCD\xCD\xCD");
}

} // namespace
