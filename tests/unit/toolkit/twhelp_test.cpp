// Help on the headless console: the category stack, the help window with its pages,
// indicators and cross-references, the messages, and hostile help files.
#include "keyboard_fixture.h"
#include "tests/support/tempdir.h"
#include "toolkit/toolkit.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int winAttr = 0x1F, textAttr = 0x1E, refAttr = 0x1A, barAttr = 0x70;
// The default help window: rows 3..21, columns 8..71; text from row 4, column 9.
constexpr int helpTop = 4, helpLeft = 9, helpBottom = 21;

struct Topic {
    int number;
    std::string name;
    std::string text;
};

// The bytes of a help file: "*I" line, index, texts.
std::string helpbytes(const std::vector<Topic>& topics, bool endrecord = true) {
    std::string head = "*I test file\r\n";
    std::string index, texts;
    uint32_t base = static_cast<uint32_t>(head.size() + 36 * (topics.size() + (endrecord ? 1 : 0)));
    auto record = [&](int number, const std::string& name, uint32_t offset) {
        index += static_cast<char>(number & 0xFF);
        index += static_cast<char>((number >> 8) & 0xFF);
        std::string n = name.substr(0, 30);
        index += n + std::string(30 - n.size(), '\0');
        for (int i = 0; i < 4; ++i)
            index += static_cast<char>((offset >> (8 * i)) & 0xFF);
    };
    for (const Topic& t : topics) {
        record(t.number, t.name, base + static_cast<uint32_t>(texts.size()));
        texts += t.text;
    }
    if (endrecord) record(0, "", 0xFFFFFFFF);
    return head + index + texts;
}

class Help : public KeyTest {
  protected:
    void SetUp() override {
        KeyTest::SetUp();
        twesc = 1;
    }
    void TearDown() override {
        if (twhelpon()) {
            twhelpclear();
            twhelpinit(nullptr, 0, 0, 0, 0, nullptr);
        }
        twhelp = HelpRecord{};
        twhelpcurrent = 0;
        if (twactivewin) twcloseall();
        twesc = 1;
        KeyTest::TearDown();
    }
    // Writes the file and attaches it with F1 as the hot key.
    void attach(const std::string& bytes, const std::string& name = "help.hlp") {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        attachname(name);
    }
    void attachname(const std::string& name) {
        std::string path = (dir / name).string();
        ASSERT_LT(path.size(), sizeof file);
        std::strcpy(file, path.c_str());
        ASSERT_EQ(
            twhelpinit(file, KC_F1, (long(textAttr) << 16) | winAttr, refAttr, barAttr, nullptr),
            0);
    }
    // Screen captures at the point the script reaches.
    void snap(std::vector<std::string>* into, int row, int col, int len) {
        con->pushaction(
            [=](platform::HeadlessConsole& c) { into->push_back(c.text(row, col, len)); });
    }
    void snapindicator(std::vector<std::string>* into) { snap(into, helpBottom, 8 + 52, 9); }
    // An empty step, so that keys after it survive the flush before a message's wait.
    void pause() {
        con->pushaction([](platform::HeadlessConsole&) {});
    }
    std::vector<platform::Cell> screen() {
        std::vector<platform::Cell> s;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                s.push_back(con->cell(r, c));
        return s;
    }

    support::TempDir tmp{"opalHelp"};
    const fs::path dir = tmp.path();
    char file[512] = {};
};

TEST_F(Help, StackHoldsTwentyAndEveryCallNeedsHelpOn) {
    EXPECT_EQ(twhelppush(1), 20);
    EXPECT_EQ(twhelppop(), 20);
    EXPECT_EQ(twhelpdrop(), 20);
    EXPECT_EQ(twhelpclear(), 20);
    EXPECT_EQ(twhelpcat(3), 20);
    EXPECT_EQ(twhelpwindow(1, 1, 10, 70, 0, 1), 20);
    EXPECT_EQ(twhelpinit(nullptr, 0, 0, 0, 0, nullptr), 20);

    attach(helpbytes({}));
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(twhelppush(i), 0) << i;
    EXPECT_EQ(twhelppush(21), 21);
    EXPECT_EQ(twerror, 21);
    for (int i = 20; i >= 1; --i) {
        EXPECT_EQ(twhelppop(), 0);
        EXPECT_EQ(twhelpcurrent, i);
    }
    EXPECT_EQ(twhelppop(), 22);
    EXPECT_EQ(twhelpdrop(), 22);
    twhelppush(4);
    twhelppush(6);
    EXPECT_EQ(twhelpdrop(), 0);
    EXPECT_EQ(twhelppop(), 0);
    EXPECT_EQ(twhelpcurrent, 4);
    twhelppush(9);
    EXPECT_EQ(twhelpclear(), 0);
    EXPECT_EQ(twhelpcurrent, 0);
    EXPECT_EQ(twhelppop(), 22);

    // Menus and forms push the current category around their callbacks through the hooks.
    twhelpcurrent = 8;
    bool pushed = twhelpenter();
    EXPECT_TRUE(pushed);
    twhelpcurrent = 30;
    twhelpleave(pushed);
    EXPECT_EQ(twhelpcurrent, 8);

    // The category goes to the active window too, and comes back when it is active again.
    int a = twopen(1, 1, 5, 20, 0, 0x07);
    ASSERT_EQ(twhelpcat(12), 0);
    twopen(2, 2, 6, 21, 0, 0x07);
    twhelpcat(13);
    twclose();
    EXPECT_EQ(twhelpcurrent, 12);
    EXPECT_EQ(twhandle(), a);

    // The file name is upper-cased in place; detaching removes the hot key.
    EXPECT_NE(std::string(file).find("/OPALHELP"), std::string::npos) << file;
    EXPECT_EQ(twhelpinit(nullptr, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(twhotkey(KC_F1, nullptr, 0), 2);
    EXPECT_FALSE(twhelpenter());
}

TEST_F(Help, CurrentZeroShowsTheNearestCategoryOnTheStack) {
    attach(helpbytes({{5, "Five", "Text of five\r\n*E\r\n"}, {7, "Seven", "seven\r\n*E\r\n"}}));
    twhelppush(5);
    twhelppush(0);
    twhelpcurrent = 0;
    std::vector<std::string> seen;
    snap(&seen, 3, 8, 64);
    snap(&seen, helpTop, helpLeft, 12);
    con->pushkey(KC_ESC);
    std::vector<platform::Cell> before = screen();
    twhelpshow();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].find("[ Help ]"), std::string::npos);
    EXPECT_EQ(seen[1], "Text of five");
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(twhelpcurrent, 0);

    // Nothing on the stack either: the no-category message.
    twhelpclear();
    snap(&seen, helpTop, helpLeft, 25);
    snap(&seen, helpTop + 1, helpLeft, 24);
    int attr = 0;
    con->pushaction([&](platform::HeadlessConsole& c) { attr = c.attr(helpTop, helpLeft); });
    pause();
    con->pushkey('x');
    twhelpshow();
    EXPECT_EQ(seen[2], "No help category defined.");
    EXPECT_EQ(seen[3], "Press a key to continue.");
    EXPECT_EQ(attr, textAttr);
    EXPECT_EQ(screen(), before);
}

TEST_F(Help, ThreePagesShowTheirIndicators) {
    attach(helpbytes({{3, "Three", "page one\r\n*P\r\npage two\n*P\npage three\r\n*E\r\n"},
                      {4, "Single", "just one\r\n*E\r\n"}}));
    twhelpcat(3);
    std::vector<std::string> text, ind;
    auto look = [&] {
        snap(&text, helpTop, helpLeft, 10);
        snapindicator(&ind);
    };
    look();
    con->pushkey(KC_PGUP); // nothing before page one
    look();
    con->pushkey(KC_PGDN);
    look();
    con->pushkey(KC_PGDN);
    look();
    con->pushkey(KC_PGDN); // nothing after page three
    look();
    con->pushkey(KC_PGUP);
    look();
    con->pushkey(KC_ESC);
    twhelpshow();
    const std::string h(5, '\xC4');
    EXPECT_EQ(text, (std::vector<std::string>{"page one  ", "page one  ", "page two  ",
                                              "page three", "page three", "page two  "}));
    EXPECT_EQ(ind, (std::vector<std::string>{h + "PgDn", h + "PgDn", "PgUp/PgDn", h + "PgUp",
                                             h + "PgUp", "PgUp/PgDn"}));
    EXPECT_EQ(con->attr(helpBottom, 60), 0x07); // the window is gone

    // A single page erases the indicator with the frame character; it is in the window
    // attribute.
    twhelpcat(4);
    ind.clear();
    snapindicator(&ind);
    con->pushaction([&](platform::HeadlessConsole& c) {
        ind.push_back(std::to_string(c.attr(helpBottom, 60)));
    });
    con->pushkey(KC_ESC);
    twhelpshow();
    EXPECT_EQ(ind, (std::vector<std::string>{std::string(9, '\xC4'), std::to_string(winAttr)}));
}

TEST_F(Help, ReferencesShowWithoutTheirMarksAndLeadToTheirCategory) {
    attach(helpbytes({{1, "Main", "See ^two words^ and ^^ signs\r\n*E\r\n"},
                      {2, "two words", "Arrived.\r\n*E\r\n"}}));
    twhelpcat(1);
    std::vector<std::string> text;
    std::vector<int> attrs;
    snap(&text, helpTop, helpLeft, 26);
    con->pushaction([&](platform::HeadlessConsole& c) {
        attrs = {c.attr(helpTop, helpLeft + 3), c.attr(helpTop, helpLeft + 4),
                 c.attr(helpTop, helpLeft + 12), c.attr(helpTop, helpLeft + 13)};
    });
    con->pushkey(KC_ENTER);
    snap(&text, helpTop, helpLeft, 26);
    con->pushkey(KC_ESC);
    twhelpshow();
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0], "See two words and ^ signs ");
    // The one reference starts at column 4, under the bar.
    EXPECT_EQ(attrs, (std::vector<int>{textAttr, barAttr, barAttr, textAttr}));
    EXPECT_EQ(text[1], "Arrived.                  ");
}

TEST_F(Help, ReferencesAreChosenByLetterAndMovedBetween) {
    attach(helpbytes({{1, "Main", "^Alpha^ and ^Beta^\r\n^Gamma^\r\n*E\r\n"},
                      {2, "Alpha", "in alpha\r\n*E\r\n"},
                      {3, "Beta", "in beta\r\n*E\r\n"},
                      {4, "Gamma", "in gamma\r\n*E\r\n"}}));
    twhelpcat(1);
    std::vector<std::string> text;
    std::vector<int> attrs;
    con->pushaction([&](platform::HeadlessConsole& c) {
        attrs = {c.attr(helpTop, helpLeft), c.attr(helpTop, helpLeft + 10),
                 c.attr(helpTop + 1, helpLeft), c.attr(helpTop, helpLeft + 6)};
    });
    con->pushkeys({'g', KC_ENTER});
    snap(&text, helpTop, helpLeft, 8);
    con->pushkey(KC_ESC);
    twhelpshow();
    EXPECT_EQ(attrs, (std::vector<int>{barAttr, refAttr, refAttr, textAttr}));
    EXPECT_EQ(text, (std::vector<std::string>{"in gamma"}));
}

TEST_F(Help, AReferenceThatWrapsStaysInsideTheWindow) {
    attach(helpbytes({{1, "Main page", std::string(58, '.') + "^Main page^ end\r\n*E\r\n"}}));
    twhelpcat(1);
    std::vector<std::string> seen;
    con->pushaction([&](platform::HeadlessConsole& c) {
        seen.push_back(c.text(helpTop, 67, 6)); // "Main" under the bar, the frame, outside
        seen.push_back(c.text(helpTop + 1, helpLeft, 9)); // the rest wrapped in plain text
        seen.push_back(std::to_string(c.attr(helpTop, 70)) + "," +
                       std::to_string(c.attr(helpTop + 1, helpLeft)));
    });
    con->pushkey(KC_ENTER); // still leads to the whole name
    snap(&seen, helpTop, 67, 4);
    con->pushkey(KC_ESC);
    twhelpshow();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Main\xB3 ", " page end",
                        std::to_string(barAttr) + "," + std::to_string(textAttr), "Main"}));
}

TEST_F(Help, UnknownReferenceReturnsToTheFirstPage) {
    attach(helpbytes({{1, "Main", "first page\r\n*P\r\nsee ^Nowhere^\r\n*E\r\n"}}));
    twhelpcat(1);
    std::vector<std::string> text, ind;
    con->pushkey(KC_PGDN);
    snap(&text, helpTop, helpLeft, 11);
    con->pushkey(KC_ENTER);
    pause();
    snap(&text, helpTop + 1, helpLeft, 33);
    snap(&text, helpTop + 2, helpLeft, 24);
    pause();
    con->pushkey('x');
    snap(&text, helpTop, helpLeft, 11);
    snapindicator(&ind);
    con->pushkey(KC_ESC);
    twhelpshow();
    EXPECT_EQ(text, (std::vector<std::string>{"see Nowhere", "Help category not found:  Nowhere",
                                              "Press a key to continue.", "first page "}));
    EXPECT_EQ(ind, (std::vector<std::string>{std::string(5, '\xC4') + "PgDn"}));
}

TEST_F(Help, MissingFileAndMissingCategoryAreReported) {
    attachname("MISSING.HLP");
    twhelpcat(7);
    std::vector<std::string> text;
    snap(&text, helpTop, helpLeft, 62);
    snap(&text, helpTop + 1, helpLeft, 24);
    pause();
    con->pushkey('x');
    twhelpshow();
    std::string want = "Help file not found:  " + std::string(file);
    EXPECT_EQ(text[0].substr(0, want.size()), want.substr(0, 62));
    EXPECT_EQ(text[1], "Press a key to continue.");

    // A file whose first line is not "*I" has no categories.
    std::string bytes = helpbytes({{7, "Seven", "seven\r\n*E\r\n"}});
    bytes[1] = 'X';
    attach(bytes, "noindex.hlp");
    text.clear();
    snap(&text, helpTop, helpLeft, 27);
    pause();
    con->pushkey('x');
    twhelpshow();
    EXPECT_EQ(text, (std::vector<std::string>{"Help category not found:  7"}));
}

int levelinside = -1;
void writehints() {
    twbordertext("F1", 1, 2, 0x4F);
    levelinside = twmousemode;
}

TEST_F(Help, WindowSettingsAndTheOpenFunction) {
    attach(helpbytes({{1, "Main", "one\r\n*P\r\ntwo\r\n*E\r\n"}}));
    withmouse(3);
    ASSERT_EQ(
        twhelpinit(file, KC_F1, (long(textAttr) << 16) | winAttr, refAttr, barAttr, writehints), 0);
    // Double frame, no title, a window 40 wide: too narrow for the page indicator.
    ASSERT_EQ(twhelpwindow(5, 10, 12, 49, 1, 0), 0);
    twhelpcat(1);
    std::vector<std::string> seen;
    snap(&seen, 5, 10, 40);
    snap(&seen, 12, 10, 40);
    snap(&seen, 6, 11, 3);
    con->pushaction(
        [&](platform::HeadlessConsole&) { seen.push_back(std::to_string(twmousemode)); });
    con->pushkey(KC_ESC);
    twhelpshow();
    const std::string top = "\xC9" + std::string(38, '\xCD') + "\xBB";
    const std::string bottom = "\xC8\xCD" + std::string("F1") + std::string(35, '\xCD') + "\xBC";
    EXPECT_EQ(seen, (std::vector<std::string>{top, bottom, "one", "1"}));
    EXPECT_EQ(levelinside, 3); // the open function runs before the mouse level changes
    EXPECT_EQ(twmousemode, 3);
}

int programkeys = 0;
void countkey() {
    ++programkeys;
}

TEST_F(Help, HotKeysAreSuspendedAndEscAlwaysCloses) {
    attach(helpbytes({{1, "Main", "Main text ^Other^\r\n*E\r\n"}, {2, "Other", "o\r\n*E\r\n"}}));
    twhelpcat(1);
    programkeys = 0;
    ASSERT_EQ(twhotkey(KC_ALT_X, countkey, 0), 0);
    twesc = 0;
    int opened = 0;
    // F1 through the keyboard opens help; inside it Alt-X and F1 do nothing; Esc closes
    // it although the program has Esc switched off.
    con->pushkeys({KC_F1, KC_ALT_X, KC_F1});
    con->pushaction([&](platform::HeadlessConsole& c) { opened += c.find("[ Help ]") ? 1 : 0; });
    con->pushkeys({KC_ESC, KC_ALT_X, 'z'});
    EXPECT_EQ(twgetkey(), 'z');
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(programkeys, 1); // only the Alt-X after help had closed
    EXPECT_EQ(twesc, 0);
    EXPECT_FALSE(con->find("[ Help ]"));
    // The program's hot keys are back, the help key with them.
    EXPECT_EQ(twhotkey(KC_ALT_X, nullptr, 0), 0);
    EXPECT_EQ(twhotkey(KC_F1, nullptr, 0), 0);
}

TEST_F(Help, HostileFilesAreShownWithoutHarm) {
    std::string longline = std::string(100, 'L') + "^Main^" + std::string(20, 'M');
    std::string manyrefs;
    for (int i = 0; i < 7; ++i)
        manyrefs += "^Main^ ^Main^ ^Main^ ^Main^ ^Main^\r\n";
    std::string good = helpbytes({{1, "Main", longline + "\r\n" + manyrefs + "*E\r\n"}});
    std::string pastend = good;
    pastend[14 + 32 + 3] = '\x70'; // offset 0x70xxxxxx: far beyond the end
    struct Case {
        std::string name, bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 40)},
        {"index cut short", good.substr(0, 30)},
        {"offset past the end", pastend},
        {"no end record", helpbytes({{1, "Main", "text"}}, false)},
        {"long line and many references", good},
    };
    for (const Case& c : cases) {
        attach(c.bytes, "hostile.hlp");
        twhelpcat(1);
        pause();
        con->pushkeys({KC_ESC, KC_ESC});
        std::vector<platform::Cell> before = screen();
        twhelpshow();
        EXPECT_EQ(screen(), before) << c.name;
        con->clearscript();
        twflushkeys();
    }

    // The long line is read 79 characters at a time and continues on the same line; of the
    // 35 references on a page the first 30 are offered, the rest are plain text.
    attach(good, "hostile.hlp");
    std::vector<int> attrs;
    std::string row0;
    con->pushaction([&](platform::HeadlessConsole& c) {
        row0 = c.text(helpTop, helpLeft, 62);
        // The second row holds the rest of the L's, then "Main" at column 100 - 62 = 38, and
        // ends full, so the lines of references start on the fourth row, five a line. With
        // the one on the long line, the thirtieth is the fourth of the sixth line.
        attrs = {c.attr(helpTop + 1, helpLeft + 38), c.attr(helpTop + 3 + 5, helpLeft + 15),
                 c.attr(helpTop + 3 + 5, helpLeft + 20)};
    });
    con->pushkey(KC_ESC);
    twhelpshow();
    EXPECT_EQ(row0, std::string(62, 'L'));
    EXPECT_EQ(attrs, (std::vector<int>{barAttr, refAttr, textAttr}));
}

} // namespace
