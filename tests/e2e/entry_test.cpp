// Adding albums with spinfile in a pseudo-terminal, as a user at an xterm types them, then
// checking the database files the program left behind.
#include "catalogue/album.h"
#include "config/locate.h"
#include "harness.h"
#include "tests/support/albums.h"
#include "tests/support/screenrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string spinfile = SPINFILE_PATH;
using namespace e2e::keys;

const std::string altq = alt('q');
const std::string ctrlend = "\x1b[1;5F";

// The times of the twelve song lines of either side of a new page.
const std::vector<std::string> zerotimes(12, " 0:00");

// Starts spinfile and closes the About box that greets the user.
void startmenu(e2e::Session& s, const std::string& program = spinfile) {
    ASSERT_TRUE(s.start(program, {}));
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text();
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); })) << s.text();
    ASSERT_TRUE(s.waitfortext("Database and System Functions")) << s.text();
}

// Add on the menu bar, and the entry form up on its first field.
void openform(e2e::Session& s) {
    s.send("a");
    ASSERT_TRUE(s.waitfortext("[ Alt-Q to Quit ]")) << s.text();
    ASSERT_TRUE(s.waitfortext("Comments:")) << s.text();
}

// From the title to the year, closing the category list on the way.
void toyear(e2e::Session& s) {
    s.send(tab + tab);
    ASSERT_TRUE(s.waitfortext("Country & Western")) << s.text();
    s.sendesc();
    s.send(tab);
}

void quit(e2e::Session& s) {
    s.send(altx);
    ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
    s.send("y");
    ASSERT_EQ(s.waitexit(), 0);
}

int bells(const e2e::Session& s) {
    const std::string& out = s.output();
    return static_cast<int>(std::count(out.begin(), out.end(), '\a'));
}

// Every field empty but those given; times are emptied on untitled lines and the totals
// computed, so those are checked here too.
void expectalbum(const support::StoredAlbum& album,
                 const std::vector<std::pair<int, std::string>>& typed,
                 const std::string& totalminutes, const std::string& totalseconds) {
    ASSERT_EQ(album.size(), static_cast<size_t>(catfieldcount));
    for (int f = 0; f < FLD_SIDES; ++f) {
        std::string want;
        for (const auto& [field, text] : typed)
            if (field == f) want = text;
        EXPECT_EQ(album[f], want) << "field " << f;
    }
    EXPECT_EQ(album[FLD_TOTALMINUTES], totalminutes);
    EXPECT_EQ(album[FLD_TOTALSECONDS], totalseconds);
    const std::string& date = album[FLD_DATEMODIFIED];
    EXPECT_EQ(date.size(), 10u);
    EXPECT_LE(std::labs(std::atol(date.c_str()) - static_cast<long>(std::time(nullptr))), 60);
}

TEST(Adding, BlankFormAltQTitleQuestionAndCommentAlone) {
    e2e::Session s;
    startmenu(s);
    openform(s);
    // The border names the database; a new page shows zero times.
    EXPECT_EQ(s.cells(24, 1, 27), "═[ Adding to \"SPINFILE\" ]══") << s.row(24);
    EXPECT_EQ(s.cells(24, 54, 24), "[ PgDn - Sides 3 and 4 ]");
    EXPECT_TRUE(support::rowsare(s, 9, 33, zerotimes));
    EXPECT_TRUE(support::rowsare(s, 9, 71, zerotimes));

    s.send(f10);
    ASSERT_TRUE(s.waitfortext("All Fields Are Blank! [Record Not Saved]")) << s.text();
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("All Fields Are Blank!"); }));
    // Untouched: Alt-Q leaves at once, without a question.
    const int before = bells(s);
    s.send(altq);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Comments:"); })) << s.text();
    EXPECT_FALSE(s.contains("Save now?"));
    EXPECT_EQ(bells(s), before);

    openform(s);
    s.send("  let it be  ");
    ASSERT_TRUE(s.waitfortext("Let It Be")) << s.text();
    const int beforeq = bells(s);
    s.send(altq);
    ASSERT_TRUE(s.waitfortext(" Warning!  Record not saved.  Save now? Y")) << s.text();
    EXPECT_GT(bells(s), beforeq);
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Comments:"); })) << s.text();

    openform(s);
    s.send(ctrlend + home + "  mono mix  ");
    ASSERT_TRUE(s.waitfortext("  mono mix")) << s.text();
    s.send(f10);
    // Stored, and the form is empty again for the next album.
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("mono mix"); })) << s.text();
    s.send(altq);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Comments:"); })) << s.text();
    quit(s);

    auto albums = support::storedalbums(s.dir());
    ASSERT_EQ(albums.size(), 2u);
    expectalbum(albums[0], {{FLD_COMMENTS, "mono mix"}}, "0", "00");
    expectalbum(albums[1], {{FLD_TITLE, "Let It Be"}}, "0", "00");
}

TEST(Adding, TimesFormatListAndBothPages) {
    e2e::Session s;
    startmenu(s);
    openform(s);
    s.send("abbey road");
    toyear(s);
    s.send("69"); // the last digit moves on to the label
    s.send(tab);  // the format list
    ASSERT_TRUE(s.waitfortext("Cassette")) << s.text();
    s.send("c");
    ASSERT_TRUE(s.waitfortext("[ PgDn -    Disk 2     ]")) << s.text();
    EXPECT_EQ(s.cells(7, 4, 72), std::string(33, ' ') + "Disk 1" + std::string(33, ' '));
    EXPECT_EQ(s.cells(5, 51, 2), "CD");

    s.send(tab + "come together" + tab + "4" + enter);
    // 6 to 9 cannot start the seconds.
    s.send("968725");
    ASSERT_TRUE(s.waitfortext(" 4:25")) << s.text();
    s.send("something");
    ASSERT_TRUE(s.waitfortext("Something")) << s.text();

    s.send(pgdn);
    ASSERT_TRUE(s.waitfortext("[ PgUp -    Disk 1     ]")) << s.text();
    EXPECT_EQ(s.cells(7, 4, 72), std::string(33, ' ') + "Disk 2" + std::string(33, ' '));
    EXPECT_TRUE(support::rowsare(s, 9, 33, zerotimes));
    EXPECT_TRUE(support::rowsare(s, 9, 71, zerotimes));
    s.send("her majesty" + tab + "0" + enter + "23");
    ASSERT_TRUE(s.waitfortext("Her Majesty")) << s.text();
    s.send(pgup);
    ASSERT_TRUE(s.waitfortext("Come Together")) << s.text();
    EXPECT_TRUE(s.contains("Something"));
    EXPECT_TRUE(s.contains(" 4:25"));
    s.send(pgdn);
    ASSERT_TRUE(s.waitfortext("Her Majesty")) << s.text();
    EXPECT_TRUE(s.contains(" 0:23"));
    s.send(f10);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Her Majesty"); })) << s.text();
    s.send(altq);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Comments:"); })) << s.text();
    quit(s);

    auto albums = support::storedalbums(s.dir());
    ASSERT_EQ(albums.size(), 1u);
    expectalbum(albums[0],
                {{FLD_TITLE, "Abbey Road"},
                 {FLD_YEAR, "69"},
                 {FLD_FORMAT, "CD"},
                 {catsongfield(1), "Come Together"},
                 {catminutesfield(1), "4"},
                 {catsecondsfield(1), "25"},
                 {catsongfield(2), "Something"},
                 {catminutesfield(2), "0"},
                 {catsecondsfield(2), "00"},
                 {catsongfield(25), "Her Majesty"},
                 {catminutesfield(25), "0"},
                 {catsecondsfield(25), "23"}},
                "4", "48");
    EXPECT_EQ(albums[0][catsideminutesfield(1)], "4");
    EXPECT_EQ(albums[0][catsidesecondsfield(1)], "25");
    EXPECT_EQ(albums[0][catsideminutesfield(3)], "0");
    EXPECT_EQ(albums[0][catsidesecondsfield(3)], "23");
}

TEST(Adding, WithoutMixedCaseTitlesAreStoredAsTyped) {
    e2e::Session s;
    const std::string copy = s.dir() + "/spinfile";
    std::filesystem::copy_file(spinfile, copy);
    ConfigBlock block{};
    ASSERT_EQ(cfgload(block, copy.c_str()), 1) << cfgerror;
    block.mixedCase = 0;
    ASSERT_EQ(cfgsave(block, copy.c_str()), 1) << cfgerror;
    startmenu(s, copy);
    openform(s);
    s.send("the WHITE album" + tab + "the beatles");
    ASSERT_TRUE(s.waitfortext("the beatles")) << s.text();
    s.send(f10);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("the beatles"); })) << s.text();
    s.send(altq);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Comments:"); })) << s.text();
    quit(s);

    auto albums = support::storedalbums(s.dir());
    ASSERT_EQ(albums.size(), 1u);
    expectalbum(albums[0], {{FLD_TITLE, "the WHITE album"}, {FLD_ARTIST, "the beatles"}}, "0",
                "00");
}

// A UTF-8 terminal sends the letters beyond ASCII; they are stored as their code page
// bytes. A character the code page lacks rings the bell and is not taken.
TEST(Adding, LettersBeyondAsciiAreStoredInTheCodePage) {
    e2e::Session s;
    startmenu(s);
    openform(s);
    const int before = bells(s);
    s.send("k\xc3\xb6ln \xe2\x82\xac"
           "caf\xc3\xa9" +
           tab + "bj\xc3\xb6rk");
    ASSERT_TRUE(s.waitfortext("Björk")) << s.text();
    EXPECT_TRUE(s.contains("Köln Café")) << s.text();
    EXPECT_EQ(bells(s) - before, 1);
    s.send(tab); // the category list
    ASSERT_TRUE(s.waitfortext("Country & Western")) << s.text();
    s.sendesc();
    s.send(tab + tab + tab); // year, label, and the format list
    ASSERT_TRUE(s.waitfortext("Cassette")) << s.text();
    s.sendesc();
    s.send(tab + "sigur r\xc3\xb3s");
    ASSERT_TRUE(s.waitfortext("Sigur Rós")) << s.text();
    s.send(f10);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Sigur Rós"); })) << s.text();
    s.send(altq);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Comments:"); })) << s.text();
    quit(s);

    auto albums = support::storedalbums(s.dir());
    ASSERT_EQ(albums.size(), 1u);
    expectalbum(albums[0],
                {{FLD_TITLE, "K\x94ln Caf\x82"},
                 {FLD_ARTIST, "Bj\x94rk"},
                 {catsongfield(1), "Sigur R\xA2s"},
                 {catminutesfield(1), "0"},
                 {catsecondsfield(1), "00"}},
                "0", "00");
}

} // namespace
