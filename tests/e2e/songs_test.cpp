// Locate / Song with spinfile in a pseudo-terminal: every album searched for a song title
// or a comment, and the hits in the scrolling list, over databases made beforehand.
#include "locate_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace locatetest;

// The list window covers the screen: line k of a page is on screen row k + 1, column 1.
constexpr int firstrow = 1;
const std::string border = "[ Print  Quit ]";
const std::string hint = "              »»      ↑    ↓    PgUp    PgDn    Home    End      «« "
                         "            ";

// Locate / Song / Find (mode 'f') or Scan ('s') for text, and the list up.
void searchsongs(e2e::Session& s, char mode, const std::string& text) {
    s.send("l");
    ASSERT_TRUE(s.waitfortext("Song")) << s.text();
    s.send("s");
    ASSERT_TRUE(s.waitfortext("Scan")) << s.text();
    s.send(std::string(1, mode));
    ASSERT_TRUE(s.waitfortext("Song:")) << s.text();
    s.send(text);
    s.settle();
    s.send(enter);
}

void expectlist(e2e::Session& s) {
    ASSERT_TRUE(s.waitfor([&] { return s.cells(0, 63, 15) == border; })) << s.text();
}

// Line k of the list as shown (trailing blanks dropped).
std::string line(const e2e::Session& s, int k) {
    std::string row = s.cells(firstrow + k, 1, 78);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

std::vector<std::string> lines(const e2e::Session& s, int count) {
    std::vector<std::string> shown;
    for (int k = 0; k < count; ++k)
        shown.push_back(line(s, k));
    return shown;
}

// Line k of the list of numbered hits.
std::string hitline(int k) {
    char text[64];
    if (k % 2 == 0)
        std::snprintf(text, sizeof text, "    Tune %03d - 3:05 (Artist %03d)", k / 2 + 1,
                      k / 2 + 1);
    else
        std::snprintf(text, sizeof text, "      [From the CD \"Album %03d\"]", k / 2 + 1);
    return text;
}

// Lines 0.. of the list once they read as expected (the list is drawn a piece at a time).
void expectlines(e2e::Session& s, const std::vector<std::string>& expected) {
    const int n = static_cast<int>(expected.size());
    s.waitfor([&] { return lines(s, n) == expected; });
    EXPECT_EQ(lines(s, n), expected) << s.text();
}

// The page whose top line is first: its first and its last line drawn.
bool showspage(const e2e::Session& s, int first) {
    return line(s, 0) == hitline(first) && line(s, 21) == hitline(first + 21);
}

void leavelist(e2e::Session& s, const std::string& key) {
    s.send(key);
    ASSERT_TRUE(s.waitfor([&] { return s.cells(0, 63, 15) != border; })) << s.text();
}

// Yesterday on three albums in exactly these capitals and once in others; Sunrise as a
// whole comment and inside another.
const std::vector<Album> songalbums = {
    {"Let It Be", "Beatles", "70", "", "LP", "Sunrise over the Apple", {"Get Back", "Yesterday"}},
    {"Help", "Beatles", "65", "", "CD", "", {"Help", "Yesterday"}},
    {"Abbey Road", "Beatles", "69", "", "LP", "Sunrise", {"Something"}},
    {"Blue", "Joni Mitchell", "71", "", "LP", "", {"River", "yesterday's song"}},
    {"Arrival", "Abba", "76", "", "Tape", "", {"Yesterday"}},
};

TEST(LocateSong, FindListsEqualTitlesInArtistAndYearOrderAndScanIgnoresCase) {
    e2e::Session s;
    makedatabase(s.dir(), songalbums);
    startmenu(s);
    searchsongs(s, 'f', "yesterday");
    expectlist(s);
    expectlines(s, (std::vector<std::string>{
                       "    Yesterday - 3:05 (Abba)",
                       "      [From the Tape \"Arrival\"]",
                       "    Yesterday - 3:05 (Beatles)",
                       "      [From the CD \"Help\"]",
                       "    Yesterday - 3:05 (Beatles)",
                       "      [From the LP \"Let It Be\"]",
                       "",
                   }));
    // The border title with its two letters in the text colour, and no hint under six lines.
    EXPECT_EQ(s.cell(0, 65).attr, s.cell(1, 5).attr);
    EXPECT_EQ(s.cell(0, 72).attr, s.cell(1, 5).attr);
    EXPECT_NE(s.cell(0, 66).attr, s.cell(1, 5).attr);
    EXPECT_TRUE(s.waitfor([&] { return s.cells(24, 0, 3) == "╙──"; })) << s.text();
    leavelist(s, "q");

    searchsongs(s, 's', "YESTER");
    expectlist(s);
    expectlines(s, (std::vector<std::string>{
                       "    Yesterday - 3:05 (Abba)",
                       "      [From the Tape \"Arrival\"]",
                       "    Yesterday - 3:05 (Beatles)",
                       "      [From the CD \"Help\"]",
                       "    Yesterday - 3:05 (Beatles)",
                       "      [From the LP \"Let It Be\"]",
                       "    yesterday's song - 3:05 (Joni Mitchell)",
                       "      [From the LP \"Blue\"]",
                       "",
                   }));
    leavelist(s, esc);
    quit(s);
}

TEST(LocateSong, CommentsAreFoundBothWays) {
    e2e::Session s;
    makedatabase(s.dir(), songalbums);
    startmenu(s);
    searchsongs(s, 'f', "sunrise");
    expectlist(s);
    expectlines(s, (std::vector<std::string>{
                       "    Sunrise",
                       "      [Comment from the LP \"Abbey Road\"]",
                       "",
                   }));
    leavelist(s, "q");
    searchsongs(s, 's', "rise");
    expectlist(s);
    expectlines(s, (std::vector<std::string>{
                       "    Sunrise",
                       "      [Comment from the LP \"Abbey Road\"]",
                       "    Sunrise over the Apple",
                       "      [Comment from the LP \"Let It Be\"]",
                       "",
                   }));
    leavelist(s, "q");
    searchsongs(s, 'f', "sunrise over");
    expectmessage(s, "No Matching Records Found!");
    quit(s);
}

// count albums "Album 01".. by "Artist 01".., each with one song "Tune 01"...
std::vector<Album> numbered(int count, const std::string& song = "Tune") {
    std::vector<Album> list;
    for (int i = 1; i <= count; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "%03d", i);
        list.push_back({std::string("Album ") + n,
                        std::string("Artist ") + n,
                        "80",
                        "",
                        "CD",
                        "",
                        {song + " " + n}});
    }
    return list;
}

TEST(LocateSong, KeysMoveThroughTheListByPagesAndLines) {
    e2e::Session s;
    makedatabase(s.dir(), numbered(30));
    startmenu(s);
    searchsongs(s, 's', "tune");
    expectlist(s);
    // Sixty lines, 22 a page with the hint on the bottom row.
    ASSERT_TRUE(s.waitfor([&] { return showspage(s, 0) && s.row(24) == hint; })) << s.text();
    EXPECT_EQ(s.cells(23, 0, 3), "╙──");
    struct Step {
        std::string key;
        int first; // the line then on the top row
    };
    const Step steps[] = {
        {"", 0},   {pgdn, 22}, {pgdn, 38}, {pgdn, 38}, {down, 38},  {up, 37},
        {up, 36},  {pgup, 14}, {pgup, 0},  {pgup, 0},  {up, 0},     {down, 1},
        {home, 0}, {home, 0},  {end, 38},  {home, 0},  {enter, 22}, {" ", 38},
        {"Q", 38}, {"x", 38},  {up, 37},   {end, 38},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("after key " + step.key + ", top line " + std::to_string(step.first));
        s.send(step.key);
        s.settle(50);
        ASSERT_TRUE(s.waitfor([&] { return showspage(s, step.first); })) << s.text();
    }
    leavelist(s, esc);
    // The hint row goes with the list, possibly a frame after its border.
    EXPECT_TRUE(s.waitfor([&] { return !s.contains("PgUp"); })) << s.text();
    quit(s);
}

TEST(LocateSong, ElevenHitsFitWithoutAHintTwelveDoNot) {
    for (const int hits : {11, 12}) {
        SCOPED_TRACE(std::to_string(hits) + " hits");
        e2e::Session s;
        makedatabase(s.dir(), numbered(hits));
        startmenu(s);
        searchsongs(s, 's', "tune");
        expectlist(s);
        ASSERT_TRUE(s.waitfor([&] { return showspage(s, 0); })) << s.text();
        if (hits == 11) {
            EXPECT_TRUE(s.waitfor([&] { return s.cells(24, 0, 3) == "╙──"; }))
                << "the frame on the bottom row\n"
                << s.text();
            EXPECT_FALSE(s.contains("PgUp"));
        } else {
            ASSERT_TRUE(s.waitfor([&] { return s.row(24) == hint; })) << s.text();
            s.send(end);
            ASSERT_TRUE(s.waitfor([&] { return showspage(s, 2); })) << s.text();
        }
        leavelist(s, "q");
        quit(s);
    }
}

TEST(LocateSong, TwoHundredHitsAndTheLineThatSaysSo) {
    e2e::Session s;
    makedatabase(s.dir(), numbered(203));
    startmenu(s);
    searchsongs(s, 's', "tune");
    expectlist(s);
    s.send(end);
    // 401 lines: the last page is lines 379 to 400.
    const std::string toomany =
        "          *** Too Many Matches.  Only The First 200 Songs Listed ***";
    ASSERT_TRUE(s.waitfor([&] { return line(s, 0) == hitline(379) && line(s, 21) == toomany; }))
        << s.text();
    EXPECT_EQ(line(s, 20), hitline(399));
    leavelist(s, "q");
    quit(s);
}

TEST(LocateSong, TheClockStopsWhileTheListShowsAndRunsAgainAfterwards) {
    e2e::Session s;
    makedatabase(s.dir(), songalbums);
    startmenu(s);
    searchsongs(s, 'f', "yesterday");
    expectlist(s);
    s.settle(1500);
    EXPECT_EQ(s.cells(0, 63, 15), border) << "no clock over the border";
    leavelist(s, "q");
    ASSERT_TRUE(s.waitfor([&] {
        return std::regex_match(s.row(0).substr(72), std::regex("(1[0-2]|[1-9]):[0-5][0-9][ap] *"));
    })) << s.text();
    quit(s);
}

TEST(LocateSong, BlankTextsNothingFoundAndAnEmptyDatabase) {
    e2e::Session s;
    makedatabase(s.dir(), {});
    startmenu(s);
    // Blanks are no text: the form stays, the cursor back at its start.
    searchsongs(s, 'f', "   ");
    s.settle(300);
    int row = 0, col = 0;
    s.cursor(&row, &col);
    EXPECT_TRUE(s.contains("Song:")) << s.text();
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 29);
    s.sendesc();
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Song:"); })) << s.text();
    searchsongs(s, 's', "tune");
    expectmessage(s, "Database is Empty!");
    quit(s);

    e2e::Session t;
    makedatabase(t.dir(), numbered(3));
    startmenu(t);
    searchsongs(t, 'f', "tune");
    expectmessage(t, "No Matching Records Found!");
    quit(t);
}

TEST(LocateSong, ATextFullOfCodePageSignsIsFoundInTheLongestTitles) {
    // Songs of 28 one-half signs (CP437 0xAB), searched for with 27 of them.
    e2e::Session s;
    makedatabase(s.dir(), {{"Halves", "Fraction", "88", "", "CD", "", {std::string(28, '\xAB')}},
                           {"Quarters", "Fraction", "89", "", "CD", "", {"\xAC\xAC"}}});
    std::string typed;
    for (int i = 0; i < 27; ++i)
        typed += "½";
    startmenu(s);
    searchsongs(s, 's', typed);
    expectlist(s);
    expectlines(s, (std::vector<std::string>{
                       "    " + typed + "½ - 3:05 (Fraction)",
                       "      [From the CD \"Halves\"]",
                       "",
                   }));
    leavelist(s, "q");
    searchsongs(s, 'f', typed);
    expectmessage(s, "No Matching Records Found!");
    quit(s);
}

// A song with an accented letter, found by Scan with the letter typed in lower case.
TEST(LocateSong, ScanFindsASongWithAnAccentedLetter) {
    e2e::Session s;
    makedatabase(s.dir(), {{"K\x94ln Caf\x82", "Bj\x94rk", "95", "", "CD", "", {"Sigur R\xA2s"}}});
    startmenu(s);
    searchsongs(s, 's', "r\xc3\xb3s");
    expectlist(s);
    expectlines(s, (std::vector<std::string>{
                       "    Sigur R\xc3\xb3s - 3:05 (Bj\xc3\xb6rk)",
                       "      [From the CD \"K\xc3\xb6ln Caf\xc3\xa9\"]",
                       "",
                   }));
    leavelist(s, "q");
    quit(s);
}

TEST(LocateSong, TheProgressWindowShowsWhileALargeDatabaseIsSearched) {
    e2e::Session s;
    makedatabase(s.dir(), numbered(40000, "Song"));
    startmenu(s);
    searchsongs(s, 'f', "tune");
    expectmessage(s, "No Matching Records Found!");
    EXPECT_NE(s.output().find("Searching \"SPINFILE\"..."), std::string::npos);
    quit(s);
}

} // namespace
