// Browsing, editing and deleting albums with spinfile in a pseudo-terminal, over databases
// made beforehand, then checking the files the program left behind.
#include "catalogue/album.h"
#include "config/locate.h"
#include "harness.h"
#include "tests/support/albums.h"
#include "tests/support/screenrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The program each session starts. Only the printer test passes another path: a copy that carries
// a changed configuration block.
const std::string spinfile = SPINFILE_PATH;
using namespace e2e::keys;

// Alt-Q gives up an edit. It is sent after typing so that the "Abort Edit?" prompt appears.
const std::string altq = alt('q');
// Keypad plus and minus as a terminal sends them in application keypad mode (ESC O k and ESC O m).
// The hot-key test expects them to step to the next and the previous album.
const std::string padplus = "\x1bOk";
const std::string padminus = "\x1bOm";
const std::string space = " ";

// Screen rows of the view's first page: interior row r of the page window is screen row
// r + 2, interior column c is screen column c + 1.
constexpr int titlerow = 3;

// A song line as page 1 and 2 write it: the title, and the time at 28 columns on.
std::string songline(const std::string& title) {
    // Pads the title to 28 columns and adds "  3:05", so the result always fills the 34 cells the
    // tests read. For example, "Song 1" gets 22 spaces. A title longer than 28 characters would
    // make the subtraction wrap, so titles must stay within 28.
    return title + std::string(28 - title.size(), ' ') + "  3:05";
}

// The program up with the About box of the start taken away.
void startmenu(e2e::Session& s, const std::string& program = spinfile) {
    // Starts with no arguments. The About box and the main menu both have to be drawn before Enter
    // is sent, and settle gives the program time to reach its key read; otherwise the Enter could
    // be lost.
    ASSERT_TRUE(s.start(program, {}));
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text();
    ASSERT_TRUE(s.waitfortext("Database and System Functions")) << s.text();
    s.settle();
    s.send(enter);
    // Waits for the About box to go, so that the next key reaches the menu and not the box.
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); })) << s.text();
}

void quit(e2e::Session& s) {
    // Alt-X asks for confirmation with N as the default, so only the "y" ends the program. The
    // exit status must be 0 and standard error empty.
    s.send(altx);
    ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
    s.send("y");
    ASSERT_EQ(s.waitexit(), 0);
    EXPECT_EQ(s.errors(), "") << "nothing on standard error, sanitizer reports included";
}

// The title of the album on page 1, taken from between its quotes.
std::string showntitle(const e2e::Session& s) {
    // Returns an empty string when the row holds no pair of quotes. Browse and the deletion tests
    // read that as "no album on the page". A title containing a quote would be cut short at it.
    const std::string row = s.row(titlerow);
    const size_t open = row.find('"');
    if (open == std::string::npos) return "";
    const size_t close = row.find('"', open + 1);
    if (close == std::string::npos) return "";
    return row.substr(open + 1, close - open - 1);
}

bool showing(e2e::Session& s, const std::string& title) {
    // Polls the screen until the wanted title is shown, and returns whatever waitfor returns.
    // Tests use it after each step key because the redraw is not immediate.
    return s.waitfor([&] { return showntitle(s) == title; });
}

// Browse, then the item with the quick-select letter, and the view up on its first album.
void browse(e2e::Session& s, char letter) {
    // "b" opens the Browse menu. The letter then picks an order. "View " on the view's bar,
    // followed by a quoted title, means page 1 has been drawn.
    s.send("b");
    ASSERT_TRUE(s.waitfortext("Category")) << s.text();
    s.send(std::string(1, letter));
    ASSERT_TRUE(s.waitfortext("View ")) << s.text();
    ASSERT_TRUE(s.waitfor([&] { return !showntitle(s).empty(); })) << s.text();
}

// A message box, then a key to take it away.
void expectmessage(e2e::Session& s, const std::string& text) {
    ASSERT_TRUE(s.waitfortext(text)) << s.text();
    // Settles before Enter, so the key dismisses the box instead of arriving while it is still
    // being drawn.
    s.settle();
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains(text); })) << s.text();
}

// The view's Quit, and the main menu back.
void leaveview(e2e::Session& s) {
    s.send("q");
    // "Next" appears only on the view's bar, so its absence means the main menu is back.
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Next"); })) << s.text();
}

// Three albums whose seven orders differ: two artists equal but for letter case (which a
// byte-wise order would split around "Beatles"), dates either side of the change from 9 to
// 10 digits.
const std::vector<support::NewAlbum> threealbums = {
    {"Zebra Songs", "abba", "Rock", "75", "Capitol", "LP", "", 900000000, 2},
    {"Alpha Blues", "ABBA", "Jazz", "80", "Polar", "CD", "", 1000000000, 3},
    {"Middle Road", "Beatles", "Blues", "65", "EMI", "Tape", "", 1500000000, 1},
};

// Each expected list is the three albums sorted by one column of threealbums. For 'y', the years
// 65, 75 and 80 give Middle Road, Zebra Songs, Alpha Blues. For 'd', 900000000 < 1000000000 <
// 1500000000 numerically, where a comparison as text would put "1000000000" first.
TEST(Browsing, EachOrderWalksTheAlbumsInItsOrder) {
    struct Order {
        char letter;
        std::vector<std::string> titles;
    };
    const Order orders[] = {
        {'a', {"Zebra Songs", "Alpha Blues", "Middle Road"}},
        {'t', {"Alpha Blues", "Middle Road", "Zebra Songs"}},
        {'c', {"Middle Road", "Alpha Blues", "Zebra Songs"}},
        {'y', {"Middle Road", "Zebra Songs", "Alpha Blues"}},
        {'l', {"Zebra Songs", "Middle Road", "Alpha Blues"}},
        {'f', {"Alpha Blues", "Zebra Songs", "Middle Road"}},
        {'d', {"Zebra Songs", "Alpha Blues", "Middle Road"}},
    };
    // One session serves all seven orders, because leaving the view returns to the main menu.
    e2e::Session s;
    support::makedatabase(s.dir(), threealbums);
    startmenu(s);
    for (const Order& order : orders) {
        SCOPED_TRACE(std::string("order ") + order.letter);
        browse(s, order.letter);
        ASSERT_EQ(showntitle(s), order.titles[0]) << s.text();
        for (size_t i = 1; i < order.titles.size(); ++i) {
            s.send("n");
            ASSERT_TRUE(showing(s, order.titles[i])) << s.text();
        }
        // Stepping past the last album must report it and leave the cursor where it was.
        s.send("n");
        expectmessage(s, "Last Record!");
        EXPECT_EQ(showntitle(s), order.titles.back());
        // The cursor stayed on the last album: one step back is the one before it.
        s.send("p");
        // With three albums, titles[1] is also the one just before the last.
        ASSERT_TRUE(showing(s, order.titles[1])) << s.text();
        leaveview(s);
    }
    quit(s);
    // Browsing alone must leave all three albums stored.
    EXPECT_EQ(support::storedalbums(s.dir()).size(), 3u);
}

TEST(Browsing, PageOneLayoutAndTheDateOfTheDateOrder) {
    e2e::Session s;
    support::makedatabase(s.dir(), {{"Zebra Songs", "abba", "Rock", "75", "Capitol", "LP",
                                     "Bought in Stockholm", 900000000, 13},
                                    {"No Artist", "", "", "", "", "", "", 1000000000, 0}});
    startmenu(s);
    browse(s, 'd');
    ASSERT_EQ(showntitle(s), "Zebra Songs");
    // The expected date comes from the same timestamp in local time as mm/dd/yy, eight cells. The
    // test and the program must therefore share a time zone.
    const time_t when = 900000000;
    struct tm local {};
    localtime_r(&when, &local);
    char date[16];
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    EXPECT_EQ(s.cells(2, 70, 8), date);
    EXPECT_EQ(s.cell(2, 70).attr, s.cell(24, 40).attr) << "the date in the title colour";
    EXPECT_TRUE(support::rowsare(
        s, 3, 4, {"\"Zebra Songs\" by abba  ", "Recorded in 1975 on Capitol   ", "[Rock LP]   "}));
    // Thirteen songs of 3:05: 40 minutes 5 seconds.
    EXPECT_EQ(s.cells(5, 59, 18), "Total Time: 40:05 ");
    EXPECT_EQ(s.cells(7, 4, 60), "              Side 1                                Side 2  ");
    // Song 1 and Song 13 both sit on row 9, and Song 12 on row 20. The left half of page 1
    // therefore holds twelve songs (rows 9 to 20), and the thirteenth starts the right half.
    EXPECT_EQ(s.cells(9, 4, 34), songline("Song 1"));
    EXPECT_EQ(s.cells(9, 42, 34), songline("Song 13"));
    EXPECT_EQ(s.cells(20, 4, 7), "Song 12");
    EXPECT_EQ(s.cells(10, 42, 34), std::string(34, ' ')) << "no song 14";
    EXPECT_EQ(s.cells(22, 4, 30), "Comments: Bought in Stockholm ");
    // Cell (22, 2) holds the page arrow, which is ↓ or ↑ when a second page exists. A blank there
    // means one page.
    EXPECT_EQ(s.cells(22, 2, 1), " ") << "no second page";

    // Empty parts leave their words out and the year unknown.
    s.send("n");
    ASSERT_TRUE(showing(s, "No Artist")) << s.text();
    EXPECT_EQ(s.cells(3, 4, 16), "\"No Artist\"     ");
    EXPECT_EQ(s.cells(4, 4, 20), "Recorded in 19??    ");
    EXPECT_EQ(s.cells(5, 4, 6), "[ ]   ");
    // An album with zero songs totals 0:00, the minutes right-aligned in two cells.
    EXPECT_EQ(s.cells(5, 59, 18), "Total Time:  0:00 ");
    EXPECT_EQ(s.cells(22, 4, 10), "          ") << "no comment line";

    // The status line follows the bar, from "Next" where it starts without a second page.
    const std::pair<std::string, std::string> walk[] = {
        {right, "View Previous Record"},
        {right, "View First Record"},
        {right, "View Last Record"},
        {right, "Edit Current Record"},
        {right, "Delete Current Record"},
        {right, "Print Current or Matching Records"},
        {down, "Print Current Record"},
        {down, "Print Matching Records"},
        {enter, "Print Matching Records [LPT1]"},
        {down, "Save Matching Records to \"SPINFILE.FIL\""},
        {up, "Print Matching Records [LPT1]"},
    };
    for (const auto& [keys, status] : walk) {
        s.send(keys);
        // The init-capture hands the lambda a reference to the binding, because a C++17 lambda
        // cannot capture a structured binding by name.
        ASSERT_TRUE(s.waitfor([&, &status = status] {
            // The whole 80-cell status row is searched, since texts of different lengths start at
            // different columns.
            return s.cells(24, 0, 80).find(status) != std::string::npos;
        })) << status
            << "\n"
            << s.text();
    }
    // Esc leaves the output menu, and the Print menu with it (its items close after use).
    s.sendesc();
    ASSERT_TRUE(s.waitfortext("Print Current or Matching Records")) << s.text();
    EXPECT_FALSE(s.contains("Rolodex")) << s.text();
    s.send(right);
    ASSERT_TRUE(s.waitfortext("Find Another Record")) << s.text();
    s.send(right);
    ASSERT_TRUE(s.waitfortext("Return to Main Menu")) << s.text();
    leaveview(s);
    quit(s);
}

TEST(Browsing, PrintLinesNameTheSecondPortAndCutALongSaveFileToTheLine) {
    e2e::Session s;
    support::makedatabase(s.dir(), {threealbums[0]});
    // The configuration block is read from and saved into the executable, so a copy in the session
    // directory is changed and run instead.
    const std::string copy = s.dir() + "/spinfile";
    std::filesystem::copy_file(spinfile, copy);
    ConfigBlock block{};
    ASSERT_EQ(cfgload(block, copy.c_str()), 1) << cfgerror;
    // Port value 1 must show as [LPT2] in the status texts below.
    block.printerPort = 1;
    const std::string name(70, 'R');
    // Zeroing first means the bytes after the new name's terminator are zero too; snprintf writes
    // only up to its NUL. The file name is 70 characters long.
    std::memset(block.defaultFileName, 0, sizeof block.defaultFileName);
    std::snprintf(block.defaultFileName, sizeof block.defaultFileName, "C:\\%s", name.c_str());
    ASSERT_EQ(cfgsave(block, copy.c_str()), 1) << cfgerror;
    startmenu(s, copy);
    browse(s, 'a');
    // The expected status shows the name without "C:\". With the 24-character prefix the full text
    // passes 80 columns, so only its first 80 characters are expected.
    const std::string save = "Save Current Record to \"" + name + "\"";
    const std::pair<std::string, std::string> walk[] = {
        {"r", "Print Current Record"},
        {enter, "Print Current Record [LPT2]"},
        {down, save.substr(0, 80)},
        {down, "Print Current Record on 2x4 Rolodex Cards [LPT2]"},
    };
    for (const auto& [keys, status] : walk) {
        s.send(keys);
        ASSERT_TRUE(s.waitfor([&, &status = status] {
            return s.cells(24, 0, 80).find(status) != std::string::npos;
        })) << status
            << "\n"
            << s.text();
    }
    // Esc closes both the output menu and the Print menu, and the album must still be on the page.
    s.sendesc();
    ASSERT_TRUE(s.waitfortext("Print Current or Matching Records")) << s.text();
    EXPECT_EQ(showntitle(s), "Zebra Songs") << "the view goes on";
    leaveview(s);
    quit(s);
}

TEST(Browsing, HotKeysStepAndJumpAndTheEndsAreReported) {
    e2e::Session s;
    support::makedatabase(s.dir(), threealbums);
    startmenu(s);
    // In title order the albums run Alpha Blues, Middle Road, Zebra Songs, so "p" on the first
    // reports it. Space, keypad plus and End move forward; keypad minus and Home move back.
    browse(s, 't');
    ASSERT_EQ(showntitle(s), "Alpha Blues");
    s.send("p");
    expectmessage(s, "First Record!");
    EXPECT_EQ(showntitle(s), "Alpha Blues");
    s.send(space);
    ASSERT_TRUE(showing(s, "Middle Road")) << s.text();
    s.send(padplus);
    ASSERT_TRUE(showing(s, "Zebra Songs")) << s.text();
    s.send(padminus);
    ASSERT_TRUE(showing(s, "Middle Road")) << s.text();
    s.send(home);
    ASSERT_TRUE(showing(s, "Alpha Blues")) << s.text();
    s.send(end);
    ASSERT_TRUE(showing(s, "Zebra Songs")) << s.text();
    s.send(space);
    expectmessage(s, "Last Record!");
    EXPECT_EQ(showntitle(s), "Zebra Songs");
    // Esc leaves the view as Quit does.
    s.sendesc();
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Next"); })) << s.text();
    // The main menu's Browse item names the database, which shows the view has closed.
    EXPECT_TRUE(s.contains("Browse Records in \"SPINFILE\"")) << s.text();
    quit(s);
}

TEST(Browsing, SecondPageArrowsAndHeadingsByFormat) {
    e2e::Session s;
    support::makedatabase(s.dir(), {{"A Long Record", "X", "", "", "", "LP", "", 0, 25},
                                    {"B Twenty", "X", "", "", "", "CD", "", 0, 20},
                                    {"C Thirty", "X", "", "", "", "CD", "", 0, 30}});
    startmenu(s);
    browse(s, 't');
    ASSERT_EQ(showntitle(s), "A Long Record");
    // With 25 songs on an LP, page 1 holds 24 and a down arrow shows that page 2 exists.
    EXPECT_EQ(s.cells(22, 2, 1), "↓") << s.text();
    s.send(pgdn);
    ASSERT_TRUE(s.waitfortext("Side 3")) << s.text();
    EXPECT_EQ(s.cells(7, 4, 60), "              Side 3                                Side 4  ");
    EXPECT_EQ(s.cells(9, 4, 34), songline("Song 25"));
    // Page 2 shows only Song 25, on row 9 under Side 3.
    EXPECT_EQ(s.cells(10, 4, 10), "          ") << "only song 25 on page 2";
    EXPECT_EQ(s.cells(22, 2, 1), "↑");
    EXPECT_EQ(showntitle(s), "A Long Record") << "the title block stays in sight";
    s.send(pgup);
    ASSERT_TRUE(s.waitfortext("Side 1")) << s.text();
    EXPECT_EQ(s.cells(9, 4, 6), "Song 1");
    EXPECT_EQ(s.cells(22, 2, 1), "↓");

    // Twenty songs on a CD: one half, no heading; no arrow, and PgDn does nothing.
    s.send("n");
    ASSERT_TRUE(showing(s, "B Twenty")) << s.text();
    EXPECT_EQ(s.cells(7, 4, 72), std::string(72, ' '));
    EXPECT_EQ(s.cells(22, 2, 1), " ");
    // Row 0 is the view's bar. Pg 2 must share Pg 1's attribute when there is no second page, and
    // differ from Prev's.
    EXPECT_EQ(s.cell(0, 8).attr, s.cell(0, 2).attr) << "Pg 2 unselectable like Pg 1";
    EXPECT_NE(s.cell(0, 8).attr, s.cell(0, 20).attr) << "Prev is selectable";
    s.send(pgdn);
    // Nothing is expected to change here, so the test waits a fixed time and then checks that page
    // 1 is still shown.
    s.settle(300);
    EXPECT_EQ(s.cells(9, 4, 6), "Song 1");

    // Thirty songs on a CD: "Disk 1" centred over the first half, "Disk 2" over the second.
    s.send("n");
    ASSERT_TRUE(showing(s, "C Thirty")) << s.text();
    // 33 blanks, "Disk 1", 33 blanks: 72 cells, centred.
    const std::string disk1 = std::string(33, ' ') + "Disk 1" + std::string(33, ' ');
    EXPECT_EQ(s.cells(7, 4, 72), disk1) << s.text();
    s.send(pgdn);
    ASSERT_TRUE(s.waitfortext("Disk 2")) << s.text();
    EXPECT_EQ(s.cells(7, 4, 72), std::string(33, ' ') + "Disk 2" + std::string(33, ' '));
    EXPECT_EQ(s.cells(9, 4, 34), songline("Song 25"));
    // Song 25 on row 9 and Song 30 on row 14: page 2 continues one song per row.
    EXPECT_EQ(s.cells(14, 4, 7), "Song 30");
    // Stepping from page 2 shows page 1 of the next album.
    s.send("p");
    // The heading must go with the page, so "Disk 2" must not remain.
    ASSERT_TRUE(showing(s, "B Twenty")) << s.text();
    EXPECT_FALSE(s.contains("Disk 2")) << s.text();
    leaveview(s);
    quit(s);
}

TEST(Browsing, EmptyDatabaseIsReportedAndTheMenuStays) {
    e2e::Session s;
    support::makedatabase(s.dir(), {});
    startmenu(s);
    s.send("b");
    ASSERT_TRUE(s.waitfortext("Category")) << s.text();
    s.send("a");
    // The message replaces the view: Browse on an empty store never shows the bar.
    expectmessage(s, "Database is Empty!");
    EXPECT_FALSE(s.contains("Next")) << s.text();
    quit(s);
    EXPECT_TRUE(support::storedalbums(s.dir()).empty());
}

TEST(Editing, NewArtistMovesTheAlbumAndItStaysOnScreen) {
    e2e::Session s;
    support::makedatabase(s.dir(), threealbums);
    startmenu(s);
    browse(s, 'a');
    ASSERT_EQ(showntitle(s), "Zebra Songs");
    s.send("e");
    ASSERT_TRUE(s.waitfortext("[ Alt-Q to Abort ]")) << s.text();
    // From the title to the artist, emptied and typed again, then F10.
    s.send(tab);
    s.settle();
    // Sends Ctrl-U to empty the artist field before typing the new name.
    s.send(std::string(1, '\x15')); // Ctrl-U empties the field
    s.send("Wings");
    s.settle();
    // F10 saves the edit; the page then shows the new artist.
    s.send(f10);
    ASSERT_TRUE(s.waitfortext("\"Zebra Songs\" by Wings")) << s.text();
    // Taken after the save, so the stored modified time may be up to 60 seconds away from it.
    const long edited = static_cast<long>(std::time(nullptr));
    // Wings comes after Beatles now: it is the last album, Beatles the one before.
    s.send("n");
    expectmessage(s, "Last Record!");
    s.send("p");
    // In artist order Wings is now last, after Beatles (Middle Road), and ABBA (Alpha Blues) comes
    // first.
    ASSERT_TRUE(showing(s, "Middle Road")) << s.text();
    s.send(home);
    ASSERT_TRUE(showing(s, "Alpha Blues")) << s.text();
    leaveview(s);
    quit(s);

    auto albums = support::storedbytitle(s.dir());
    ASSERT_EQ(albums.size(), 3u);
    const auto& zebra = albums["Zebra Songs"];
    ASSERT_EQ(zebra.size(), static_cast<size_t>(catfieldcount));
    EXPECT_EQ(zebra[FLD_ARTIST], "Wings");
    EXPECT_EQ(zebra[FLD_LABEL], "Capitol");
    EXPECT_EQ(zebra[catsongfield(2)], "Song 2");
    // Zebra Songs has two songs of 3:05: 370 seconds, stored as 6 minutes and 10 seconds.
    EXPECT_EQ(zebra[FLD_TOTALMINUTES], "6");
    EXPECT_EQ(zebra[FLD_TOTALSECONDS], "10");
    // The modified time is stored as text in seconds and must be within a minute of the save.
    EXPECT_LE(std::labs(std::atol(zebra[FLD_DATEMODIFIED].c_str()) - edited), 60);
    EXPECT_EQ(albums["Alpha Blues"][FLD_ARTIST], "ABBA");
}

TEST(Editing, AbortEditRestoresTheAlbum) {
    e2e::Session s;
    support::makedatabase(s.dir(), threealbums);
    startmenu(s);
    browse(s, 't');
    s.send("e");
    ASSERT_TRUE(s.waitfortext("[ Alt-Q to Abort ]")) << s.text();
    s.settle();
    // With no Tab, the cursor is on the title, so Ctrl-U empties the title.
    s.send(std::string(1, '\x15'));
    s.send("Changed");
    s.settle();
    s.send(altq);
    ASSERT_TRUE(s.waitfortext("Abort Edit?")) << s.text();
    s.settle();
    s.send("y");
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Abort"); })) << s.text();
    EXPECT_EQ(showntitle(s), "Alpha Blues") << s.text();
    // Moving away and back redraws the album from the store, so the restored title must come from
    // there and not from the screen.
    s.send("n");
    ASSERT_TRUE(showing(s, "Middle Road")) << s.text();
    s.send("p");
    ASSERT_TRUE(showing(s, "Alpha Blues")) << s.text();
    EXPECT_EQ(s.cells(3, 4, 21), "\"Alpha Blues\" by ABBA");
    leaveview(s);
    quit(s);

    auto albums = support::storedbytitle(s.dir());
    ASSERT_EQ(albums.size(), 3u);
    EXPECT_EQ(albums.count("Changed"), 0u);
    // An aborted edit must not touch the modified time, which is still Alpha Blues' original
    // 1000000000.
    EXPECT_EQ(albums["Alpha Blues"][FLD_DATEMODIFIED], "1000000000");
}

TEST(Deleting, TheAlbumAfterIsShownThenTheOneBefore) {
    e2e::Session s;
    support::makedatabase(s.dir(), threealbums);
    startmenu(s);
    browse(s, 't');
    s.send("n");
    ASSERT_TRUE(showing(s, "Middle Road")) << s.text();
    // No keeps it.
    s.send("d");
    ASSERT_TRUE(s.waitfortext("Delete This Record?")) << s.text();
    s.settle();
    // Enter takes the prompt's default, No, so Middle Road stays.
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Delete This"); })) << s.text();
    EXPECT_EQ(showntitle(s), "Middle Road");
    s.send("d");
    ASSERT_TRUE(s.waitfortext("Delete This Record?")) << s.text();
    s.settle();
    s.send("y");
    // After Middle Road is deleted, the album after it, Zebra Songs, is shown.
    ASSERT_TRUE(showing(s, "Zebra Songs")) << s.text();
    s.send("d");
    ASSERT_TRUE(s.waitfortext("Delete This Record?")) << s.text();
    s.settle();
    s.send("y");
    // Zebra Songs was the last album, so deleting it shows the one before, Alpha Blues.
    ASSERT_TRUE(showing(s, "Alpha Blues")) << s.text();
    s.send("n");
    // With one album left, Next reports the end.
    expectmessage(s, "Last Record!");
    leaveview(s);
    quit(s);
    auto albums = support::storedbytitle(s.dir());
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums.begin()->first, "Alpha Blues");
}

TEST(Deleting, TheOnlyAlbumLeavesTheView) {
    e2e::Session s;
    support::makedatabase(s.dir(), {threealbums[0]});
    startmenu(s);
    browse(s, 'a');
    s.send("d");
    ASSERT_TRUE(s.waitfortext("Delete This Record?")) << s.text();
    s.settle();
    s.send("y");
    ASSERT_TRUE(s.waitfortext("All Records Deleted!")) << s.text();
    // The page is cleared before the message, so the title row holds no quoted title.
    EXPECT_EQ(showntitle(s), "") << "the page was cleared";
    s.settle();
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Next"); })) << s.text();
    EXPECT_TRUE(s.waitfortext("Browse Records in \"SPINFILE\"")) << s.text();
    // The menu bar works on: Browse now finds nothing.
    s.send("b");
    ASSERT_TRUE(s.waitfortext("Category")) << s.text();
    s.send("a");
    // The store is empty now, so Browse reports it instead of opening the view.
    expectmessage(s, "Database is Empty!");
    quit(s);
    EXPECT_TRUE(support::storedalbums(s.dir()).empty());
}

} // namespace
