// The main menu of spinfile as a user at an xterm drives it: the bar, the pull-downs, the
// status line on the bottom row and the help window switches.
#include "config/factory.h"
#include "config/locate.h"
#include "harness.h"
#include "tests/support/screenrows.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string spinfile = SPINFILE_PATH;
using namespace e2e::keys;

// Row 24 as the status line shows text: centred in blanks.
std::string statusrow(const std::string& text) {
    std::string row(80, ' ');
    row.replace(40 - static_cast<int>(text.size()) / 2, text.size(), text);
    return row;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Rows 1-23 show only the desktop: no menu or window is left on it.
::testing::AssertionResult desktopclear(const e2e::Session& s) {
    return support::rowsare(s, 1, 0, std::vector<std::string>(23, repeat("░", 80)));
}

// The status line reads text and keeps reading it: a line seen only while the menus were
// still closing does not count.
bool statusis(e2e::Session& s, const std::string& text) {
    auto shown = [&] { return s.row(24) == statusrow(text); };
    for (int tries = 0; tries < 30; ++tries) {
        if (!s.waitfor(shown, std::chrono::milliseconds(100))) continue;
        s.waitfor([&] { return !shown(); }, std::chrono::milliseconds(80));
        if (shown()) return true;
    }
    return false;
}

// Starts spinfile and waits for the bar with its first status line.
void startmenu(e2e::Session& s, const std::vector<std::string>& args = {},
               const std::string& program = spinfile, const e2e::SessionOptions& options = {}) {
    ASSERT_TRUE(s.start(program, args, options));
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text();
    ASSERT_TRUE(statusis(s, "Database and System Functions")) << s.text();
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return static_cast<bool>(desktopclear(s)); })) << s.text();
}

struct Step {
    std::string keys;
    std::string status;
};

void walk(e2e::Session& s, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        s.send(step.keys);
        // A lone Esc is told from a key sequence by a pause: keep the next keys apart.
        if (step.keys == esc) s.settle();
        ASSERT_TRUE(statusis(s, step.status)) << "after keys for \"" << step.status << "\":\n"
                                              << s.text();
    }
}

TEST(MainMenu, BarAndStatusLineAtStartAndEscIgnoredOnTheBar) {
    e2e::Session s;
    startmenu(s);
    EXPECT_EQ(s.row(0).substr(0, 66),
              "  File     Add     Browse     Locate     Print     Tools     Quit ");
    const ConfigBlock factory = cfgfactoryblock();
    for (int c = 0; c < 80; ++c)
        ASSERT_EQ(s.cell(24, c).attr, int{factory.windowTitleAttr}) << c;
    // The bar rests on File.
    EXPECT_EQ(s.cell(0, 2).attr, int{factory.menuSelectionBarAttr});
    EXPECT_EQ(s.cell(0, 11).attr, int{factory.menuQuickSelAttr});
    EXPECT_EQ(s.cell(0, 12).attr, int{factory.menuTextAttr});

    std::vector<e2e::ScreenCell> before = e2e::snapshot(s);
    s.send(esc);
    s.settle();
    EXPECT_TRUE(e2e::samescreen(before, e2e::snapshot(s))) << s.text();
    EXPECT_TRUE(s.running());

    // The About box came once: back on File it stays away.
    walk(s, {{right, "Add Records to \"SPINFILE\""}, {left, "Database and System Functions"}});
    EXPECT_TRUE(desktopclear(s)) << s.text();
}

// Each walk starts from a fresh start with the bar on File and no pull-down opened yet.
TEST(MainMenu, EveryStatusLineOfTheTreeByKeys) {
    const std::vector<std::vector<Step>> walks = {
        {
            {right, "Add Records to \"SPINFILE\""},
            {right, "Browse Records in \"SPINFILE\""},
            {right, "Locate Records in \"SPINFILE\""},
            {right, "Print Records in \"SPINFILE\""},
            {right, "Opaltune Utilities"},
            {right, "Exit Opaltune"},
            {right, "Database and System Functions"},
        },
        {
            {enter, "Select and make current a new Opaltune Database"},
            {down, "Create and make current a new Opaltune Database"},
            {down, "Copy an Opaltune Database"},
            {down, "Append an Opaltune Database"},
            {down, "Count Records in Opaltune Database"},
            {down, "Select a new Drive"},
            {down, "Select a new Directory"},
            {down, "Jump to DOS [Alt-J]"},
            {down, "Show the System Information of this Computer"},
            {esc, "Database and System Functions"},
        },
        {
            // The Browse items keep the bar's line.
            {right + right + enter + down + down, "Browse Records in \"SPINFILE\""},
            {esc, "Browse Records in \"SPINFILE\""},
        },
        {
            {right + right + right + enter, "Locate a Record in \"SPINFILE\""},
            {enter, "Find an \"Exact\" Match"},
            {down, "Scan for the \"Closest\" Match"},
            // Esc in the sub-menu of an item that closes its menu closes both.
            {esc, "Locate Records in \"SPINFILE\""},
            {down, "Locate a Record in \"SPINFILE\""},
            {down, "Locate an Individual Song in \"SPINFILE\""},
            {enter, "Find an \"Exact\" Match"},
            {down, "Scan for the \"Closest\" Match"},
            {esc, "Locate Records in \"SPINFILE\""},
        },
        {
            {right + right + right + right + enter, "Print All Records [LPT1]"},
            {down, "Save All Records to \"SPINFILE.FIL\""},
            {up, "Print All Records [LPT1]"},
            {enter, "Print All Records [LPT1]"},
            {down + down, "Print All Records on 2x4 Rolodex Cards [LPT1]"},
            {up, "Print All Records [LPT1]"},
            {down, "Print All Records on 2x4 Rolodex Cards [LPT1]"},
            {up + up, "Print All Records [LPT1]"},
            {esc, "Print Records in \"SPINFILE\""},
        },
        {
            {right + right + right + right + right + enter,
             "Rebuild Corrupt or Missing Index for \"SPINFILE\""},
            {down, "Compress \"SPINFILE\""},
            {esc, "Opaltune Utilities"},
        },
        {
            {left + enter, "Return to Main Menu"},
            {up, "Exit Opaltune [Alt-X]"},
            {esc, "Exit Opaltune"},
        },
    };
    for (const auto& steps : walks) {
        e2e::Session s;
        startmenu(s);
        walk(s, steps);
        // Every window the walk opened is closed again: no stale status line, no pull-down.
        EXPECT_TRUE(desktopclear(s)) << s.text();
    }
}

TEST(MainMenu, QuickSelectFileThenCIsCopy) {
    e2e::Session s;
    startmenu(s);
    walk(s, {{"f", "Select and make current a new Opaltune Database"},
             // Copy runs: its status line stays while it asks for the database to copy...
             {"c", "Copy an Opaltune Database"}});
    ASSERT_TRUE(s.waitfortext("..\\")) << s.text();
    // ...Esc ends it and the menu closes back to the bar...
    walk(s, {{esc, "Database and System Functions"},
             // ...and File reopens on the item chosen last.
             {enter, "Copy an Opaltune Database"}});
}

TEST(MainMenu, QuitOpensOnNoEveryTime) {
    e2e::Session s;
    startmenu(s);
    const ConfigBlock factory = cfgfactoryblock();
    walk(s, {{left + enter, "Return to Main Menu"},
             {up, "Exit Opaltune [Alt-X]"},
             {esc, "Exit Opaltune"},
             {enter, "Return to Main Menu"}});
    EXPECT_EQ(s.cell(3, 62).ch, U'N');
    EXPECT_EQ(s.cell(3, 61).attr, int{factory.menuSelectionBarAttr});
    EXPECT_EQ(s.cell(2, 61).attr, int{factory.menuTextAttr});
    walk(s, {{enter, "Exit Opaltune"}});
    EXPECT_TRUE(s.running());
    walk(s, {{enter, "Return to Main Menu"}});
    s.send("y");
    EXPECT_EQ(s.waitexit(), 0);
    EXPECT_FALSE(s.altscreen());
}

// Help opens with F1 in the window the item under the bar asks for.
TEST(MainMenu, HelpWindowFollowsTheBar) {
    e2e::Session s;
    startmenu(s);
    struct Case {
        std::string keys, status;
        int top, left, bottom, right;
    };
    const Case cases[] = {
        {"", "Database and System Functions", 3, 8, 21, 71},
        {left, "Exit Opaltune", 6, 18, 18, 61},
        {left, "Opaltune Utilities", 3, 8, 21, 71},
        {left + left + left + left + left + enter + down + down + down + down,
         "Count Records in Opaltune Database", 6, 18, 18, 61},
        {up, "Append an Opaltune Database", 3, 8, 21, 71},
    };
    for (const Case& c : cases) {
        if (!c.keys.empty()) walk(s, {{c.keys, c.status}});
        s.send(f1);
        ASSERT_TRUE(s.waitfor([&] {
            return s.cell(c.top, c.left).ch == U'┌' && s.cell(c.bottom, c.right).ch == U'┘' &&
                   s.row(c.bottom).find("ESC=Exit") != std::string::npos;
        })) << s.text();
        EXPECT_EQ(s.cell(c.top, c.right + 1).ch, U'░') << s.text();
        // The shipped help has a text for the item's category.
        EXPECT_FALSE(s.contains("not found")) << s.text();
        EXPECT_NE(s.row(c.top).find("Help"), std::string::npos) << s.text();
        s.send(esc);
        ASSERT_TRUE(s.waitfor([&] { return !s.contains("ESC=Exit"); })) << s.text();
        s.settle();
    }
}

TEST(MainMenu, AboutItemShowsTheSystemInformation) {
    e2e::Session s;
    startmenu(s);
    walk(s, {{enter + up, "Show the System Information of this Computer"}});
    s.send(enter);
    ASSERT_TRUE(s.waitfortext("DOS version:")) << s.text();
    s.settle();
    // A key brings the menu back, the bar still on File.
    s.send(enter);
    ASSERT_TRUE(statusis(s, "Database and System Functions")) << s.text();
    EXPECT_TRUE(desktopclear(s)) << s.text();
}

TEST(MainMenu, AddRunsTheEntryFormAndTheBarStaysOnAdd) {
    e2e::Session s;
    startmenu(s);
    walk(s, {{right, "Add Records to \"SPINFILE\""}});
    s.send(enter);
    ASSERT_TRUE(s.waitfortext("[ Alt-Q to Quit ]")) << s.text();
    s.send(alt('q'));
    ASSERT_TRUE(statusis(s, "Add Records to \"SPINFILE\"")) << s.text();
    walk(s, {{right, "Browse Records in \"SPINFILE\""}});
}

TEST(MainMenu, PrintLinesNameTheSecondPortAndTheSaveFileOfTheSettings) {
    e2e::Session s;
    std::string copy = s.dir() + "/spinfile";
    std::filesystem::copy_file(spinfile, copy);
    ConfigBlock block{};
    ASSERT_EQ(cfgload(block, copy.c_str()), 1) << cfgerror;
    block.printerPort = 1;
    std::memset(block.defaultFileName, 0, sizeof block.defaultFileName);
    std::strcpy(block.defaultFileName, "C:\\REPORTS\\ROCK.TXT");
    ASSERT_EQ(cfgsave(block, copy.c_str()), 1) << cfgerror;
    startmenu(s, {"jazz"}, copy);
    walk(s, {{right + right + right + right + enter, "Print All Records [LPT2]"},
             {down, "Save All Records to \"ROCK.TXT\""},
             {up + enter + down + down, "Print All Records on 2x4 Rolodex Cards [LPT2]"},
             {esc, "Print Records in \"JAZZ\""}});
}

TEST(MainMenu, QuitYesGivesTheUserScreenBack) {
    e2e::Session s;
    e2e::SessionOptions o;
    o.before = "user@host:~/music$ spinfile\r\n";
    startmenu(s, {}, spinfile, o);
    walk(s, {{left + enter, "Return to Main Menu"}, {up, "Exit Opaltune [Alt-X]"}});
    s.send(enter);
    EXPECT_EQ(s.waitexit(), 0);
    EXPECT_EQ(s.errors(), "");
    EXPECT_FALSE(s.altscreen());
    EXPECT_EQ(s.row(0).rfind("user@host:~/music$ spinfile", 0), 0u) << s.text();
    EXPECT_FALSE(s.contains("░"));
}

} // namespace
