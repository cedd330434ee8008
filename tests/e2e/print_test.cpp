// Printing and saving with spinfile in a pseudo-terminal: the main Print menu's runs, the
// record view's Print menu, and what goes wrong with files and printers. LPT1 is pointed
// at a file, or at a spooler command, through SPINFILE_LPT1; the bytes are read back.
#include "harness.h"
#include "tests/support/albums.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string spinfile = SPINFILE_PATH;
using namespace e2e::keys;

const std::string ctrlu = "\x15";

std::string sp(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}
std::string rep(char c, int n) {
    return std::string(static_cast<size_t>(n), c);
}
const std::string single74 = rep('\xC4', 74), double74 = rep('\xCD', 74),
                  single34 = rep('\xC4', 34);
const std::string single6 = rep('\xC4', 6), double6 = rep('\xCD', 6);
const std::string nul(1, '\0');

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Three albums whose orders differ: by artist (letter case aside) and year Zebra, Alpha,
// Middle; by year Middle, Zebra, Alpha; by title Alpha, Middle, Zebra; by date Zebra,
// Alpha, Middle.
const std::vector<support::NewAlbum> threealbums = {
    {"Zebra Songs", "abba", "Rock", "75", "Capitol", "LP", "", 900000000, 2},
    {"Alpha Blues", "ABBA", "Jazz", "80", "Polar", "CD", "Live", 1000000000, 1},
    {"Middle Road", "Beatles", "Blues", "65", "EMI", "Tape", "", 1500000000, 0},
};

// The summary lines of the three albums, on the printer and in the file.
std::string printerline(int n, const std::string& title) {
    const std::string number = "   " + std::to_string(n) + ": ";
    if (title == "Zebra Songs")
        return "\r\n" + number + "\"Zebra Songs\" by abba; 1975 on Capitol [Rock LP, 6:10]";
    if (title == "Alpha Blues")
        return "\r\n" + number + "\"Alpha Blues\" by ABBA; 1980 on Polar [Jazz CD, 3:05]";
    return "\r\n" + number + "\"Middle Road\" by Beatles; 1965 on EMI [Blues Tape, 0:00]";
}
std::string fileline(int n, const std::string& title) {
    const std::string number = "   " + std::to_string(n) + ": ";
    if (title == "Zebra Songs")
        return "\r\n" + number + "\"Zebra Songs\" by abba; 1975 Capitol [Rock LP, 6:10]";
    if (title == "Alpha Blues")
        return "\r\n" + number + "\"Alpha Blues\" by ABBA; 1980 Polar [Jazz CD, 3:05]";
    return "\r\n" + number + "\"Middle Road\" by Beatles; 1965 EMI [Blues Tape, 0:00]";
}

// The detail pages of the three albums in the file, each with the form feed and two line
// ends that follow a page.
std::string filepage(const std::string& title) {
    const std::string top = "  " + single74;
    const std::string bottom = "\r\n\r\n  " + double74 + "\f\r\n\r\n";
    const std::string rule = "\r\n   " + single34 + sp(4) + single34;
    auto foot = [](const std::string& left) {
        return "\r\n" + sp(31) + single6 + sp(32) + single6 + "\r\n" + sp(31) + left + sp(32) +
               "  0:00" + "\r\n" + sp(31) + double6 + sp(32) + double6 + "\r\n\r\n";
    };
    if (title == "Zebra Songs")
        return top + "\r\n   \"Zebra Songs\" by abba\r\n   Recorded in 1975 on Capitol\r\n" +
               "   [Rock LP; Total Time: 6:10]\r\n  " + double74 + "\r\n\r\n" + "\r\n" + sp(17) +
               "Side 1" + sp(32) + "Side 2" + rule + "\r\n   Song 1" + sp(22) + "  3:05" + sp(38) +
               "\r\n   Song 2" + sp(22) + "  3:05" + sp(38) + foot("  6:10") + bottom;
    if (title == "Alpha Blues")
        return top + "\r\n   \"Alpha Blues\" by ABBA\r\n   Recorded in 1980 on Polar\r\n" +
               "   [Jazz CD; Total Time: 3:05]\r\n   Comments: Live\r\n  " + double74 + "\r\n\r\n" +
               rule + "\r\n   Song 1" + sp(22) + "  3:05" + sp(38) + foot("  3:05") + bottom;
    return top + "\r\n   \"Middle Road\" by Beatles\r\n   Recorded in 1965 on EMI\r\n" +
           "   [Blues Tape; Total Time: 0:00]\r\n  " + double74 + "\r\n\r\n" + bottom;
}

// The titles in the order the printer got them (detail pages and cards quote them).
std::vector<std::string> printedtitles(const std::string& bytes) {
    std::vector<std::string> titles;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 1)) {
        size_t open = at + 2;
        while (open < bytes.size() && bytes[open] == ' ')
            ++open;
        if (open >= bytes.size() || bytes[open] != '"') continue;
        const size_t close = bytes.find('"', open + 1);
        titles.push_back(bytes.substr(open + 1, close - open - 1));
    }
    return titles;
}

class Printing : public ::testing::Test {
  protected:
    // spinfile up on the three albums with LPT1 pointed at target (a file of the session
    // by default), the About box of the start taken away.
    void start(const std::string& target = "",
               const std::vector<support::NewAlbum>& albums = threealbums) {
        support::makedatabase(s.dir(), albums);
        e2e::SessionOptions options;
        lpt = s.dir() + "/lpt.prn";
        options.env = {"SPINFILE_LPT1=" + (target.empty() ? lpt : target)};
        ASSERT_TRUE(s.start(spinfile, {}, options));
        ASSERT_TRUE(s.waitfortext("Database and System Functions")) << s.text();
        s.settle();
        s.send(enter);
        ASSERT_TRUE(s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); })) << s.text();
    }
    void quit() {
        s.send(altx);
        ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
        s.send("y");
        ASSERT_EQ(s.waitexit(), 0);
        EXPECT_EQ(s.errors(), "") << "nothing on standard error, sanitizer reports included";
    }
    // Waits until path holds want (or at least as many bytes), and compares.
    void expectfile(const std::string& path, const std::string& want) {
        s.waitfor([&] { return readfile(path).size() >= want.size(); });
        EXPECT_EQ(readfile(path), want) << s.text();
    }
    // The menu back on the bar after a run.
    void backonbar() {
        ASSERT_TRUE(s.waitfor([&] {
            return s.row(24).find("Print Records in") != std::string::npos;
        })) << s.text();
    }
    void expectmessage(const std::string& text) {
        ASSERT_TRUE(s.waitfortext(text)) << s.text();
        s.settle();
        s.send(enter);
        ASSERT_TRUE(s.waitfor([&] { return !s.contains(text); })) << s.text();
    }
    std::string savefile() const { return s.dir() + "/SPINFILE.FIL"; }

    e2e::Session s;
    std::string lpt;
};

TEST_F(Printing, EveryDestinationAndLayoutInTwoOrders) {
    start();
    struct Order {
        char letter;
        std::vector<std::string> titles;
    };
    const Order orders[] = {{'a', {"Zebra Songs", "Alpha Blues", "Middle Road"}},
                            {'y', {"Middle Road", "Zebra Songs", "Alpha Blues"}}};
    for (const Order& o : orders) {
        SCOPED_TRACE(std::string("order ") + o.letter);
        // Printer, summary lines: each with its NUL, one form feed at the end, numbered
        // from 1 in every run.
        std::string want;
        for (size_t i = 0; i < 3; ++i)
            want += printerline(static_cast<int>(i + 1), o.titles[i]) + nul;
        std::filesystem::remove(lpt);
        s.send(std::string("pps") + o.letter);
        expectfile(lpt, want + "\f" + nul);
        backonbar();

        // Printer, detail pages: a page per album, each ended by a form feed.
        std::filesystem::remove(lpt);
        s.send(std::string("ppd") + o.letter);
        s.waitfor([&] { return printedtitles(readfile(lpt)).size() == 3; });
        backonbar();
        const std::string pages = readfile(lpt);
        EXPECT_EQ(printedtitles(pages), o.titles);
        EXPECT_EQ(pages.rfind(nul + "\f" + nul), pages.size() - 3);
        EXPECT_EQ(pages.substr(0, 13), "\r\n\r\n\r\n\r\n\r\n\r\n" + nul);

        // Rolodex cards, between the switches of Rolodex mode.
        std::filesystem::remove(lpt);
        s.send(std::string("ppr") + o.letter);
        s.waitfor([&] { return readfile(lpt).find("\x1bN") != std::string::npos; });
        backonbar();
        const std::string cards = readfile(lpt);
        EXPECT_EQ(cards.substr(0, 3), "\x1bO" + nul);
        EXPECT_EQ(cards.substr(cards.size() - 3), "\x1bN" + nul);
        EXPECT_EQ(printedtitles(cards), o.titles);

        // File, summary lines and detail pages, appended to the save file.
        std::filesystem::remove(savefile());
        s.send(std::string("pfs") + o.letter);
        ASSERT_TRUE(s.waitfortext("Enter File to Append Records:")) << s.text();
        s.send(enter);
        std::string lines;
        for (size_t i = 0; i < 3; ++i)
            lines += fileline(static_cast<int>(i + 1), o.titles[i]);
        expectfile(savefile(), lines + "\r\n\f\r\n");
        backonbar();
        s.send(std::string("pfd") + o.letter);
        ASSERT_TRUE(s.waitfortext("Enter File to Append Records:")) << s.text();
        s.send(enter);
        expectfile(savefile(), lines + "\r\n\f\r\n" + filepage(o.titles[0]) +
                                   filepage(o.titles[1]) + filepage(o.titles[2]));
        backonbar();
    }
    quit();
}

TEST_F(Printing, ASpoolerCommandGetsTheSameBytesOncePerRun) {
    start("|echo run >> runs.log; cat >> spool.prn");
    std::string want;
    for (int run = 0; run < 2; ++run) {
        s.send("ppst");
        want += printerline(1, "Alpha Blues") + nul + printerline(2, "Middle Road") + nul +
                printerline(3, "Zebra Songs") + nul + "\f" + nul;
        expectfile(s.dir() + "/spool.prn", want);
        backonbar();
    }
    EXPECT_EQ(readfile(s.dir() + "/runs.log"), "run\nrun\n");
    quit();
}

TEST_F(Printing, EscBetweenAlbumsOfAFileRunStopsItAfterAWholePage) {
    // Enough albums that the run is still going when the Esc is told from a sequence.
    std::vector<support::NewAlbum> many;
    for (int i = 0; i < 20000; ++i)
        many.push_back(
            {"Album " + std::to_string(i), "Artist", "Rock", "80", "Label", "LP", "", 0, 3});
    start("", many);
    s.send("pfda");
    ASSERT_TRUE(s.waitfortext("Enter File to Append Records:")) << s.text();
    s.send(enter + esc);
    expectmessage("ESC Pressed... Aborted!");
    backonbar();
    const std::string text = readfile(savefile());
    size_t pages = 0;
    for (size_t at = text.find("\f\r\n\r\n"); at != std::string::npos;
         at = text.find("\f\r\n\r\n", at + 1))
        ++pages;
    EXPECT_GT(pages, 0u);
    EXPECT_LT(pages, 20000u);
    EXPECT_EQ(text.substr(text.size() - 5), "\f\r\n\r\n") << "the last page is whole";
    quit();
}

TEST_F(Printing, TheFilePromptKeepsAnEditedNameEvenWhenCancelled) {
    start();
    s.send("pfda");
    ASSERT_TRUE(s.waitfortext("Enter File to Append Records:")) << s.text();
    s.send(ctrlu + "other.txt");
    ASSERT_TRUE(s.waitfortext("OTHER.TXT")) << s.text();
    s.sendesc();
    backonbar();
    EXPECT_FALSE(std::filesystem::exists(s.dir() + "/OTHER.TXT"));
    EXPECT_FALSE(std::filesystem::exists(savefile()));
    // The status line names it, and the next prompt proposes it.
    s.send("p");
    ASSERT_TRUE(s.waitfortext("Save All Records to \"OTHER.TXT\"")) << s.text();
    s.send("fsa");
    ASSERT_TRUE(s.waitfortext("Enter File to Append Records:")) << s.text();
    EXPECT_TRUE(s.contains("OTHER.TXT")) << s.text();
    s.send(enter);
    expectfile(s.dir() + "/OTHER.TXT", fileline(1, "Zebra Songs") + fileline(2, "Alpha Blues") +
                                           fileline(3, "Middle Road") + "\r\n\f\r\n");
    backonbar();
    quit();
}

TEST_F(Printing, FilesThatCannotBeWrittenAreToldAndTheProgramGoesOn) {
    start();
    std::filesystem::create_directory(s.dir() + "/SUBDIR");
    const std::string longname = "LONGNAME" + rep('X', 48) + ".FIL"; // 60 characters
    struct Case {
        std::string name;
        std::string message;
    };
    std::vector<Case> cases = {
        {"NODIR\\OUT.FIL", "NODIR\\OUT.FIL: No such file or directory"},
        {"SUBDIR", "SUBDIR: Is a directory"},
        // Name and reason would be longer than 74 characters: the reason alone.
        {"NODIR\\" + longname.substr(6), "No such file or directory"},
    };
    // Root writes to a read-only file all the same.
    if (geteuid() != 0) {
        std::ofstream(s.dir() + "/RO.FIL") << "kept";
        std::filesystem::permissions(s.dir() + "/RO.FIL", std::filesystem::perms::owner_read);
        cases.push_back({"RO.FIL", "RO.FIL: Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.send("pfda");
        ASSERT_TRUE(s.waitfortext("Enter File to Append Records:")) << s.text();
        s.send(ctrlu + c.name + enter);
        expectmessage(c.message);
        backonbar();
    }
    // A name of 60 characters is saved to, its status window cut to the screen.
    s.send("pfsa");
    ASSERT_TRUE(s.waitfortext("Enter File to Append Records:")) << s.text();
    s.send(ctrlu + longname + enter);
    expectfile(s.dir() + "/" + longname, fileline(1, "Zebra Songs") + fileline(2, "Alpha Blues") +
                                             fileline(3, "Middle Road") + "\r\n\f\r\n");
    backonbar();
    quit();
}

TEST_F(Printing, ASpoolerThatDoesNotExistShowsTheIoErrorUntilAbort) {
    start("|no-such-spooler-command");
    s.send("ppsa");
    ASSERT_TRUE(s.waitfortext("  Printer I/O Error.  [Is Cabling Connected?]  Abort, Retry?"))
        << s.text();
    // Retry starts the command again, which fails again.
    s.send("r");
    s.settle(300);
    ASSERT_TRUE(s.waitfortext("Printer I/O Error.")) << s.text();
    s.send("a");
    backonbar();
    EXPECT_FALSE(s.contains("Abort, Retry?")) << s.text();
    quit();
}

TEST_F(Printing, APortThatCannotBeOpenedTimesOut) {
    start("/nonexistent-dir/lpt.prn");
    s.send("ppda");
    ASSERT_TRUE(s.waitfortext("  Time-Out or Device Write Error.  Abort, Retry?")) << s.text();
    s.send("a");
    backonbar();
    quit();
}

// The song list's p: the small Printer/File menu, then the list goes on.
TEST_F(Printing, TheSongListPrintsAndSavesItsLines) {
    start();
    s.send("ls");
    ASSERT_TRUE(s.waitfortext("Scan")) << s.text();
    s.send("s");
    ASSERT_TRUE(s.waitfortext("Song:")) << s.text();
    s.send("song 1");
    s.settle();
    s.send(enter);
    ASSERT_TRUE(s.waitfortext("[From the CD \"Alpha Blues\"]")) << s.text();
    const std::vector<std::string> lines = {
        "    Song 1 - 3:05 (abba)",
        "      [From the LP \"Zebra Songs\"]",
        "    Song 1 - 3:05 (ABBA)",
        "      [From the CD \"Alpha Blues\"]",
    };

    s.send("p");
    ASSERT_TRUE(s.waitfortext("Printer")) << s.text();
    s.send("p");
    std::string printed = "\f" + nul + "\r\n\r\n\r\n\r\n\r\n\r\n" + nul;
    for (const std::string& l : lines)
        printed += l + nul + "\r\n" + nul;
    printed += "\f" + nul;
    expectfile(lpt, printed);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Printing..."); })) << s.text();

    s.send("p");
    ASSERT_TRUE(s.waitfortext("Printer")) << s.text();
    s.send("f");
    ASSERT_TRUE(s.waitfortext("Enter File to Append Songs:")) << s.text();
    s.send("songs.txt");
    s.send(enter);
    std::string saved = "\f\r\n";
    for (const std::string& l : lines)
        saved += l + "\r\n";
    expectfile(s.dir() + "/SONGS.TXT", saved);

    // Still the list: q leaves it.
    ASSERT_TRUE(s.waitfortext("[From the CD \"Alpha Blues\"]")) << s.text();
    s.send("q");
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Alpha Blues"); })) << s.text();
    quit();
}

// The record view's Print menu.

class ViewPrinting : public Printing {
  protected:
    void browse(char letter) {
        s.send(std::string("b") + letter);
        ASSERT_TRUE(s.waitfortext("View ")) << s.text();
        ASSERT_TRUE(s.waitfor([&] { return !showntitle().empty(); })) << s.text();
    }
    std::string showntitle() const {
        const std::string row = s.row(3);
        const size_t open = row.find('"');
        const size_t close = open == std::string::npos ? open : row.find('"', open + 1);
        return close == std::string::npos ? "" : row.substr(open + 1, close - open - 1);
    }
    bool showing(const std::string& title) {
        return s.waitfor([&] { return showntitle() == title; });
    }
    // The view's Print menu, Current or Matching, then the output item (0 Printer, 1 File,
    // 2 Rolodex), found by its status line: the menu opens on the item chosen last time.
    void print(char which, int item) {
        s.send("r");
        ASSERT_TRUE(s.waitfortext("Matching")) << s.text();
        s.send(std::string(1, which));
        ASSERT_TRUE(s.waitfortext("Rolodex")) << s.text();
        const std::string records = which == 'c' ? "Current Record" : "Matching Records";
        const std::string status[] = {"Print " + records + " [LPT1]", "Save " + records + " to",
                                      "Print " + records + " on 2x4"};
        for (int tries = 0; s.row(24).find(status[item]) == std::string::npos; ++tries) {
            ASSERT_LT(tries, 3) << s.text();
            s.send(down);
            s.settle(100);
        }
        s.send(enter);
    }
    // Back on the view's bar with nothing of the Print menu left.
    void backonview() {
        ASSERT_TRUE(s.waitfor([&] { return !s.contains("Rolodex") && !s.contains("Printing"); }))
            << s.text();
    }
};

TEST_F(ViewPrinting, CurrentGoesToThePrinterTheFileAndACard) {
    start();
    browse('t');
    s.send("n");
    ASSERT_TRUE(showing("Middle Road")) << s.text();

    print('c', 0);
    s.waitfor([&] { return readfile(lpt).find("\f" + nul) != std::string::npos; });
    backonview();
    std::string bytes = readfile(lpt);
    EXPECT_EQ(printedtitles(bytes), std::vector<std::string>{"Middle Road"});
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\f" + nul);

    print('c', 1);
    ASSERT_TRUE(s.waitfortext("Enter File to Append Current Record:")) << s.text();
    s.send(enter);
    expectfile(savefile(), filepage("Middle Road"));
    backonview();

    std::filesystem::remove(lpt);
    print('c', 2);
    s.waitfor([&] { return readfile(lpt).find("\x1bN") != std::string::npos; });
    backonview();
    EXPECT_EQ(readfile(lpt), "\x1bO" + nul + "\r\n\"Middle Road\"" + nul + "\r\n  by Beatles" +
                                 nul + "\r\n1965, EMI" + nul +
                                 "\r\n[Blues Tape; Total Time: 0:00]" + nul +
                                 "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + nul + "\x1bN" + nul);
    EXPECT_EQ(showntitle(), "Middle Road");
    s.send("n");
    ASSERT_TRUE(showing("Zebra Songs")) << s.text();
    quit();
}

TEST_F(ViewPrinting, MatchingAfterBrowseStartsAtTheFirstAlbumAndInDateOrderAtTheOneOnView) {
    start();
    struct Case {
        char order;
        int steps; // Next pressed before printing
        std::string shown;
        std::vector<std::string> printed;
        std::string after; // shown after one more Next
    };
    const Case cases[] = {
        {'a', 1, "Alpha Blues", {"Zebra Songs", "Alpha Blues", "Middle Road"}, "Middle Road"},
        {'d', 1, "Alpha Blues", {"Alpha Blues", "Middle Road"}, "Middle Road"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("order ") + c.order);
        browse(c.order);
        for (int i = 0; i < c.steps; ++i)
            s.send("n");
        ASSERT_TRUE(showing(c.shown)) << s.text();

        std::filesystem::remove(lpt);
        print('m', 0);
        s.waitfor([&] { return printedtitles(readfile(lpt)).size() == c.printed.size(); });
        backonview();
        EXPECT_EQ(printedtitles(readfile(lpt)), c.printed);

        std::filesystem::remove(savefile());
        print('m', 1);
        ASSERT_TRUE(s.waitfortext("Enter File to Append Matching Records:")) << s.text();
        s.send(enter);
        std::string pages;
        for (const std::string& t : c.printed)
            pages += filepage(t);
        expectfile(savefile(), pages);
        backonview();

        std::filesystem::remove(lpt);
        print('m', 2);
        s.waitfor([&] { return readfile(lpt).find("\x1bN") != std::string::npos; });
        backonview();
        const std::string cards = readfile(lpt);
        EXPECT_EQ(printedtitles(cards), c.printed);
        EXPECT_EQ(cards.substr(0, 3), "\x1bO" + nul);

        // The view shows the album it showed, and steps on from it.
        EXPECT_EQ(showntitle(), c.shown);
        s.send("n");
        ASSERT_TRUE(showing(c.after)) << s.text();
        s.send("q");
        ASSERT_TRUE(s.waitfor([&] { return !s.contains("Next"); })) << s.text();
    }
    quit();
}

// Print Matching after Locate: Find prints the albums with the equal key, Scan those whose
// key holds the text; the view stays on its album.
TEST_F(ViewPrinting, MatchingAfterFindAndAfterScanPrintsTheAlbumsFound) {
    start();
    struct Case {
        char mode;
        std::string title, artist;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {'f', "", "abba", {"Zebra Songs", "Alpha Blues"}},
        {'s', "road", "", {"Middle Road"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode);
        s.send("lr");
        ASSERT_TRUE(s.waitfortext("Scan")) << s.text();
        s.send(std::string(1, c.mode));
        ASSERT_TRUE(s.waitfortext(" Title:")) << s.text();
        s.send(c.title + tab + c.artist);
        s.settle();
        s.send(f10);
        ASSERT_TRUE(showing(c.printed.front())) << s.text();

        std::filesystem::remove(lpt);
        print('m', 0);
        s.waitfor([&] { return printedtitles(readfile(lpt)).size() >= c.printed.size(); });
        backonview();
        EXPECT_EQ(printedtitles(readfile(lpt)), c.printed);
        EXPECT_EQ(showntitle(), c.printed.front());
        s.send("q");
        ASSERT_TRUE(s.waitfor([&] { return !s.contains("Next"); })) << s.text();
    }
    quit();
}

} // namespace
