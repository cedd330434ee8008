// spinconf in a pseudo-terminal of 80x25 on a copy of the built spinfile, as a user at an
// xterm sees it; then the copy's bytes, and the copy itself started.
#include "config/factory.h"
#include "config/locate.h"
#include "harness.h"
#include "platform/fileio.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string spinconf = SPINCONF_PATH;
const std::string spinfile = SPINFILE_PATH;
using namespace e2e::keys;

const std::string usertext = "user@host:~/music$ spinconf";
const std::string title = "Opaltune Configuration v1.1 \u25A0 Free to use, copy, change";
const std::string usage = "\n\n\tUsage: [d:][path]SpinConf\n\n"
                          "\t   /c - CGA snow elimination\n"
                          "\t   /b - BIOS screen writing\n"
                          "\t   /w - B/W text attributes\n"
                          "\t   /m - Monochrome text attributes\n";
const std::string reading = "Reading Configuration....\n";
const std::string ctrlenter = "\n"; // what xterm sends for Ctrl-Enter
const std::string ctrlu = "\x15";

using Bytes = std::vector<unsigned char>;

// Reads every byte of the file, whitespace included, which a formatted read would skip; the result
// is what the tests compare and patch.
Bytes readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Truncates and rewrites the whole file, so an empty vector leaves an empty file, which the EMPTY
// case below needs.
void writefile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Where the block of a spinfile image starts.
int64_t blockoffset(const std::string& path) {
    int h = platform::fileopen(path.c_str(), platform::FileMode::ReadOnly);
    // These checks are non-fatal, so the function still returns; a negative offset then tells
    // blockof to give back an empty block.
    EXPECT_GE(h, 0) << path;
    int64_t at = cfglocate(h);
    platform::fileclose(h);
    EXPECT_GE(at, 0) << "no block in " << path;
    return at;
}

// Gives a zero-initialised block when no block is found, so comparisons against it fail instead of
// reading at a negative offset.
ConfigBlock blockof(const std::string& path) {
    Bytes bytes = readfile(path);
    ConfigBlock b{};
    int64_t at = blockoffset(path);
    // Copies sizeof(ConfigBlock) raw bytes from the file image, starting at the offset cfglocate
    // reported.
    if (at >= 0) std::memcpy(&b, bytes.data() + at, sizeof b);
    return b;
}

bool sameblock(const ConfigBlock& a, const ConfigBlock& b) {
    // Compares every byte of the struct, padding included, which is why blocks here start
    // zero-initialised or copied whole from a file.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

e2e::SessionOptions withuserscreen(std::vector<std::string> env = {}) {
    e2e::SessionOptions o;
    // Ends in CR LF so that the program's first output starts at column 0 of the next row and the
    // prompt line stays on row 0.
    o.before = usertext + "\r\n";
    o.env = std::move(env);
    return o;
}

void expectuserscreenback(const e2e::Session& s) {
    EXPECT_FALSE(s.altscreen());
    // rfind with start position 0 is a starts-with test: the prompt line printed before the run
    // must again begin row 0.
    EXPECT_EQ(s.row(0).rfind(usertext, 0), 0u) << s.text();
    EXPECT_FALSE(s.contains("Opaltune Configuration"));
}

// A copy of the built spinfile in the session's directory; its path.
std::string placespinfile(const e2e::Session& s) {
    // Named "spinfile" because spinconf opens that name in its working directory, as the error
    // texts below show; copy_file fails if the file already exists, so one copy per session.
    std::string exe = s.dir() + "/spinfile";
    std::filesystem::copy_file(spinfile, exe);
    return exe;
}

// Starts spinconf in the session's directory and waits for its main menu.
void startconf(e2e::Session& s, const std::vector<std::string>& args = {},
               std::vector<std::string> env = {}) {
    // A failed ASSERT in a void helper returns only from the helper, so the calling test goes on
    // and then fails at its own later waits.
    ASSERT_TRUE(s.start(spinconf, args, withuserscreen(std::move(env))));
    // The notice on the bottom row comes last: the screen is complete.
    ASSERT_TRUE(s.waitfortext("Free to use, copy, change")) << s.text() << s.errors();
    // "Database" is the first main-menu item, where the bar starts; HelpOnF1 later finds the bar
    // there at row 3.
    ASSERT_TRUE(s.waitfortext("Database")) << s.text();
}

// Sends keys and waits until the screen shows every one of the texts (a screen arrives in
// pieces, so everything a test looks at is waited for).
void key(e2e::Session& s, const std::string& keys, std::initializer_list<std::string> texts) {
    // All keys go out in one send; the texts are then waited for one after another, and every one
    // of them must appear.
    s.send(keys);
    for (const std::string& t : texts)
        ASSERT_TRUE(s.waitfortext(t)) << "after keys for \"" << t << "\"\n" << s.text();
}

// Waits until the cell shows attr (and ch, unless 0).
void waitcell(e2e::Session& s, int row, int col, uint8_t attr, char32_t ch = 0) {
    // A ch of 0 accepts any character; otherwise attribute and character must both match in the
    // same poll.
    ASSERT_TRUE(s.waitfor([&] {
        return s.cell(row, col).attr == attr && (ch == 0 || s.cell(row, col).ch == ch);
    })) << "cell "
        << row << "," << col << " is " << int(s.cell(row, col).attr) << ", not " << int(attr)
        << "\n"
        << s.text();
}

// Sends keys and waits until the screen no longer shows text.
void keygone(e2e::Session& s, const std::string& keys, const std::string& gone) {
    s.send(keys);
    // Waiting for a closing window's text to go keeps the next key from reaching the screen that
    // is being closed.
    ASSERT_TRUE(s.waitfor([&] { return !s.contains(gone); })) << "\"" << gone << "\" still shown\n"
                                                              << s.text();
}

void esc(e2e::Session& s, const std::string& until) {
    // Leaves one level of the menus with Esc, then confirms where it landed by waiting for until.
    s.sendesc();
    ASSERT_TRUE(s.waitfortext(until)) << s.text();
}

// The colour chart shows colour: the sample's cell at row, col in it, and the box around
// the colour's cell of the chart, which is drawn once keys typed ahead have been dropped
// and the chart waits for the next one.
void chartshows(e2e::Session& s, int colour, int row, int col) {
    // Row from the foreground nibble, column from the low three background bits, three cells per
    // column; for 0x1B, row 3+11=14 and column 6+3*1=9, so the box runs from ┌ at 14,9 to ┘ at
    // 16,13.
    const int boxrow = 3 + (colour & 15), boxcol = 6 + 3 * ((colour >> 4) & 7);
    // Sample and both box corners must match together; the sample alone could briefly show this
    // colour while keys are still being handled.
    ASSERT_TRUE(s.waitfor([&] {
        return s.cell(row, col).attr == colour && s.cell(boxrow, boxcol).ch == U'┌' &&
               s.cell(boxrow + 2, boxcol + 4).ch == U'┘';
    })) << "colour "
        << colour << ": the sample cell is " << int(s.cell(row, col).attr) << "\n"
        << s.text();
}

void chartkey(e2e::Session& s, const std::string& keys, int colour, int row, int col) {
    // No wait between keys and check: chartshows itself waits for the chart to settle on colour.
    s.send(keys);
    chartshows(s, colour, row, col);
}

// Quit / Yes, then Save or No Save; the exit code.
int quit(e2e::Session& s, bool save) {
    // "No  " appears in the quit confirmation, and "No Save" in the save question; -1 marks a
    // prompt that never came, a code no run in these tests exits with.
    s.send("q");
    if (!s.waitfortext("No  ")) return -1;
    s.send("y");
    if (!s.waitfortext("No Save")) return -1;
    // The tests expect exit code 0 after Save and 1 after No Save, with the file unchanged after
    // No Save.
    s.send(save ? "s" : "n");
    return s.waitexit();
}

// The file at path differs from original within its block only.
void expectonlyblockchanged(const std::string& path, const Bytes& original) {
    Bytes now = readfile(path);
    // Saving must leave the file the same size: only bytes inside the block may change.
    ASSERT_EQ(now.size(), original.size());
    // Found again in the saved file, so the block must still be locatable after the save.
    int64_t at = blockoffset(path);
    for (size_t i = 0; i < now.size(); ++i) {
        // Bytes from at up to at+806 are exempt; every other byte must match original.
        bool inblock = static_cast<int64_t>(i) >= at && static_cast<int64_t>(i) < at + 806;
        if (!inblock) {
            ASSERT_EQ(now[i], original[i]) << "byte " << i << " outside the block";
        }
    }
}

class Spinconf : public ::testing::Test {
  protected:
    // Copy and original bytes are taken before start(), since spinconf reads the copy from the
    // session directory as it starts.
    void SetUp() override {
        exe = placespinfile(s);
        original = readfile(exe);
    }
    void start(const std::vector<std::string>& args = {}, std::vector<std::string> env = {}) {
        startconf(s, args, std::move(env));
    }
    void key(const std::string& keys, std::initializer_list<std::string> texts) {
        ::key(s, keys, texts);
    }
    void waitcell(int row, int col, uint8_t attr, char32_t ch = 0) {
        ::waitcell(s, row, col, attr, ch);
    }
    void keygone(const std::string& keys, const std::string& gone) { ::keygone(s, keys, gone); }
    void esc(const std::string& until) { ::esc(s, until); }
    void chartshows(int colour, int row, int col) { ::chartshows(s, colour, row, col); }
    void chartkey(const std::string& keys, int colour, int row, int col) {
        ::chartkey(s, keys, colour, row, col);
    }
    int quit(bool save) { return ::quit(s, save); }
    void expectonlyblockchanged() { ::expectonlyblockchanged(exe, original); }

    // Session spinconf runs in; its directory holds exe.
    e2e::Session s;
    std::string exe;
    Bytes original;
};

TEST(SpinconfStart, EndsBeforeAnyScreenWithoutSpinfileOrForHelp) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string errors;
    };
    // No spinfile is placed: plain runs, with or without /b, fail to open it with code 5. /? and
    // -h print the usage with code 10 before any Reading line, and -h wins over the unknown /x
    // after it.
    const Case cases[] = {
        {{}, 5, reading + "\aCould not open \"spinfile\": No such file or directory\n"},
        {{"/b"}, 5, reading + "\aCould not open \"spinfile\": No such file or directory\n"},
        {{"/?"}, 10, "\n" + title + usage},
        {{"-h", "/x"}, 10, "\n" + title + usage},
    };
    for (const Case& c : cases) {
        e2e::Session s;
        ASSERT_TRUE(s.start(spinconf, c.args, withuserscreen()));
        EXPECT_EQ(s.waitexit(), c.code) << ::testing::PrintToString(c.args);
        EXPECT_EQ(s.errors(), c.errors) << ::testing::PrintToString(c.args);
        // \x1b[?1049h switches an xterm to its alternate screen; none of these runs may send it.
        EXPECT_EQ(s.output().find("\x1b[?1049h"), std::string::npos) << "took the screen";
        expectuserscreenback(s);
    }
}

TEST_F(Spinconf, UnknownSwitchesGiveTheUsageAndTheScreenBack) {
    // Unknown switches are refused only after the Reading line, with code 2 rather than help's 10;
    // "-bq" fails on the unknown q after a known b, and "/H" is refused even though -h asks for
    // help.
    for (const char* arg : {"/x", "-bq", "/H"}) {
        // Each switch runs in its own session on its own copy; the fixture's original serves as
        // the expected bytes since every copy is of the same built file.
        e2e::Session run;
        placespinfile(run);
        ASSERT_TRUE(run.start(spinconf, {"rock", arg}, withuserscreen()));
        EXPECT_EQ(run.waitexit(), 2) << arg;
        EXPECT_EQ(run.errors(), reading + "\n" + title + usage) << arg;
        expectuserscreenback(run);
        EXPECT_EQ(readfile(run.dir() + "/spinfile"), original) << arg;
    }
}

// Runs spinconf in the session's directory; as a user without root's right to write
// everywhere when asked to and the test runs as root.
int runconf(e2e::Session& s, bool asuser) {
    std::string program = spinconf;
    std::vector<std::string> args;
    // Dropping to another user is done only for root runs, since root could otherwise write the
    // read-only file and directory and those cases would not fail.
    if (asuser && geteuid() == 0) {
        // The directory and the file belong to nobody, who then runs the program.
        std::string exe = s.dir() + "/spinfile";
        // chown needs root, which this branch has; the program is then started as that same uid
        // and gid.
        EXPECT_EQ(chown(s.dir().c_str(), 65534, 65534), 0);
        EXPECT_EQ(chown(exe.c_str(), 65534, 65534), 0);
        program = "/usr/bin/setpriv";
        // setpriv sets real and effective ids and clears supplementary groups, so no group
        // permission lets the run write.
        args = {"--reuid=65534", "--regid=65534", "--clear-groups", spinconf};
    }
    // -1 when the program cannot be started at all.
    if (!s.start(program, args, withuserscreen())) return -1;
    return s.waitexit();
}

TEST(SpinconfBadFile, EachEndsWithItsCodeAndMessageTheFileUnchanged) {
    const std::string cannotopen = reading + "\aCould not open \"spinfile\": ";
    const std::string readerror = reading + "\a\n\n\nError Reading \"spinfile\": ";
    enum Kind { DIRECTORY, EMPTY, SHORT, NOMARKER, OLDVERSION, READONLY, READONLYDIR };
    struct Case {
        Kind kind;
        int code;
        std::string errors;
    };
    const Case cases[] = {
        {DIRECTORY, 5, cannotopen + "Is a directory\n"},
        {EMPTY, 8, readerror + "Exec format error\n"},
        {SHORT, 8, readerror + "Exec format error\n"}, // shorter than the search window
        {NOMARKER, 7, reading + "\a\n\n\nError! Could not find patch area.\n"}, // another build
        {OLDVERSION, 6,
         reading + "\n\aIncorrect configuration version.\n    SpinConf ver 1.10\n"
                   "    SpinFile ver 1.05\n"},
        {READONLY, 5, cannotopen + "Permission denied\n"},
        {READONLYDIR, 5, cannotopen + "Permission denied\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        e2e::Session s;
        std::string exe = placespinfile(s);
        Bytes bytes = readfile(exe);
        // Located in the intact copy before any damage, so the NOMARKER and OLDVERSION cases can
        // patch bytes relative to it.
        int64_t at = blockoffset(exe);
        switch (c.kind) {
        case DIRECTORY:
            std::filesystem::remove(exe);
            std::filesystem::create_directory(exe);
            break;
        case EMPTY:
            bytes.clear();
            break;
        case SHORT:
            bytes.resize(29999);
            break;
        case NOMARKER:
            // Zeroing the block's first byte makes cfglocate-style searching fail: exit code 7.
            bytes[at] = 0;
            break;
        case OLDVERSION:
            // The byte six past the block start, set to 105, is what the message reports as
            // SpinFile ver 1.05 against spinconf's 1.10: exit code 6.
            bytes[at + 6] = 105;
            break;
        default:
            break;
        }
        // The permission cases write back unchanged bytes, so every non-directory case ends
        // compared with bytes.
        if (c.kind != DIRECTORY) writefile(exe, bytes);
        if (c.kind == READONLY) chmod(exe.c_str(), 0444);
        if (c.kind == READONLYDIR) chmod(s.dir().c_str(), 0555);
        // Only the two permission cases run as another user.
        EXPECT_EQ(runconf(s, c.kind == READONLY || c.kind == READONLYDIR), c.code);
        EXPECT_EQ(s.errors(), c.errors);
        expectuserscreenback(s);
        // Gives the directory back its write permission in every case, before the file is read
        // back and the next case starts.
        chmod(s.dir().c_str(), 0755);
        // A failed run must leave everything as it found it: the directory stays a directory,
        // every file keeps the bytes written before the run.
        if (c.kind == DIRECTORY)
            EXPECT_TRUE(std::filesystem::is_directory(exe));
        else
            EXPECT_EQ(readfile(exe), bytes);
    }
}

TEST_F(Spinconf, VideoTogglesTurnEachOtherOff) {
    start();
    // Factory video: Direct On, BIOS and CGA snow Off. b turns BIOS on and Direct off; s turns
    // snow on, bringing Direct back and BIOS off; b again drops snow and Direct; c swaps colour
    // for monochrome, leaving BIOS and MONO.
    key("v", {"Direct Screen Writing      : On  ", "BIOS Screen Writing        : Off ",
              "CGA Snow Elimination       : Off "});
    key("b", {"BIOS Screen Writing        : On  ", "Direct Screen Writing      : Off "});
    key("s", {"CGA Snow Elimination       : On  ", "Direct Screen Writing      : On  ",
              "BIOS Screen Writing        : Off "});
    key("b", {"CGA Snow Elimination       : Off ", "BIOS Screen Writing        : On  ",
              "Direct Screen Writing      : Off "});
    key("c", {"Color Text Attributes      : Off ", "Monochrome Text Attributes : On  "});
    // Esc back to the main menu so that q reaches Quit.
    s.sendesc();
    EXPECT_EQ(quit(true), 0);
    EXPECT_EQ(blockof(exe).videoFlags, VIDEO_BIOS | VIDEO_MONO);
    expectonlyblockchanged();
}

TEST_F(Spinconf, BlackAndWhiteWithBiosWritingIsSaved) {
    start({"/w", "-b"});
    // Read without waiting: startconf has already waited for the bottom row, which is drawn last.
    EXPECT_EQ(s.cell(0, 4).attr, 0x20);   // title row: input field colour
    EXPECT_EQ(s.cell(20, 60).attr, 0x01); // desktop
    EXPECT_EQ(s.cell(20, 60).ch, U'░');
    EXPECT_EQ(s.cell(3, 6).attr, 0x20);   // the bar on Database
    EXPECT_EQ(s.cell(24, 40).attr, 0x20); // the notice row
    EXPECT_EQ(quit(true), 0);
    expectuserscreenback(s);
    // Factory settings with the black-and-white colours, and flags for BIOS writing with colour
    // attributes: /w changes the colours but not the colour flag.
    ConfigBlock want = cfgfactoryblock();
    cfgbwcolours(want);
    want.videoFlags = VIDEO_BIOS | VIDEO_COLOR;
    EXPECT_TRUE(sameblock(blockof(exe), want));
    expectonlyblockchanged();
}

TEST_F(Spinconf, ColourChartWrapsRoundAndEscAndLettersRestore) {
    start();
    key("c", {"Fill Character"});
    key("w", {"Shadow"});
    key("t", {"[ Sample Window ]"});
    // The window-text patch of the sample (row 11, column 57) follows the chart: light cyan
    // on blue, up to black, then round to white.
    chartshows(0x1B, 11, 57);
    // up lowers the foreground: 0x1A down to 0x10; one more up from 0 wraps to 15, giving 0x1F.
    for (int fg = 10; fg >= 0; --fg)
        chartkey(up, 0x10 + fg, 11, 57);
    chartkey(up, 0x1F, 11, 57);
    // right raises the background: 0x2F up to 0x7F; from 7 it wraps to 0, giving 0x0F.
    for (int bg = 2; bg <= 7; ++bg)
        chartkey(right, bg * 16 + 15, 11, 57);
    chartkey(right, 0x0F, 11, 57);
    // Esc drops the chart's choice, so windowTextAttr is saved as 0x1B below.
    s.sendesc();
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("[ Sample Window ]"); })) << s.text();
    waitcell(10, 10, 0x0F, U'B'); // back in the Windows menu

    key("b", {"[ Sample Window ]"});
    chartshows(0x1F, 6, 40); // the window border
    // down from foreground 15 wraps to 0: 0x1F becomes 0x10.
    chartkey(down, 0x10, 6, 40);
    chartkey("x", 0x1F, 6, 40); // a letter: back to the colour it had, the chart stays
    // left lowers the background from 1 to 0: 0x0F, which Enter then keeps.
    chartkey(left, 0x0F, 6, 40);
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("[ Sample Window ]"); })) << s.text();
    // Two Escs climb back out of the colour menus to the main menu.
    s.sendesc();
    s.sendesc();
    EXPECT_EQ(quit(true), 0);
    ConfigBlock b = blockof(exe);
    // Unary plus promotes the byte so gtest prints a number, not a character.
    EXPECT_EQ(+b.windowTextAttr, 0x1B);
    EXPECT_EQ(+b.windowBorderAttr, 0x0F);
}

TEST_F(Spinconf, QuitAndResetOpenOnNo) {
    start();
    key("r", {"Yes - Restore Factory Settings", "No  - Continue w/User Settings"});
    // The bar starts on No; the Yes row above is drawn in 0x0E.
    waitcell(10, 7, 0x4F); // the bar on No
    waitcell(9, 7, 0x0E);
    // Enter takes the default No: the box closes and nothing is reset.
    keygone(enter, "Restore Factory");
    key("q", {"Yes ", "No  "});
    waitcell(12, 7, 0x4F, U' ');
    waitcell(12, 8, 0x4F, U'N');
    s.send(enter);
    // Row 11 held the Yes line of the quit box; once it shows something else the box is gone.
    ASSERT_TRUE(s.waitfor([&] { return s.cell(11, 8).ch != U'Y'; })) << s.text();
    EXPECT_TRUE(s.running());
    s.sendesc();
    // Esc in the main menu ends without saving: code 1 and the file byte for byte as copied.
    EXPECT_EQ(s.waitexit(), 1);
    expectuserscreenback(s);
    EXPECT_EQ(readfile(exe), original);
}

// A copy whose block holds settings of the user's own.
void usersettings(const std::string& exe) {
    ConfigBlock b = blockof(exe);
    // 0xDB is shown as █, as the reset test checks at row 20, column 60; printerPort 1 is what
    // LPT2 saves as.
    b.fillChar = 0xDB;
    b.printerPort = 1;
    b.videoFlags = VIDEO_BIOS | VIDEO_MONO;
    std::strcpy(b.categories[0], "Blues");
    std::strcpy(b.defaultDatabase, "JAZZ");
    // cfgsave returns 1 on success; otherwise cfgerror holds the message printed here.
    ASSERT_EQ(cfgsave(b, exe.c_str()), 1) << cfgerror;
}

TEST(SpinconfReset, NoSaveLeavesTheFileAndSaveWritesTheFactoryBlock) {
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save" : "No Save");
        e2e::Session s;
        std::string exe = placespinfile(s);
        usersettings(exe);
        // Taken after usersettings, so both outcomes are compared with the user's settings, not
        // the built file.
        const Bytes before = readfile(exe);
        startconf(s);
        EXPECT_EQ(s.cell(20, 60).ch, U'█'); // its own screen in the settings as loaded
        key(s, "v", {"BIOS Screen Writing        : On  "});
        esc(s, "Quit");
        key(s, "r", {"Restore Factory"});
        // y confirms the reset, which closes the box.
        keygone(s, "y", "Restore Factory");
        // After the reset the video settings are factory again: BIOS Off although the file and the
        // earlier key had it On.
        key(s, "v", {"BIOS Screen Writing        : Off "});
        EXPECT_TRUE(s.contains("Direct Screen Writing      : On  "));
        EXPECT_EQ(s.cell(20, 60).ch, U'█'); // and it stays so
        esc(s, "Quit");
        EXPECT_EQ(quit(s, save), save ? 0 : 1);
        if (!save) {
            EXPECT_EQ(readfile(exe), before);
        } else {
            // Save writes exactly the factory block and leaves every other byte as it was with the
            // user's settings.
            EXPECT_TRUE(sameblock(blockof(exe), cfgfactoryblock()));
            expectonlyblockchanged(exe, before);
        }
    }
}

TEST_F(Spinconf, MixedCaseToggleChangesTheEditorsAtOnce) {
    start();
    key("d", {"Mixed Case Data Entry : On  "});
    key("m", {"Mixed Case Data Entry : Off "});
    esc("Quit");
    key("m", {"Category"});
    key("c", {"Country & Western"});
    // tab moves to the second category field; Ctrl-U empties it before typing.
    s.send(tab + ctrlu);
    // With mixed case off, the text stays as typed, all lower case.
    key("blues rock", {"blues rock"});
    s.send(ctrlenter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Country & Western"); })) << s.text();
    key("d", {"Mixed Case Data Entry : Off "});
    key("m", {"Mixed Case Data Entry : On  "});
    esc("Quit");
    key("m", {"Category"});
    key("c", {"Country & Western"});
    s.send(tab + tab + ctrlu);
    // With mixed case on, the same kind of input is capitalised word by word.
    key("new wave", {"New Wave"});
    s.send(ctrlenter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Country & Western"); })) << s.text();
    EXPECT_EQ(quit(true), 0);
    ConfigBlock b = blockof(exe);
    EXPECT_STREQ(b.categories[1], "blues rock");
    EXPECT_STREQ(b.categories[2], "New Wave");
    // The last toggle left mixed case On.
    EXPECT_EQ(+b.mixedCase, 1);
}

// Starts a spinfile and sends the About box that greets the user away.
void startspinfile(e2e::Session& s, const std::string& program) {
    // Started without the prompt line: these checks concern only spinfile's own screen.
    ASSERT_TRUE(s.start(program, {}));
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text();
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); })) << s.text();
    ASSERT_TRUE(s.waitfortext("Database and System Functions")) << s.text();
}

TEST_F(Spinconf, SavedSettingsShowInSpinfile) {
    start();
    // Window text yellow on green, and the fill character 'A'.
    key("c", {"Fill Character"});
    key("w", {"Shadow"});
    key("t", {"[ Sample Window ]"});
    chartshows(0x1B, 11, 57);
    // right raises the background 1 to 2 (0x2B); three downs raise the foreground 0xB to 0xE,
    // ending at 0x2E.
    chartkey(right, 0x2B, 11, 57);
    chartkey(down, 0x2C, 11, 57);
    chartkey(down, 0x2D, 11, 57);
    chartkey(down, 0x2E, 11, 57);
    keygone(enter, "[ Sample Window ]");
    s.sendesc();
    s.send("f");
    // "Fill Character" is already on screen as a menu item, so its place at row 2, column 32 is
    // what tells that the prompt has opened.
    ASSERT_TRUE(s.waitfor([&] { return s.cells(2, 32, 14) == "Fill Character"; })) << s.text();
    s.send("A" + enter);
    // The sample with the new fill character, and its clock once it waits for a key.
    ASSERT_TRUE(s.waitfor([&] {
        return s.cell(13, 60).ch == U'A' && s.cell(7, 67).ch >= U'0' && s.cell(7, 67).ch <= U'9';
    })) << s.text();
    // Space closes the sample window.
    keygone(" ", "[ Sample Window ]");
    s.sendesc();
    // Categories, formats, printer and default names.
    key("m", {"Category"});
    key("c", {"Country & Western"});
    // Ctrl-U clears the first category, the field the editor opens on.
    s.send(ctrlu);
    key("funk", {"Funk"});
    s.send(ctrlenter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Country & Western"); })) << s.text();
    key("m", {"Format"});
    key("f", {"Cassette"});
    s.send(ctrlu);
    key("vinyl", {"Vinyl"});
    s.send(ctrlenter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Cassette"); })) << s.text();
    key("p", {"Port         : LPT1"});
    key("p", {"Port         : LPT2"});
    key("n", {"Enter Default File Save Name:"});
    s.send(ctrlu);
    // Names are saved upper case, and " jazz " below is also trimmed of its spaces.
    key("rock.txt", {"ROCK.TXT"});
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Enter Default"); })) << s.text();
    esc("Quit");
    key("d", {"Mixed Case"});
    key("n", {"Enter Default Database:"});
    s.send(ctrlu);
    key(" jazz ", {"JAZZ"});
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Enter Default"); })) << s.text();
    esc("Quit");
    EXPECT_EQ(quit(true), 0);
    expectonlyblockchanged();

    ConfigBlock b = blockof(exe);
    EXPECT_EQ(+b.windowTextAttr, 0x2E);
    EXPECT_EQ(b.fillChar, 'A');
    EXPECT_STREQ(b.categories[0], "Funk");
    EXPECT_STREQ(b.formats[0], "Vinyl");
    EXPECT_EQ(+b.printerPort, 1);
    EXPECT_STREQ(b.defaultFileName, "ROCK.TXT");
    EXPECT_STREQ(b.defaultDatabase, "JAZZ");

    // A second session runs the saved copy itself to see the settings take effect.
    e2e::Session run;
    startspinfile(run, exe);
    // The desktop fill is drawn in the window text attribute.
    EXPECT_EQ(run.cell(12, 40).ch, U'A');
    EXPECT_EQ(run.cell(12, 40).attr, 0x2E);
    // Starting creates the default database file in the working directory.
    EXPECT_TRUE(std::filesystem::exists(run.dir() + "/JAZZ.TRX"));
    run.send(right);
    ASSERT_TRUE(run.waitfortext("Add Records to \"JAZZ\"")) << run.text();
    // Three more rights and Enter reach printing, which names the saved port.
    run.send(right + right + right + enter);
    ASSERT_TRUE(run.waitfortext("Print All Records [LPT2]")) << run.text();
    run.send(down);
    ASSERT_TRUE(run.waitfortext("Save All Records to \"ROCK.TXT\"")) << run.text();
    run.sendesc();
    run.send("a");
    ASSERT_TRUE(run.waitfortext("Comments:")) << run.text();
    // In the add form two tabs reach the category list, which must show Funk and no longer Rock.
    run.send(tab + tab);
    ASSERT_TRUE(run.waitfortext("Funk")) << run.text();
    EXPECT_FALSE(run.contains("Rock"));
    // Enter and three tabs move on to the format list.
    run.send(enter + tab + tab + tab);
    ASSERT_TRUE(run.waitfortext("Vinyl")) << run.text();
}

TEST_F(Spinconf, BlankCategoryIsNotOfferedBySpinfile) {
    start();
    key("m", {"Category"});
    key("c", {"Country & Western"});
    s.send(ctrlu);
    // Rock is the first factory category; clearing the field makes it disappear.
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Rock"); })) << s.text();
    s.send(ctrlenter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Country & Western"); })) << s.text();
    EXPECT_EQ(quit(true), 0);
    // The blank category is saved as an empty string.
    EXPECT_EQ(blockof(exe).categories[0][0], '\0');

    e2e::Session run;
    startspinfile(run, exe);
    run.send("a");
    ASSERT_TRUE(run.waitfortext("Comments:")) << run.text();
    run.send(tab + tab);
    // spinfile still lists the other categories but offers neither Rock nor a blank entry.
    ASSERT_TRUE(run.waitfortext("Country & Western")) << run.text();
    EXPECT_TRUE(run.contains("Jazz"));
    EXPECT_FALSE(run.contains("Rock"));
}

TEST_F(Spinconf, SaveWhileSpinfileRunsLeavesItRunning) {
    e2e::Session running;
    // The copy is running while spinconf writes into it.
    startspinfile(running, exe); // the copy beside spinconf, run from elsewhere
    const std::vector<e2e::ScreenCell> before = e2e::snapshot(running);

    start();
    key("p", {"Port         : LPT1"});
    key("p", {"Port         : LPT2"});
    esc("Quit");
    EXPECT_EQ(quit(true), 0);
    // Nothing beyond the Reading line: the save into the running file raised no error.
    EXPECT_EQ(s.errors(), reading);
    EXPECT_EQ(+blockof(exe).printerPort, 1);
    expectonlyblockchanged();

    // settle lets any late output arrive before the screens are compared.
    running.settle();
    EXPECT_TRUE(e2e::samescreen(e2e::snapshot(running), before));
    running.send(altx);
    ASSERT_TRUE(running.waitfortext("Exit Opaltune? N")) << running.text();
    running.send("y");
    EXPECT_EQ(running.waitexit(), 0);
}

TEST_F(Spinconf, HelpOnF1) {
    start();
    key(f1, {"ESC=Quit", "Introduction", "spinfile in the current directory", "PgUp"});
    // Row 0, column 68 names the key that leaves help, and shows " F1=Help" once help is closed.
    EXPECT_EQ(s.cells(0, 68, 8), "ESC=Quit");
    key(end, {"without saving"});
    key(home, {"Introduction"});
    // q closes help and is swallowed, not taken as Quit.
    key("q", {" F1=Help", "Free to use, copy, change"});
    EXPECT_EQ(s.cells(0, 68, 8), " F1=Help");
    // The key was swallowed: the menu is as it was, the bar on Database.
    waitcell(3, 6, 0x4F, U'D');
    s.sendesc();
    EXPECT_EQ(s.waitexit(), 1);
}

TEST_F(Spinconf, ShellOnAltJ) {
    const std::string script = s.dir() + "/shell.sh";
    // A script that creates "ran" in the working directory, so the test can tell it was run.
    writefile(script, Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n', 'e', 'c', 'h',
                            'o', ' ', 'r', 'a', 'n', ' ', '>', ' ', 'r', 'a',  'n', '\n'});
    chmod(script.c_str(), 0755);
    // COMSPEC names the shell that Alt-J starts.
    start({}, {"COMSPEC=" + script});
    const std::vector<e2e::ScreenCell> before = e2e::snapshot(s);
    s.send(alt('j'));
    ASSERT_TRUE(s.waitfor([&] { return std::filesystem::exists(s.dir() + "/ran"); }));
    // Once the shell has ended, the screen must come back exactly as it was.
    ASSERT_TRUE(s.waitfor([&] { return e2e::samescreen(e2e::snapshot(s), before); })) << s.text();
    EXPECT_EQ(s.errors(), reading + "Type EXIT to return to Opaltune Configuration...\n");
    // Back on the alternate screen, with the message on the error stream.
    EXPECT_TRUE(s.altscreen());
    s.sendesc();
    EXPECT_EQ(s.waitexit(), 1);
}

TEST_F(Spinconf, BreakDoesNothingAndTerminateQuitsWithoutSaving) {
    start();
    key("p", {"Port         : LPT1"});
    key("p", {"Port         : LPT2"});
    // Ctrl-C is ignored: the program keeps running with the unsaved change on screen.
    s.send(ctrlc);
    s.settle();
    EXPECT_TRUE(s.running());
    EXPECT_TRUE(s.contains("Port         : LPT2"));
    // SIGTERM ends the program with 1 and without saving, despite the changed port.
    s.signal(SIGTERM);
    EXPECT_EQ(s.waitexit(), 1);
    expectuserscreenback(s);
    EXPECT_EQ(readfile(exe), original);
}

} // namespace
