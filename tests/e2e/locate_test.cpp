// Locate / Record with spinfile in a pseudo-terminal: finding albums by title, artist and
// label with equal keys or with parts of them, and the record view's steps among the albums
// found, over databases made beforehand and checked again afterwards.
#include "locate_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace locatetest;

// Screen row of the album's first line on page 1 of the view.
constexpr int titlerow = 3;

// In artist order: Abba (Help, Arrival), Beatles (ABBEY ROAD, Let It Be, Help), Joni
// Mitchell, Under Score, Under_Score. Two albums called Help; Beatles and Abba both on Apple.
const std::vector<Album> albums = {
    {"ABBEY ROAD", "Beatles", "69", "Apple", "LP", "", {"Something"}},
    {"Let It Be", "Beatles", "70", "Apple", "LP", "", {"Get Back"}},
    {"Help", "Beatles", "65", "Parlophone", "CD", "", {"Help"}},
    {"Help", "Abba", "80", "Apple", "LP", "", {}},
    {"Arrival", "Abba", "76", "Polar", "CD", "", {}},
    {"Blue", "Joni Mitchell", "71", "Reprise", "LP", "", {}},
    {"100 Pure", "Under Score", "90", "Indie", "CD", "", {}},
    {"100% Pure", "Under_Score", "91", "Indie", "CD", "", {}},
};

// The first line of the album page 1 shows: title and artist.
std::string shown(const e2e::Session& s) {
    std::string row = s.cells(titlerow, 4, 60);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

bool showing(e2e::Session& s, const std::string& line) {
    return s.waitfor([&] { return shown(s) == line; });
}

// Locate / Record / Find (mode 'f') or Scan ('s'), the texts typed into the form's fields
// (Tab between them) and F10.
void locate(e2e::Session& s, char mode, const std::string& title, const std::string& artist = "",
            const std::string& label = "") {
    s.send("l");
    ASSERT_TRUE(s.waitfortext("Song")) << s.text();
    s.send("r");
    ASSERT_TRUE(s.waitfortext("Scan")) << s.text();
    s.send(std::string(1, mode));
    ASSERT_TRUE(s.waitfortext(" Title:")) << s.text();
    s.send(title + tab + artist + tab + label);
    s.settle();
    s.send(f10);
}

// The bar's Find or Scan, and the form again over the view.
void relocate(e2e::Session& s, char letter, const std::string& title,
              const std::string& artist = "") {
    s.send(std::string(1, letter));
    ASSERT_TRUE(s.waitfortext(" Title:")) << s.text();
    s.send(title + tab + artist);
    s.settle();
    s.send(f10);
}

void leaveview(e2e::Session& s) {
    s.send("q");
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Next"); })) << s.text();
}

// The messages that close each end of the matching albums, and the album kept on screen.
void expectend(e2e::Session& s, const std::string& key, const std::string& message,
               const std::string& stays) {
    s.send(key);
    expectmessage(s, message);
    EXPECT_EQ(shown(s), stays);
}

TEST(LocateRecord, FindIgnoresCaseAndScanFindsAPartOfTheTitle) {
    e2e::Session s;
    makedatabase(s.dir(), albums);
    startmenu(s);
    // Typed in lower case; the album is stored in capitals.
    locate(s, 'f', "abbey road");
    ASSERT_TRUE(showing(s, "\"ABBEY ROAD\" by Beatles")) << s.text();
    EXPECT_TRUE(s.waitfor([&] { return s.cells(0, 60, 4) == "Find"; })) << s.text();
    expectend(s, "n", "Last Record!", "\"ABBEY ROAD\" by Beatles");
    leaveview(s);

    // The first word alone equals no title, but is part of one.
    locate(s, 'f', "abbey");
    expectmessage(s, "No Matching Records Found!");
    EXPECT_FALSE(s.contains("Next")) << "no view after a failed search";
    locate(s, 's', "abbey");
    ASSERT_TRUE(showing(s, "\"ABBEY ROAD\" by Beatles")) << s.text();
    EXPECT_TRUE(s.waitfor([&] { return s.cells(0, 60, 4) == "Scan"; })) << s.text();
    leaveview(s);
    quit(s);
    EXPECT_EQ(storedalbums(s.dir()).size(), albums.size());
}

TEST(LocateRecord, ArtistAndLabelWalkOnlyThatArtistOnThatLabel) {
    e2e::Session s;
    makedatabase(s.dir(), albums);
    startmenu(s);
    locate(s, 'f', "", "beatles", "apple");
    ASSERT_TRUE(showing(s, "\"ABBEY ROAD\" by Beatles")) << s.text();
    EXPECT_TRUE(s.waitfor([&] {
        return s.cells(titlerow + 1, 4, 26) == "Recorded in 1969 on Apple ";
    })) << s.text();
    s.send("n");
    ASSERT_TRUE(showing(s, "\"Let It Be\" by Beatles")) << s.text();
    // Help is by the Beatles on another label, Help by Abba on Apple: neither is reached.
    expectend(s, "n", "Last Record!", "\"Let It Be\" by Beatles");
    s.send("p");
    ASSERT_TRUE(showing(s, "\"ABBEY ROAD\" by Beatles")) << s.text();
    expectend(s, "p", "First Record!", "\"ABBEY ROAD\" by Beatles");
    s.send(end);
    ASSERT_TRUE(showing(s, "\"Let It Be\" by Beatles")) << s.text();
    s.send(home);
    ASSERT_TRUE(showing(s, "\"ABBEY ROAD\" by Beatles")) << s.text();
    leaveview(s);
    quit(s);
    EXPECT_EQ(storedalbums(s.dir()).size(), albums.size());
}

TEST(LocateRecord, AllThreeFieldsThenTheTitleAloneFromTheView) {
    e2e::Session s;
    makedatabase(s.dir(), albums);
    startmenu(s);
    // Artist, title and label together single out one of the two albums called Help.
    locate(s, 'f', "help", "beatles", "parlophone");
    ASSERT_TRUE(showing(s, "\"Help\" by Beatles")) << s.text();
    expectend(s, "n", "Last Record!", "\"Help\" by Beatles");

    // The title alone, from the view's Find: both albums called Help, in the order stored.
    relocate(s, 'i', "help");
    ASSERT_TRUE(s.waitfor([&] { return !s.contains(" Title:"); })) << s.text();
    EXPECT_EQ(shown(s), "\"Help\" by Beatles");
    s.send("n");
    ASSERT_TRUE(showing(s, "\"Help\" by Abba")) << s.text();
    expectend(s, "n", "Last Record!", "\"Help\" by Abba");

    // A search from the view that finds nothing leaves the view where it was.
    relocate(s, 'i', "nothing like it");
    expectmessage(s, "No Matching Records Found!");
    EXPECT_EQ(shown(s), "\"Help\" by Abba");
    s.send("p");
    ASSERT_TRUE(showing(s, "\"Help\" by Beatles")) << s.text();
    leaveview(s);
    quit(s);
    EXPECT_EQ(storedalbums(s.dir()).size(), albums.size());
}

TEST(LocateRecord, BlanksAreIgnoredEnterOnTheLastFieldSearchesAndAnEmptyFormIsRefused) {
    e2e::Session s;
    makedatabase(s.dir(), albums);
    startmenu(s);
    // A title of blanks counts as empty: the artist alone is searched, blanks around it
    // ignored, as soon as F10 is pressed on the artist.
    locate(s, 'f', "   ", "  abba  ");
    ASSERT_TRUE(showing(s, "\"Help\" by Abba")) << s.text();
    s.send("n");
    ASSERT_TRUE(showing(s, "\"Arrival\" by Abba")) << s.text();
    expectend(s, "n", "Last Record!", "\"Arrival\" by Abba");
    leaveview(s);

    // Enter moves on through the fields and searches from the last one.
    s.send("l");
    ASSERT_TRUE(s.waitfortext("Song")) << s.text();
    s.send("rf");
    ASSERT_TRUE(s.waitfortext(" Title:")) << s.text();
    s.send("blue" + enter + enter);
    s.settle();
    EXPECT_TRUE(s.contains(" Title:")) << "still in the form";
    s.send(enter);
    ASSERT_TRUE(showing(s, "\"Blue\" by Joni Mitchell")) << s.text();
    leaveview(s);

    // Nothing typed, F10 at once.
    locate(s, 'f', "");
    expectmessage(s, "At Least One Field Must Be Entered");
    EXPECT_FALSE(s.contains("Next"));
    // Esc leaves the form without a word.
    s.send("l");
    ASSERT_TRUE(s.waitfortext("Song")) << s.text();
    s.send("rs");
    ASSERT_TRUE(s.waitfortext(" Title:")) << s.text();
    s.sendesc();
    ASSERT_TRUE(s.waitfor([&] { return !s.contains(" Title:"); })) << s.text();
    s.settle(300);
    EXPECT_FALSE(s.contains("Must Be Entered"));
    quit(s);
    EXPECT_EQ(storedalbums(s.dir()).size(), albums.size());
}

TEST(LocateRecord, ScanWalksTheAlbumsWhoseArtistHoldsThePart) {
    e2e::Session s;
    makedatabase(s.dir(), albums);
    startmenu(s);
    locate(s, 's', "", "EA");
    ASSERT_TRUE(showing(s, "\"ABBEY ROAD\" by Beatles")) << s.text();
    s.send("n");
    ASSERT_TRUE(showing(s, "\"Let It Be\" by Beatles")) << s.text();
    s.send("n");
    ASSERT_TRUE(showing(s, "\"Help\" by Beatles")) << s.text();
    expectend(s, "n", "Last Record!", "\"Help\" by Beatles");
    s.send("p");
    ASSERT_TRUE(showing(s, "\"Let It Be\" by Beatles")) << s.text();
    s.send(home);
    ASSERT_TRUE(showing(s, "\"ABBEY ROAD\" by Beatles")) << s.text();
    expectend(s, "p", "First Record!", "\"ABBEY ROAD\" by Beatles");
    // Back to the first, and Next still knows where the matches end.
    s.send(end);
    ASSERT_TRUE(showing(s, "\"Help\" by Beatles")) << s.text();
    s.send(home);
    ASSERT_TRUE(showing(s, "\"ABBEY ROAD\" by Beatles")) << s.text();
    expectend(s, "p", "First Record!", "\"ABBEY ROAD\" by Beatles");
    s.send("n");
    ASSERT_TRUE(showing(s, "\"Let It Be\" by Beatles")) << s.text();

    // The bar's item scans again.
    s.send(left + left);
    ASSERT_TRUE(s.waitfortext("Scan Another Record")) << s.text();
    relocate(s, 's', "", "i");
    ASSERT_TRUE(showing(s, "\"Blue\" by Joni Mitchell")) << s.text();
    expectend(s, "n", "Last Record!", "\"Blue\" by Joni Mitchell");
    leaveview(s);
    quit(s);
    EXPECT_EQ(storedalbums(s.dir()).size(), albums.size());
}

TEST(LocateRecord, PercentAndUnderscoreAreCharactersLikeAnyOther) {
    e2e::Session s;
    makedatabase(s.dir(), albums);
    startmenu(s);
    locate(s, 's', "0% p");
    ASSERT_TRUE(showing(s, "\"100% Pure\" by Under_Score")) << s.text();
    expectend(s, "p", "First Record!", "\"100% Pure\" by Under_Score");
    expectend(s, "n", "Last Record!", "\"100% Pure\" by Under_Score");
    leaveview(s);
    locate(s, 's', "", "r_s");
    ASSERT_TRUE(showing(s, "\"100% Pure\" by Under_Score")) << s.text();
    expectend(s, "p", "First Record!", "\"100% Pure\" by Under_Score");
    leaveview(s);
    locate(s, 'f', "100%");
    expectmessage(s, "No Matching Records Found!");
    quit(s);
}

TEST(LocateRecord, FindWhileBrowsingSearchesForEqualKeysAndTheWalkGoesOnInThatOrder) {
    e2e::Session s;
    makedatabase(s.dir(), albums);
    startmenu(s);
    s.send("b");
    ASSERT_TRUE(s.waitfortext("Category")) << s.text();
    s.send("d");
    ASSERT_TRUE(s.waitfor([&] { return !shown(s).empty(); })) << s.text();
    EXPECT_NE(s.cells(2, 70, 8), std::string(8, ' ')) << "the date of the Date order";
    relocate(s, 'i', "blue");
    ASSERT_TRUE(showing(s, "\"Blue\" by Joni Mitchell")) << s.text();
    EXPECT_EQ(s.cells(2, 70, 8), std::string(8, ' ')) << "no date once found";
    // Every album from there on, in title order.
    s.send("n");
    ASSERT_TRUE(showing(s, "\"Help\" by Beatles")) << s.text();
    s.send("n");
    ASSERT_TRUE(showing(s, "\"Help\" by Abba")) << s.text();
    s.send("n");
    ASSERT_TRUE(showing(s, "\"Let It Be\" by Beatles")) << s.text();
    leaveview(s);
    quit(s);
}

TEST(LocateRecord, AFieldFullOfCodePageSignsIsFoundByEitherSearch) {
    // 27 pound signs (CP437 0x9C), typed as an xterm sends them.
    const std::string pounds(27, '\x9C');
    std::string typed;
    for (int i = 0; i < 27; ++i)
        typed += "£";
    e2e::Session s;
    std::vector<Album> withsigns = albums;
    withsigns.push_back({pounds, "Sterling", "88", "", "CD", "", {}});
    makedatabase(s.dir(), withsigns);
    startmenu(s);
    locate(s, 'f', typed);
    ASSERT_TRUE(showing(s, "\"" + typed + "\" by Sterling")) << s.text();
    leaveview(s);
    locate(s, 's', "££");
    ASSERT_TRUE(showing(s, "\"" + typed + "\" by Sterling")) << s.text();
    expectend(s, "n", "Last Record!", "\"" + typed + "\" by Sterling");
    leaveview(s);
    quit(s);
    EXPECT_EQ(storedalbums(s.dir()).size(), withsigns.size());
}

// Letters beyond ASCII are stored in the code page; the key compare folds ASCII letters only,
// so the artist is found however its ASCII letters are typed, but not with a capital Ö.
TEST(LocateRecord, AnArtistWithAnAccentedLetterIsFoundAsItsStoredKeySays) {
    e2e::Session s;
    std::vector<Album> accented = albums;
    accented.push_back({"K\x94ln Caf\x82", "Bj\x94rk", "95", "", "CD", "", {"Sigur R\xA2s"}});
    makedatabase(s.dir(), accented);
    startmenu(s);
    for (const char* typed : {"bj\xc3\xb6rk", "BJ\xc3\xb6RK"}) {
        locate(s, 'f', "", typed);
        ASSERT_TRUE(showing(s, "\"K\xc3\xb6ln Caf\xc3\xa9\" by Bj\xc3\xb6rk")) << typed << s.text();
        leaveview(s);
    }
    locate(s, 'f', "", "BJ\xc3\x96RK");
    expectmessage(s, "No Matching Records Found!");
    quit(s);
    EXPECT_EQ(storedalbums(s.dir()).size(), accented.size());
}

TEST(LocateRecord, EmptyDatabase) {
    e2e::Session s;
    makedatabase(s.dir(), {});
    startmenu(s);
    locate(s, 's', "blue");
    expectmessage(s, "Database is Empty!");
    locate(s, 'f', "blue");
    expectmessage(s, "No Matching Records Found!");
    EXPECT_FALSE(s.contains("Next"));
    quit(s);
    EXPECT_TRUE(storedalbums(s.dir()).empty());
}

TEST(LocateRecord, AMissingOrDamagedIndexFileIsReported) {
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "damaged");
        e2e::Session s;
        makedatabase(s.dir(), albums);
        const std::string idx = s.dir() + "/SPINFILE.IDX";
        if (missing) {
            std::filesystem::remove(idx);
        } else {
            // The header block stays; every block after it is noise.
            const auto size = std::filesystem::file_size(idx);
            std::fstream f(idx, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(512);
            for (auto i = 512u; i < size; ++i)
                f.put(static_cast<char>(i * 37));
        }
        startmenu(s);
        locate(s, 'f', "help");
        expectmessage(s, "Corrupt or Missing Index. Use \"Rebuild\"");
        locate(s, 's', "", "abba");
        expectmessage(s, "Corrupt or Missing Index. Use \"Rebuild\"");
        s.send("l");
        ASSERT_TRUE(s.waitfortext("Song")) << s.text();
        s.send("sf");
        ASSERT_TRUE(s.waitfortext("Song:")) << s.text();
        s.send("help" + enter);
        expectmessage(s, "Corrupt or Missing Index. Use \"Rebuild\"");
        quit(s);
    }
}

} // namespace
