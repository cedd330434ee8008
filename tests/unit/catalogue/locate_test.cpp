// Locating albums and songs on the headless console over a real album database: the index
// chosen for the filled texts, the substring test, the song search's lines and limit, and
// the song list's frame and hint.
#include "catalogue/album.h"
#include "catalogue/entry.h"
#include "catalogue/locate.h"
#include "catalogue/locate_internal.h"
#include "catalogue/view.h"
#include "catalogue/view_internal.h"
#include "config/factory.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "tests/support/tempdir.h"
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each case gives the offset at which catsubstr's returned pointer lies in text, or -1 when it
// returns null; for "ab" in "aab" the match tried at 0 fails on its second letter, and the one at
// 1 must still be found.
TEST(Substring, FindsTheTextAnywhereIgnoringTheCaseOfLettersOnly) {
    struct Case {
        const char* search;
        const char* text;
        int at; // -1: not found
    };
    const Case cases[] = {
        {"ea", "Beatles", 1},
        {"LES", "beatles", 4},
        {"beatles", "Beat", -1},
        {"", "Abba", 0},
        {"", "", 0},
        {"a", "", -1},
        {"ab", "aab", 1}, // a false start does not hide the match after it
        {"100%", "100% Pure", 0},
        {"%", "100 Pure", -1}, // '%' and '_' are characters, never patterns
        {"r_s", "Under Score", -1},
        {"r_s", "Under_Score", 4},
        // Bytes above 127 match only themselves: their letters are not folded.
        {"\x82t\x82", "\x90T\x82 \x82T\x82", 4},
        {"\xE1",
         "Stra\xE1"
         "e",
         4},
        {"\xFF\xFF", "\xFF", -1},
    };
    for (const Case& c : cases) {
        // The pointer difference turns the match back into an offset, so the case table can hold
        // plain numbers.
        const char* found = catsubstr(c.search, c.text);
        EXPECT_EQ(found ? static_cast<int>(found - c.text) : -1, c.at)
            << '"' << c.search << "\" in \"" << c.text << '"';
    }
}

// One album's typed fields for add; songs fills the song lines from the first, in order.
struct Stored {
    const char* title;
    const char* artist;
    const char* year;
    const char* label;
    const char* format;
    const char* comments;
    std::vector<const char*> songs;
};

// Each test gets a fresh LOC database with all its indexes in a temporary working directory, and
// TearDown puts the shared locate modes, search values and page windows back so no test sees
// another's state.
class Locate : public ::testing::Test {
  protected:
    void SetUp() override {
        twvideoinit();
        appconfig = cfgfactoryblock();
        // The default database name matches the one created below.
        std::snprintf(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase, "%s", "LOC");
        twflushkeys();
        // A test that reads more keys than it pushed fails at once with this exception instead of
        // waiting.
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("key script ran dry"); });
        curdb = isamcreate("LOC", 512, catfieldnames);
        ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
        ASSERT_EQ(catbuildindexes(curdb), ISAM_OK) << isamerrstr(isamerror);
        // catchooseindex reads these global texts, so they start empty in every test.
        std::memset(catsearchtitle, 0, sizeof catsearchtitle);
        std::memset(catsearchartist, 0, sizeof catsearchartist);
        std::memset(catsearchlabel, 0, sizeof catsearchlabel);
    }
    void TearDown() override {
        locateexact = locatescan = browsing = 0;
        catsearchvalues = nullptr;
        twcloseall();
        // twcloseall closed the page windows, so their handles are zeroed for the next test to
        // reopen them.
        catviewpage1win = catviewpage2win = 0;
        twflushkeys();
        isamexit();
        curdb = nullptr;
        curindex = nullptr;
    }

    // Fills catrecord from a, with every song timed 4:10, which is why the song lines expected
    // below end in "- 4:10".
    void add(const Stored& a) {
        catclear();
        AlbumRecord& r = catrecord;
        std::snprintf(r.title, sizeof r.title, "%s", a.title);
        std::snprintf(r.artist, sizeof r.artist, "%s", a.artist);
        std::snprintf(r.year, sizeof r.year, "%s", a.year);
        std::snprintf(r.label, sizeof r.label, "%s", a.label);
        std::snprintf(r.format, sizeof r.format, "%s", a.format);
        std::snprintf(r.comments, sizeof r.comments, "%s", a.comments);
        for (size_t k = 0; k < a.songs.size(); ++k) {
            std::snprintf(r.songs[k].title, sizeof r.songs[k].title, "%s", a.songs[k]);
            std::snprintf(r.songs[k].minutes, sizeof r.songs[k].minutes, "4");
            std::snprintf(r.songs[k].seconds, sizeof r.songs[k].seconds, "10");
        }
        // The totals and change stamp are filled before the album is stored.
        cattotals();
        // Adds go through the Title index whatever index a test chose before.
        curindex = isamindex(curdb, "Title");
        ASSERT_TRUE(catadd());
    }

    void search(const char* title, const char* artist, const char* label) {
        // Each text is cut to its buffer's size.
        std::snprintf(catsearchtitle, sizeof catsearchtitle, "%s", title);
        std::snprintf(catsearchartist, sizeof catsearchartist, "%s", artist);
        std::snprintf(catsearchlabel, sizeof catsearchlabel, "%s", label);
    }

    // Copies the null-terminated catsearchvalues list; a null list gives an empty vector.
    std::vector<std::string> values() const {
        std::vector<std::string> v;
        for (IsamFields f = catsearchvalues; f && *f; ++f)
            v.emplace_back(*f);
        return v;
    }

    // Runs the song search from the first album in artist order.
    int songsearch(bool exact, const char* text, CatSongList& list) {
        // Albums are visited in Artist_Year order, so "Abba" comes before "Zed" below.
        curindex = isamindex(curdb, "Artist_Year");
        EXPECT_EQ(isamfirst(curdb, curindex), ISAM_OK);
        return catsongsearch(exact, text, list);
    }

    // Reads lines until the list's null terminator.
    static std::vector<std::string> all(CatSongList& list) {
        std::vector<std::string> lines;
        for (char** l = list.lines(); *l; ++l)
            lines.emplace_back(*l);
        return lines;
    }

    platform::HeadlessScope con;
    // Declared after the console: the directory goes once the test is done with it.
    support::TempDir dir{"opal-loc"};
    // The database files named "LOC" are created in the temporary directory; being declared after
    // dir, this is destroyed first, so the directory is left before it is removed.
    support::WorkingDir cwd{dir.path()};
};

// Titles of indexes name their parts in key order, and the values come out in that order: with all
// three texts filled, artist leads, so the values are A, T, L.
TEST_F(Locate, TheFilledTextsChooseTheIndexAndTheOrderOfTheValues) {
    struct Case {
        const char* title;
        const char* artist;
        const char* label;
        const char* index;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"T", "A", "L", "Artist_Title_Label", {"A", "T", "L"}},
        {"T", "", "", "Title", {"T"}},
        {"", "A", "", "Artist", {"A"}},
        {"", "", "L", "Label", {"L"}},
        {"T", "A", "", "Title_Artist", {"T", "A"}},
        {"T", "", "L", "Title_Label", {"T", "L"}},
        {"", "A", "L", "Artist_Label", {"A", "L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        search(c.title, c.artist, c.label);
        // Cleared so the next check proves catchooseindex set it.
        curindex = nullptr;
        ASSERT_TRUE(catchooseindex());
        ASSERT_NE(curindex, nullptr);
        EXPECT_STREQ(isamindexname(curindex), c.index);
        EXPECT_EQ(values(), c.values);
    }
    search("", "", "");
    // With no text filled there is nothing to search by, so no index is chosen.
    EXPECT_FALSE(catchooseindex());
}

TEST_F(Locate, WithoutItsIndexFileNoIndexIsChosen) {
    // The data file is reopened without its index file: the choice still succeeds but leaves
    // curindex null and records ISAME_CORRUPTINDEX.
    isamclose(curdb);
    std::filesystem::remove("LOC.IDX");
    curdb = isamopen("LOC");
    ASSERT_NE(curdb, nullptr);
    search("Help", "", "");
    ASSERT_TRUE(catchooseindex());
    EXPECT_EQ(curindex, nullptr);
    EXPECT_EQ(isamerror, ISAME_CORRUPTINDEX);
}

TEST_F(Locate, TextsOfHighBytesAreFoundByEitherSearch) {
    // A 27-byte title of one byte above 127, as long as the title field holds.
    const std::string high(27, '\xE1');
    add({"Plain", "Someone", "80", "", "", "", {}});
    add({high.c_str(), "Someone", "81", "", "", "", {}});
    // Find mode searches for the whole title, scan mode for a three-byte piece of it; either must
    // reach the same album and pass over "Plain".
    for (const int scan : {0, 1}) {
        SCOPED_TRACE(scan ? "scan" : "find");
        locatescan = static_cast<int16_t>(scan);
        locateexact = static_cast<int16_t>(!scan);
        search(scan ? "\xE1\xE1\xE1" : high.c_str(), "", "");
        ASSERT_TRUE(catchooseindex());
        // Cleared so the title checked can only have come from the locate.
        catclear();
        ASSERT_TRUE(catlocatefirst());
        EXPECT_EQ(std::string(catrecord.title), high);
    }
}

// The case-blind search finds two song titles and a comment; Abba's songs come first in artist
// order, each followed by a line naming its album.
TEST_F(Locate, SongLinesAndTheWidestCommentLineCutToTheList) {
    const std::string format(25, 'F');
    const std::string title(27, 'T');
    add({title.c_str(), "Zed", "90", "", format.c_str(), "so long", {}});
    add({"Short", "Abba", "80", "", "CD", "", {"So Long", "Intro", "so long again"}});
    CatSongList list;
    ASSERT_EQ(songsearch(false, "SO LONG", list), 1);
    EXPECT_EQ(all(list),
              (std::vector<std::string>{
                  "    So Long - 4:10 (Abba)",
                  "      [From the CD \"Short\"]",
                  "    so long again - 4:10 (Abba)",
                  "      [From the CD \"Short\"]",
                  "    so long",
                  ("      [Comment from the " + format + " \"" + title + "\"").substr(0, 78),
              }));
    list.clear();
    // In exact mode only the comment "so long" equals the text, so one song line and one album
    // line remain.
    ASSERT_EQ(songsearch(true, "so long", list), 1);
    EXPECT_EQ(all(list).size(), 2u) << "only the comment equals the text, case included";
}

TEST_F(Locate, PastTwoHundredHitsTheSearchStillReadsEveryAlbum) {
    std::vector<std::string> artists;
    // 101 albums with two hits each give 202 hits, each taking a song line and an album line.
    for (int i = 0; i < 101; ++i) {
        char artist[16];
        std::snprintf(artist, sizeof artist, "Artist %03d", i);
        add({"Twice", artist, "80", "", "CD", "", {"Hit", "Hit"}});
    }
    add({"Last Of All", "Zed", "99", "", "CD", "", {}});
    CatSongList list;
    ASSERT_EQ(songsearch(true, "Hit", list), 1);
    // The list stops at its line limit and says it is full.
    EXPECT_EQ(list.count(), catsongmaxlines);
    EXPECT_TRUE(list.full());
    EXPECT_STREQ(list.lines()[398], "    Hit - 4:10 (Artist 099)");
    // The search kept reading past the full list to the last album in artist order.
    EXPECT_STREQ(catrecord.title, "Last Of All") << "the search ends on the last album";
}

// Three artists hold "ea"; scan mode starts on Beatles, and one step lands on Bread.
TEST_F(Locate, AnAlbumEditedOutOfTheScanIsWhereTheEndsComeBackTo) {
    for (const char* artist : {"Beatles", "Bread", "Cream"})
        add({(std::string(artist) + " album").c_str(), artist, "80", "", "", "", {}});
    locatescan = 1;
    search("", "ea", "");
    ASSERT_TRUE(catchooseindex());
    ASSERT_TRUE(catlocatefirst());
    catnext();
    ASSERT_STREQ(catrecord.title, "Bread album");
    // Its artist becomes one the scan no longer accepts, last in artist order.
    con->pushkey(KC_TAB);
    con->pushkey(KC_CTRL_U);
    for (const char* c = "Zed"; *c; ++c)
        con->pushkey(twasciiscan[static_cast<unsigned char>(*c)] << 8 | *c);
    con->pushkey(0x4400); // F10
    catedit();
    // The typed text landed in the artist field, and "Zed" sorts after Cream.
    ASSERT_STREQ(catrecord.artist, "Zed");
    // Nothing accepted after it: the end is reported and the cursor stays on it, so the
    // step back is the match before it in artist order.
    bool reported = false;
    // The action is queued before Enter, so it sees the screen while the message box waits for
    // that key.
    con->pushaction([&](platform::HeadlessConsole& c) { reported = c.find("Last Record!"); });
    con->pushkey(KC_ENTER);
    catnext();
    EXPECT_TRUE(reported);
    EXPECT_STREQ(catrecord.artist, "Zed");
    catprev();
    EXPECT_STREQ(catrecord.title, "Cream album");
    // Every pushed key was read, so no box was left unanswered.
    EXPECT_EQ(con->scriptleft(), 0u);
}

TEST_F(Locate, TheListShowsTheHintOnlyWhenItsLinesDoNotFit) {
    std::vector<std::string> texts;
    for (int i = 0; i < 24; ++i)
        texts.push_back("line " + std::to_string(i));
    for (const int count : {23, 24}) {
        SCOPED_TRACE(count);
        std::vector<char*> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(texts[static_cast<size_t>(i)].data());
        // catsonglist reads lines up to a null pointer.
        lines.push_back(nullptr);
        bool framed = false, hinted = false;
        std::string last;
        con->pushaction([&](platform::HeadlessConsole& c) {
            // The border reads "[ Print  Quit ]", the two capitals in the text colour.
            framed = c.text(0, 63, 15) == "[ Print  Quit ]" && c.attr(0, 65) == 0x07 &&
                     c.attr(0, 72) == 0x07 && c.attr(0, 66) == 0x1F;
            hinted = c.find("PgUp");
            last = c.text(count == 23 ? 23 : 22, 1, 7);
        });
        // The single q ends the list, and catsonglist returns 1.
        con->pushkey(0x1071); // q
        EXPECT_EQ(catsonglist(0, 0, 24, 79, 2, 0x0700'1F, lines.data()), 1);
        EXPECT_TRUE(framed);
        EXPECT_EQ(hinted, count == 24);
        EXPECT_EQ(last, count == 23 ? "line 22" : "line 21");
        // Both the list window and the window of its hint or frame are closed on leaving.
        EXPECT_EQ(twopencount, 0) << "both windows closed";
    }
}

TEST_F(Locate, AListWiderThanItsWindowIsRefused) {
    // A 79-character line does not fit the window between its borders; one character fewer does.
    std::string wide(79, 'w');
    char* lines[] = {wide.data(), nullptr};
    EXPECT_EQ(catsonglist(0, 0, 24, 79, 2, 0x0700'1F, lines), -1);
    // Refused before anything is opened, so no window is left behind.
    EXPECT_EQ(twerror, TW_TOOLONG);
    EXPECT_EQ(twopencount, 0);
    wide.pop_back();
    // Esc leaves the accepted list.
    con->pushkey(KC_ESC);
    EXPECT_EQ(catsonglist(0, 0, 24, 79, 2, 0x0700'1F, lines), 1);
}

// The typed song title and Enter start an exact search for "Yesterday", whose list is then shown.
TEST_F(Locate, TheClockIsStoppedWhileTheSongListShows) {
    add({"Help", "Beatles", "65", "", "CD", "", {"Yesterday"}});
    locateexact = 1;
    for (const char* c = "yesterday"; *c; ++c)
        con->pushkey(twasciiscan[static_cast<unsigned char>(*c)] << 8 | *c);
    con->pushkey(KC_ENTER);
    int during = -1;
    // Runs while the list is showing, recording the clock flag at that moment.
    con->pushaction([&](platform::HeadlessConsole&) { during = clockon; });
    con->pushkey(0x1051); // Q leaves nothing
    con->pushkey(0x1071); // q
    catsongs();
    EXPECT_EQ(during, 0);
    // Leaving the list turns the clock back on.
    EXPECT_EQ(clockon, 1);
    EXPECT_EQ(con->scriptleft(), 0u);
}

} // namespace
