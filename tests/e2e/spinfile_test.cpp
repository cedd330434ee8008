// spinfile in a pseudo-terminal of 80x25, as a user at an xterm sees it.
#include "config/factory.h"
#include "config/locate.h"
#include "harness.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>

namespace {

const std::string spinfile = SPINFILE_PATH;
const std::string usertext = "user@host:~/music$ ls";
// Unlike spinconf's usage, this one ends in a blank line.
const std::string usage = "\n\n\tUsage: [d:][path]SpinFile <[d:][path]database>\n\n"
                          "\t   /c - CGA snow elimination\n"
                          "\t   /b - BIOS screen writing\n"
                          "\t   /w - B/W text attributes\n"
                          "\t   /m - Monochrome text attributes\n\n";

e2e::SessionOptions withuserscreen() {
    e2e::SessionOptions o;
    o.before = usertext + "\r\n";
    return o;
}

// Returns n copies of s; repeat("░", 80) is 80 cells but 240 bytes.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Rows 1-23 hold only fill in fillattr; the clock (row 0, column 72) is drawn in clockattr.
void expectdesktop(const e2e::Session& s, const std::string& fill, uint8_t fillattr,
                   uint8_t clockattr) {
    // Only rows 1 to 23 are checked for fill; row 0 holds the clock and row 24 is left out.
    for (int r = 1; r <= 23; ++r) {
        ASSERT_EQ(s.row(r), repeat(fill, 80)) << "row " << r;
        for (int c = 0; c < 80; ++c)
            ASSERT_EQ(s.cell(r, c).attr, fillattr) << r << "," << c;
    }
    std::string clock = s.row(0).substr(72);
    // Matches 12-hour times such as "9:05p" followed by spaces.
    EXPECT_TRUE(std::regex_match(clock, std::regex("(1[0-2]|[1-9]):[0-5][0-9][ap] *")))
        << "clock '" << clock << "'";
    EXPECT_EQ(s.cell(0, 72).attr, clockattr);
}

// The About box greets the user once at start-up; a key sends it away.
bool pastabout(e2e::Session& s) {
    // false when the About box never appears or does not go away.
    if (!s.waitfortext("Opaltune Version 1.1")) return false;
    s.send(e2e::keys::enter);
    return s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); });
}

bool desktopshown(const e2e::Session& s, const std::string& fill) {
    // Rows 1 and 23 filled and a colon on row 0 show that the desktop is drawn from its top to its
    // bottom, with the clock.
    return s.row(23) == repeat(fill, 80) && s.row(1) == repeat(fill, 80) &&
           s.row(0).find(':') != std::string::npos;
}

void expectuserscreenback(const e2e::Session& s) {
    EXPECT_FALSE(s.altscreen());
    EXPECT_EQ(s.row(0).rfind(usertext, 0), 0u) << s.text();
    // No desktop fill may be left on the user's screen.
    EXPECT_FALSE(s.contains("░"));
}

// Alt-X, then Yes to the exit question.
void quit(e2e::Session& s) {
    // Does not wait for the exit; callers call waitexit themselves.
    s.send(e2e::keys::altx);
    ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
    s.send("y");
}

TEST(Spinfile, BadSwitchPrintsUsageAndGivesTheScreenBack) {
    e2e::Session s;
    ASSERT_TRUE(s.start(spinfile, {"/x"}, withuserscreen()));
    EXPECT_EQ(s.waitexit(), 2);
    const std::string& err = s.errors();
    EXPECT_EQ(err.rfind("\nOpaltune Version 1.1 \u25A0 ", 0), 0u) << err;
    ASSERT_GE(err.size(), usage.size());
    EXPECT_EQ(err.substr(err.size() - usage.size()), usage);
    // The usage holds 9 newlines and the title starts with 1, so 10 in all means the title itself
    // takes one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1 + 9) << "title on one line";
    expectuserscreenback(s);
}

TEST(Spinfile, OverlongDatabaseNameIsRefusedWithUsage) {
    e2e::Session s;
    // 300 characters, far over the 79 allowed.
    ASSERT_TRUE(s.start(spinfile, {std::string(300, 'r')}, withuserscreen()));
    EXPECT_EQ(s.waitexit(), 2);
    EXPECT_NE(s.errors().find(usage + "The database name is longer than 79 characters.\n"),
              std::string::npos)
        << s.errors();
    expectuserscreenback(s);
}

TEST(Spinfile, DesktopInFactoryColoursAndAltXEnds) {
    e2e::Session s;
    ASSERT_TRUE(s.start(spinfile, {}, withuserscreen()));
    ASSERT_TRUE(pastabout(s)) << s.text();
    ASSERT_TRUE(s.waitfor([&] { return desktopshown(s, "░"); })) << s.text();
    EXPECT_TRUE(s.altscreen());
    // Factory colours: fill 0x1B, clock 0x0B.
    expectdesktop(s, "░", 0x1B, 0x0B);
    quit(s);
    EXPECT_EQ(s.waitexit(), 0);
    EXPECT_EQ(s.errors(), "");
    expectuserscreenback(s);
}

TEST(Spinfile, ColourSwitches) {
    struct Case {
        std::vector<std::string> args;
        uint8_t fill, clock;
    };
    const Case cases[] = {
        {{"/w"}, 0x01, 0x09},     // the black-and-white set
        {{"-W"}, 0x01, 0x09},     // either prefix, either case
        {{"/m"}, 0x0F, 0x0F},     // mapped to monochrome: white (bright) on black
        {{"/", "-"}, 0x1B, 0x0B}, // lone prefixes do nothing
    };
    for (const Case& c : cases) {
        e2e::Session s;
        // No prompt line is printed first, since only the desktop is checked.
        ASSERT_TRUE(s.start(spinfile, c.args));
        ASSERT_TRUE(pastabout(s)) << s.text();
        ASSERT_TRUE(s.waitfor([&] { return desktopshown(s, "░"); })) << s.text();
        expectdesktop(s, "░", c.fill, c.clock);
        quit(s);
        EXPECT_EQ(s.waitexit(), 0) << ::testing::PrintToString(c.args);
    }
}

TEST(Spinfile, PatchedCopyStartsWithThePatchedSettings) {
    e2e::Session s;
    std::string copy = s.dir() + "/spinfile";
    std::filesystem::copy_file(spinfile, copy);

    // The built program carries the factory block where the configuration program finds it.
    ConfigBlock block{};
    // cfgload returns 1 on success; otherwise cfgerror says why.
    ASSERT_EQ(cfgload(block, copy.c_str()), 1) << cfgerror;
    // constexpr: the factory block is available at compile time.
    constexpr ConfigBlock factory = cfgfactoryblock();
    EXPECT_EQ(0, std::memcmp(&block, &factory, sizeof block));

    block.fillChar = 0xDB;       // full block
    block.windowTextAttr = 0x2E; // yellow on green
    ASSERT_EQ(cfgsave(block, copy.c_str()), 1) << cfgerror;
    ASSERT_TRUE(s.start(copy, {}));
    ASSERT_TRUE(pastabout(s)) << s.text();
    ASSERT_TRUE(s.waitfor([&] { return desktopshown(s, "█"); })) << s.text();
    // The fill follows the patched window text attribute; the clock stays 0x0B.
    expectdesktop(s, "█", 0x2E, 0x0B);
    quit(s);
    EXPECT_EQ(s.waitexit(), 0);
}

TEST(Spinfile, SmallTerminalGetsAClearMessage) {
    e2e::Session s;
    e2e::SessionOptions o;
    // One row too few for the 80x25 screen.
    o.rows = 24;
    ASSERT_TRUE(s.start(spinfile, {}, o));
    EXPECT_TRUE(s.waitfortext("80x25")) << s.text();
    EXPECT_FALSE(s.contains("░"));
    // Grown to full size, the terminal shows the desktop after all.
    s.resize(25, 80);
    ASSERT_TRUE(pastabout(s)) << s.text();
    ASSERT_TRUE(s.waitfor([&] { return desktopshown(s, "░"); })) << s.text();
    EXPECT_FALSE(s.contains("80x25"));
    // SIGTERM ends the program with code 0 here too.
    s.signal(SIGTERM);
    EXPECT_EQ(s.waitexit(), 0);
}

TEST(Spinfile, HangupAndTerminateTakeTheNormalExit) {
    // Both signals take the same exit as Yes: code 0, no errors, the user's screen back.
    for (int sig : {SIGHUP, SIGTERM}) {
        e2e::Session s;
        ASSERT_TRUE(s.start(spinfile, {}, withuserscreen()));
        ASSERT_TRUE(pastabout(s)) << s.text();
        ASSERT_TRUE(s.waitfor([&] { return desktopshown(s, "░"); })) << s.text();
        s.signal(sig);
        EXPECT_EQ(s.waitexit(), 0) << "signal " << sig;
        EXPECT_EQ(s.errors(), "");
        expectuserscreenback(s);
    }
}

// The exit question in the middle of the screen, white on red with the default No in blue.
void expectexitquestion(const e2e::Session& s) {
    // Left column of the box; the question text starts two cells in.
    const int col = 30;
    EXPECT_EQ(s.cell(11, col).ch, U'┌');
    EXPECT_EQ(s.cell(11, col).attr, 0x4F);
    EXPECT_EQ(s.cell(12, col + 2).ch, U'E');
    EXPECT_EQ(s.cell(12, col + 2).attr, 0x4F);
    EXPECT_EQ(s.cell(12, col + 17).ch, U'N');
    // The default N stands out in 0x41 within the 0x4F box.
    EXPECT_EQ(s.cell(12, col + 17).attr, 0x41);
    EXPECT_EQ(s.cell(13, col + 19).ch, U'┘');
}

TEST(Spinfile, ExitQuestionNoLeavesEverythingAsItWas) {
    // Asked by Alt-X and by Ctrl-C alike.
    for (const std::string& key : {e2e::keys::altx, e2e::keys::ctrlc}) {
        e2e::Session s;
        ASSERT_TRUE(s.start(spinfile, {}));
        ASSERT_TRUE(pastabout(s)) << s.text();
        ASSERT_TRUE(s.waitfor([&] { return desktopshown(s, "░"); })) << s.text();
        std::vector<e2e::ScreenCell> before = e2e::snapshot(s);
        s.send(key);
        ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
        expectexitquestion(s);
        // Esc and other letters do nothing; Enter takes the default, No.
        s.send(e2e::keys::esc);
        // This 300 ms wait is expected to time out: the question stays up.
        EXPECT_FALSE(s.waitfor([&] { return !s.contains("Exit Opaltune? N"); },
                               std::chrono::milliseconds(300)));
        s.send("q");
        EXPECT_FALSE(s.waitfor([&] { return !s.contains("Exit Opaltune? N"); },
                               std::chrono::milliseconds(300)));
        // Enter picks the default No, closing the box.
        s.send(e2e::keys::enter);
        ASSERT_TRUE(s.waitfor([&] { return !s.contains("Exit Opaltune?"); })) << s.text();
        EXPECT_TRUE(s.running());
        EXPECT_TRUE(e2e::samescreen(before, e2e::snapshot(s))) << s.text();
        // Still working: the question comes again and Yes ends the program.
        s.send(key);
        ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
        // An upper-case Y is also taken as Yes.
        s.send("Y");
        EXPECT_EQ(s.waitexit(), 0);
    }
}

TEST(Spinfile, YesGivesTheUserScreenBack) {
    e2e::Session s;
    ASSERT_TRUE(s.start(spinfile, {}, withuserscreen()));
    ASSERT_TRUE(pastabout(s)) << s.text();
    ASSERT_TRUE(s.waitfor([&] { return desktopshown(s, "░"); })) << s.text();
    // Ctrl-C asks the same question as Alt-X.
    s.send(e2e::keys::ctrlc);
    ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
    s.send("y");
    EXPECT_EQ(s.waitexit(), 0);
    EXPECT_EQ(s.errors(), "");
    expectuserscreenback(s);
}

TEST(Spinfile, ShiftF1ShowsTheAboutBox) {
    e2e::Session s;
    ASSERT_TRUE(s.start(spinfile, {}));
    ASSERT_TRUE(pastabout(s)) << s.text();
    ASSERT_TRUE(s.waitfor([&] { return desktopshown(s, "░"); })) << s.text();
    std::vector<e2e::ScreenCell> before = e2e::snapshot(s);
    s.send(e2e::keys::shiftf1);
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text();
    ASSERT_TRUE(s.waitfortext("Free to use, copy, change")) << s.text();
    // Row text is UTF-8, and the first 24 cells of row 9 each take 3 bytes, so byte 24*3=72 holds
    // column 24.
    EXPECT_EQ(s.row(9).substr(24 * 3, 3), "╓");
    EXPECT_EQ(s.cell(11, 29).ch, U'O');
    EXPECT_EQ(s.cell(11, 29).attr, 0x1B);
    std::vector<e2e::ScreenCell> shown = e2e::snapshot(s);
    // Shift-F1 again does nothing while the box is up.
    s.send(e2e::keys::shiftf1);
    // A 400 ms wait that must time out: a second Shift-F1 changes nothing.
    EXPECT_FALSE(s.waitfor([&] { return !e2e::samescreen(shown, e2e::snapshot(s)); },
                           std::chrono::milliseconds(400)));
    s.send(e2e::keys::enter);
    ASSERT_TRUE(s.waitfor([&] { return e2e::samescreen(before, e2e::snapshot(s)); })) << s.text();
    // And it opens again.
    s.send(e2e::keys::shiftf1);
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text();
    // Esc closes the box as well as Enter does.
    s.send(e2e::keys::esc);
    ASSERT_TRUE(s.waitfor([&] { return e2e::samescreen(before, e2e::snapshot(s)); })) << s.text();
    quit(s);
    EXPECT_EQ(s.waitexit(), 0);
}

TEST(Spinfile, AltJRunsTheShellAndTheScreenComesBack) {
    e2e::Session s;
    const std::string script = s.dir() + "/shell.sh";
    {
        std::ofstream out(script);
        // The script writes "started", then reads one line and appends it, so the file shows
        // whether typed input reached it.
        out << "#!/bin/sh\necho started > shellran.txt\nread line\necho \"$line\" >> "
               "shellran.txt\n";
    }
    // Owner read, write and execute, so the script can be run.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    e2e::SessionOptions o = withuserscreen();
    o.env.push_back("COMSPEC=" + script);
    ASSERT_TRUE(s.start(spinfile, {}, o));
    ASSERT_TRUE(pastabout(s)) << s.text();
    ASSERT_TRUE(s.waitfor([&] { return desktopshown(s, "░"); })) << s.text();
    std::vector<e2e::ScreenCell> before = e2e::snapshot(s);
    s.send(e2e::keys::alt('j'));
    // The shell runs on the user's own screen, the terminal in its normal mode: a line
    // typed there reaches the shell whole.
    ASSERT_TRUE(s.waitfor([&] { return std::filesystem::exists(s.dir() + "/shellran.txt"); }))
        << s.text();
    ASSERT_TRUE(s.waitfor([&] { return !s.altscreen(); })) << s.text();
    EXPECT_EQ(s.row(0).rfind(usertext, 0), 0u) << s.text();
    EXPECT_NE(s.errors().find("Type EXIT to return to Opaltune..."), std::string::npos);
    s.send("bye\r");
    ASSERT_TRUE(s.waitfor([&] {
        return s.altscreen() && e2e::samescreen(before, e2e::snapshot(s));
    })) << s.text();
    // Checked cell by cell, skipping columns 72 to 79 of row 0, where the clock may have moved on.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            if (r == 0 && c >= 72) continue; // the clock
            ASSERT_EQ(s.cell(r, c).ch, before[r * 80 + c].ch) << r << "," << c;
            ASSERT_EQ(s.cell(r, c).attr, before[r * 80 + c].attr) << r << "," << c;
        }
    std::ifstream in(s.dir() + "/shellran.txt");
    std::stringstream got;
    got << in.rdbuf();
    // The typed line reached the shell whole, followed by its newline.
    EXPECT_EQ(got.str(), "started\nbye\n");
    // The program goes on as before.
    quit(s);
    EXPECT_EQ(s.waitexit(), 0);
    expectuserscreenback(s);
}

} // namespace
