// Menus on the headless console: definition errors, drawing, bar movement, the run loop with
// its flags, pull-down bars, nested trees and the mouse.
#include "platform/headless_console.h"
#include "toolkit/helpcontext.h"
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Cell;

// Packs two attributes into one long, high in the upper 16 bits and low in the lower 16;
// pair(normal, quick) is (0x74 << 16) | 0x70 = 0x740070. The cast comes before the shift so the
// shift is done at long width.
long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | low;
}

// Attributes the tests read back with attr() to tell a plain item, its quick letter, a disabled
// item and the bar apart.
constexpr int normal = 0x70, quick = 0x74, off = 0x78, bar = 0x1F;

// Shared by every select, before and after function below. SetUp clears it, so each test compares
// only its own sequence.
std::vector<std::string> calls; // what the program's functions saw, in order
// Free functions run from menus cannot reach the fixture, so SetUp publishes the console here and
// TearDown resets it to null.
platform::HeadlessConsole* console = nullptr;

class Menus : public ::testing::Test {
  protected:
    platform::HeadlessScope con;

    void SetUp() override {
        console = &*con;
        calls.clear();
        // Esc ends a run by default; single tests clear it and set it back.
        twesc = 1;
        // A run that wants more keys than the test gave fails and is ended.
        con->setdryhandler([](platform::HeadlessConsole& c) {
            ADD_FAILURE() << "the menu asked for more keys";
            twesc = 1;
            // twesc is set again first, so the pushed Escs end the run even in a test that cleared
            // it. Each Esc closes only one level, so several are pushed to get out of a nested
            // tree.
            c.pushkeys({KC_ESC, KC_ESC, KC_ESC, KC_ESC});
        });
    }

    void TearDown() override {
        // Calls twunhide(0) until it stops returning 0, so no window hidden by a test carries into
        // the next one.
        while (twunhide(0) == 0) {
        }
        if (twactivewin) twcloseall();
        // Puts back the global state single tests change: the video method (the monochrome test
        // sets 3), mouse mode and twesc.
        twvideomethod(4);
        twmousemode = 0;
        twesc = 1;
        console = nullptr;
    }

    // Copies all 25 x 80 cells. Tests compare a copy taken before a run with one taken after it to
    // show that the run put the screen back.
    std::vector<Cell> screen() { return {con->cells(), con->cells() + 25 * 80}; }

    // A frameless bar on row 0 with five items, "One" at column 0, then every 8 columns.
    static void definebar(int type, int flags = 0) {
        // The first argument of twmenuend is the tag of the item the run starts on, here One. Each
        // item's quick letter is the first letter of its name, and tags run from 1 to 5.
        ASSERT_EQ(twmenubegin(0, 0, 0, 79, 5, pair(normal, normal), nullptr), 0);
        const char* names[] = {"One", "Two", "Three", "Four", "Five"};
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(twmenuitem(0, i * 8, names[i], names[i][0], i + 1, flags, nullptr, 0, 0), 0);
        ASSERT_EQ(twmenuend(1, type, 0, 0, pair(normal, quick), off, bar), 0);
    }
};

TEST_F(Menus, DefinitionErrors) {
    // With no tree begun, running, disabling, moving and finding all fail with 16, and adding an
    // item fails with 17.
    EXPECT_EQ(twmenurun(), -1);
    EXPECT_EQ(twerror, 16);
    EXPECT_EQ(twmenuitem(0, 0, "x", 'x', 1, 0, nullptr, 0, 0), 17);
    EXPECT_EQ(twmenudisable(1), 16);
    EXPECT_EQ(twmenunext(1), 16);
    EXPECT_EQ(twmenufind(1), nullptr);
    EXPECT_EQ(twerror, 16);

    ASSERT_EQ(twmenubegin(2, 2, 8, 20, 0, pair(0x1F, 0x17), nullptr), 0);
    // A menu that has no item yet refuses item functions, its end and a nested begin with 14; the
    // nested begin only works once Alpha exists for it to hang from.
    EXPECT_EQ(twmenuitemfuncs(nullptr, nullptr), 14);
    EXPECT_EQ(twmenuend(-1, 2, 0, 0, pair(normal, quick), off, bar), 14);
    EXPECT_EQ(twmenubegin(3, 3, 6, 10, 0, pair(0x1F, 0x17), nullptr), 14);
    ASSERT_EQ(twmenuitem(0, 0, "Alpha", 'A', 10, 0, nullptr, 0, 0), 0);
    ASSERT_EQ(twmenubegin(3, 3, 6, 10, 0, pair(0x1F, 0x17), nullptr), 0); // Alpha's submenu
    ASSERT_EQ(twmenuitem(0, 0, "Deep", 'D', 11, 0, nullptr, 0, 0), 0);
    // Tag 10 belongs to the outer menu, so it cannot be the inner menu's starting item.
    EXPECT_EQ(twmenuend(10, 2, 0, 0, pair(normal, quick), off, bar), 25); // not its own
    // A run is refused with 15 while any menu of the tree is still open.
    EXPECT_EQ(twmenurun(), -1);
    EXPECT_EQ(twerror, 15);
    ASSERT_EQ(twmenuend(11, 2, 0, 0, pair(normal, quick), off, bar), 0);
    EXPECT_EQ(twmenurun(), -1);
    EXPECT_EQ(twerror, 15);
    ASSERT_EQ(twmenuend(10, 2, 0, 0, pair(normal, quick), off, bar), 0);
    // Tag 12 was never defined.
    EXPECT_EQ(twmenudisable(12), 3);
    EXPECT_EQ(twmenufind(11)->text, std::string("Deep"));
    // Nothing selectable: the run refuses and the screen is as it was.
    ASSERT_EQ(twmenudisable(10), 0);
    auto before = screen();
    EXPECT_EQ(twmenurun(), -1);
    EXPECT_EQ(twerror, 13);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(twmenufind(10), nullptr); // the tree is gone with its run
    EXPECT_EQ(twerror, 16);
}

TEST_F(Menus, ItemsAreDrawnWithQuickLettersAndTheBar) {
    ASSERT_EQ(twmenubegin(2, 2, 6, 21, 0, pair(0x1F, 0x17), nullptr), 0);
    twmenuitem(0, 0, "Open file", 'f', 1, 0, nullptr, 0, 0);
    twmenuitem(1, 0, "Off item", 'O', 2, MENU_OFF, nullptr, 0, 0);
    twmenuitem(2, 0, "Save", 'a', 3, 0, nullptr, 0, 0);
    // The 12 gives each item a field 12 wide: the text follows a leading space and is padded, so
    // the bar covers columns 3 through 14.
    twmenuend(-1, 0x02, 12, 1, pair(normal, quick), off, bar);
    con->pushaction([](platform::HeadlessConsole& c) {
        EXPECT_EQ(c.text(3, 3, 12), " Open file  ");
        EXPECT_EQ(c.attr(3, 3), bar);
        EXPECT_EQ(c.attr(3, 14), bar);
        EXPECT_EQ(c.text(4, 3, 12), " Off item   ");
        EXPECT_EQ(c.attr(4, 4), off);
        EXPECT_EQ(c.text(5, 3, 12), " Save       ");
        EXPECT_EQ(c.attr(5, 4), normal);
        EXPECT_EQ(c.attr(5, 5), quick); // only the first 'a', exactly matched
        EXPECT_EQ(c.attr(5, 3), normal);
    });
    // Down skips the MENU_OFF item and lands on Save, which is why Enter then gives 3.
    con->pushkeys({KC_DOWN});
    con->pushaction([](platform::HeadlessConsole& c) {
        EXPECT_EQ(c.attr(3, 9), quick); // the lower-case f in "file"
        EXPECT_EQ(c.attr(3, 3), normal);
        EXPECT_EQ(c.attr(5, 3), bar);
    });
    con->pushkeys({KC_ENTER});
    EXPECT_EQ(twmenurun(), 3);
    EXPECT_EQ(twerror, 0);
}

TEST_F(Menus, BarWrapsLeftAndRight) {
    struct Case {
        std::vector<int> keys;
        int tag;
    } cases[] = {
        {{KC_LEFT, KC_ENTER}, 5},
        {{KC_END, KC_RIGHT, KC_ENTER}, 1},
        {{KC_RIGHT, KC_RIGHT, KC_ENTER}, 3},
        {{KC_END, KC_HOME, KC_ENTER}, 1},
        {{KC_UP, KC_DOWN, KC_ENTER}, 1}, // a horizontal bar ignores Up and Down
        {{'t', KC_ENTER}, 2},            // quick letters select at once
    };
    // The tree is defined again for each case because a finished run discards it.
    for (const Case& c : cases) {
        definebar(MENU_HORIZONTAL);
        for (int k : c.keys)
            con->pushkey(k);
        EXPECT_EQ(twmenurun(), c.tag);
        // Drops keys the run did not read, such as the Enter after a quick letter, so they cannot
        // leak into the next case.
        con->clearscript();
    }
}

TEST_F(Menus, DisabledItemsAreSkipped) {
    // Items: 1 at (0,0), 2 at (1,0) disabled, 3 at (2,0); a column menu.
    auto define = [] {
        twmenubegin(2, 2, 8, 20, 0, pair(0x1F, 0x17), nullptr);
        twmenuitem(0, 0, "Alpha", 'A', 1, 0, nullptr, 0, 0);
        twmenuitem(1, 0, "Beta", 'B', 2, 0, nullptr, 0, 0);
        twmenuitem(2, 0, "Gamma", 'G', 3, 0, nullptr, 0, 0);
        // MENU_VERTICAL together with MENU_HORIZONTAL makes both arrow pairs move the bar. Worked
        // cases: Up from Alpha wraps to Gamma, and 'b' names the disabled Beta, so nothing happens
        // and Enter picks Alpha.
        twmenuend(-1, MENU_VERTICAL | MENU_HORIZONTAL | MENU_QUICKMOVES, 0, 0, pair(normal, quick),
                  off, bar);
        twmenudisable(2);
    };
    struct Case {
        std::vector<int> keys;
        int tag;
    } cases[] = {
        {{KC_DOWN}, 3}, {{KC_END, KC_UP}, 1},   {{KC_RIGHT}, 3}, {{KC_END, KC_LEFT}, 1},
        {{'b'}, 1},     {{KC_END, KC_HOME}, 1}, {{KC_UP}, 3},    {{KC_DOWN, KC_DOWN}, 1},
    };
    for (const Case& c : cases) {
        define();
        for (int k : c.keys)
            con->pushkey(k);
        con->pushkey(KC_ENTER);
        // On failure the first key is printed, to show which case broke.
        EXPECT_EQ(twmenurun(), c.tag) << c.keys[0];
        con->clearscript();
    }
    // Home lands past a disabled first item.
    twmenubegin(2, 2, 8, 20, 0, pair(0x1F, 0x17), nullptr);
    twmenuitem(0, 0, "Alpha", 'A', 1, MENU_OFF, nullptr, 0, 0);
    twmenuitem(1, 0, "Beta", 'B', 2, 0, nullptr, 0, 0);
    twmenuend(-1, MENU_VERTICAL, 0, 0, pair(normal, quick), off, bar);
    con->pushkeys({KC_HOME, KC_ENTER});
    EXPECT_EQ(twmenurun(), 2);
}

TEST_F(Menus, DownAndUpGoToTheNearestCentre) {
    // An item's centre is its column plus half its length: "Left" at column 2 with 4 letters gives
    // 2 + 2 = 4. Down and Up go to the next row holding items and pick the centre nearest the
    // current one.
    auto define = [] {
        twmenubegin(0, 0, 10, 60, 5, pair(0x07, 0x07), nullptr);
        twmenuitem(0, 20, "Top", 'T', 1, 0, nullptr, 0, 0);       // centre 21
        twmenuitem(2, 2, "Left", 'L', 2, 0, nullptr, 0, 0);       // centre 4
        twmenuitem(2, 16, "Near", 'N', 3, 0, nullptr, 0, 0);      // centre 18
        twmenuitem(2, 22, "Also", 'A', 4, 0, nullptr, 0, 0);      // centre 24, as near as Near
        twmenuitem(4, 0, "Bottom one", 'B', 5, 0, nullptr, 0, 0); // centre 5
        twmenuend(1, MENU_VERTICAL, 0, 0, pair(normal, quick), off, bar);
    };
    struct Case {
        std::vector<int> keys;
        int tag;
    } cases[] = {
        {{KC_DOWN}, 4}, // equal distance: the later definition wins
        {{KC_DOWN, KC_DOWN}, 5},
        {{KC_END, KC_DOWN}, 1}, // from the last row back to the top
        {{KC_UP}, 5},           // from the top row round to the bottom
        {{KC_END, KC_UP}, 2},   // nearest to centre 5 on row 2
    };
    for (const Case& c : cases) {
        define();
        for (int k : c.keys)
            con->pushkey(k);
        con->pushkey(KC_ENTER);
        EXPECT_EQ(twmenurun(), c.tag);
        con->clearscript();
    }
}

TEST_F(Menus, QuickLettersIgnoreCaseAndAlternate) {
    auto define = [](int type) {
        twmenubegin(2, 2, 8, 20, 0, pair(0x1F, 0x17), nullptr);
        twmenuitem(0, 0, "Save", 'S', 1, 0, nullptr, 0, 0);
        twmenuitem(1, 0, "Sort", 's', 2, 0, nullptr, 0, 0);
        twmenuitem(2, 0, "Quit", 'Q', 3, 0, nullptr, 0, 0);
        twmenuend(-1, type, 0, 0, pair(normal, quick), off, bar);
    };
    // With MENU_QUICKMOVES a letter only moves the bar, to the next item after the current one
    // that starts with it in either case: Save to Sort, back to Save, then Sort again, which is
    // row 4.
    define(MENU_VERTICAL | MENU_QUICKMOVES);
    con->pushkeys({'s', 'S', 's'});
    con->pushaction([](platform::HeadlessConsole& c) { EXPECT_EQ(c.attr(4, 3), bar); });
    con->pushkeys({'s', KC_ENTER});
    EXPECT_EQ(twmenurun(), 1);
    define(MENU_VERTICAL);
    // Without MENU_QUICKMOVES a letter selects at once, so no Enter is needed.
    con->pushkeys({'q'});
    EXPECT_EQ(twmenurun(), 3);
    define(MENU_VERTICAL);
    con->pushkeys({'S'}); // from Save, the search starts after it
    EXPECT_EQ(twmenurun(), 2);
}

TEST_F(Menus, EscapeFollowsTwesc) {
    twesc = 0;
    definebar(MENU_HORIZONTAL);
    // With twesc cleared, Esc is ignored and Right still moves the bar from One to Two.
    con->pushkeys({KC_ESC, KC_RIGHT, KC_ENTER});
    EXPECT_EQ(twmenurun(), 2);
    twesc = 1;
    // Taken before the tree is defined; the Esc run must leave the screen exactly as it was.
    auto before = screen();
    definebar(MENU_HORIZONTAL);
    con->pushkeys({KC_RIGHT, KC_ESC});
    EXPECT_EQ(twmenurun(), -1);
    EXPECT_EQ(twerror, 1);
    EXPECT_EQ(screen(), before);
}

// A pull-down bar: File (submenu Open/Close), Edit (Cut/Copy), Help without a submenu.
void definepulldown() {
    // File and Edit are MENU_PULLDOWN items, and each submenu is begun right after its item and
    // hangs from it. The submenu items carry MENU_CLOSEALL, so choosing one ends the whole run
    // with its tag. Help has no submenu, and the bar starts on File (100).
    twmenubegin(0, 0, 0, 79, 5, pair(normal, normal), nullptr);
    twmenuitem(0, 1, "File", 'F', 100, MENU_PULLDOWN, nullptr, 0, 0);
    twmenubegin(1, 0, 4, 12, 0, pair(0x1F, 0x17), nullptr);
    twmenuitem(0, 0, "Open", 'O', 101, MENU_CLOSEALL, nullptr, 0, 0);
    twmenuitem(1, 0, "Close", 'C', 102, MENU_CLOSEALL, nullptr, 0, 0);
    twmenuend(-1, MENU_DROPPED, 10, 1, pair(0x17, 0x1E), 0x18, 0x71);
    twmenuitem(0, 8, "Edit", 'E', 200, MENU_PULLDOWN, nullptr, 0, 0);
    // The fifth argument is 1 here and 0 for File's menu; the tests tell the two menus apart by
    // their top-left corner character.
    twmenubegin(1, 7, 4, 19, 1, pair(0x1F, 0x17), nullptr);
    twmenuitem(0, 0, "Cut", 't', 201, MENU_CLOSEALL, nullptr, 0, 0);
    twmenuitem(1, 0, "Copy", 'C', 202, MENU_CLOSEALL, nullptr, 0, 0);
    twmenuend(-1, MENU_DROPPED, 10, 1, pair(0x17, 0x1E), 0x18, 0x71);
    twmenuitem(0, 16, "Help", 'H', 300, 0, nullptr, 0, 0);
    twmenuend(100, MENU_HORIZONTAL, 0, 0, pair(normal, quick), off, bar);
}

TEST_F(Menus, PullDownBarWalksAlongDroppedMenus) {
    auto before = screen();
    definepulldown();
    con->pushkey(KC_DOWN);
    con->pushaction([](platform::HeadlessConsole& c) {
        EXPECT_EQ(c.ch(1, 0), 0xDA); // File's menu is down
        EXPECT_EQ(c.text(2, 1, 10), " Open     ");
        // 0x71 is the bar attribute given to the dropped menu's own twmenuend.
        EXPECT_EQ(c.attr(2, 1), 0x71);
    });
    con->pushkey(KC_RIGHT);
    con->pushaction([](platform::HeadlessConsole& c) {
        EXPECT_EQ(c.ch(1, 0), ' ');  // File's menu is gone
        EXPECT_EQ(c.ch(1, 7), 0xC9); // Edit's is down at once
        EXPECT_EQ(c.attr(0, 8), bar);
        EXPECT_EQ(c.text(2, 8, 10), " Cut      ");
    });
    con->pushkeys({KC_RIGHT}); // Help has no submenu: the bar stops there
    con->pushaction([](platform::HeadlessConsole& c) {
        EXPECT_EQ(c.ch(1, 7), ' ');
        EXPECT_EQ(c.attr(0, 16), bar);
    });
    con->pushkeys({KC_LEFT}); // moving on from Help drops Edit again
    con->pushaction([](platform::HeadlessConsole& c) { EXPECT_EQ(c.ch(1, 7), 0xC9); });
    // Down moves from Cut to Copy inside Edit's menu, and Enter on that MENU_CLOSEALL item closes
    // every window.
    con->pushkeys({KC_DOWN, KC_ENTER});
    EXPECT_EQ(twmenurun(), 202);
    EXPECT_EQ(twerror, 0);
    EXPECT_EQ(twactivewin, nullptr);
    EXPECT_EQ(screen(), before);
}

TEST_F(Menus, EscapeInASubmenuReturnsToTheBar) {
    definepulldown();
    // Esc in a dropped menu closes only that menu and leaves the bar on File.
    con->pushkeys({KC_DOWN, KC_ESC});
    con->pushaction([](platform::HeadlessConsole& c) {
        EXPECT_EQ(c.ch(1, 0), ' ');
        EXPECT_EQ(c.attr(0, 1), bar);
    });
    // Help has no submenu, so its quick letter ends the run with its tag.
    con->pushkeys({'h'});
    EXPECT_EQ(twmenurun(), 300);
}

// --- functions run from menus ---

void nestedselect() {
    // Runs a second, complete tree while the outer run waits inside this select function. The
    // outer window must be active again afterwards, and its tree must still be found.
    calls.push_back("nested start");
    int outerwin = twhandle();
    twmenubegin(10, 40, 14, 60, 0, pair(0x1F, 0x17), nullptr);
    twmenuitem(0, 0, "Inner one", 'I', 900, 0, nullptr, 0, 0);
    twmenuitem(1, 0, "Inner two", 'N', 901, 0, nullptr, 0, 0);
    twmenuend(-1, MENU_VERTICAL, 0, 0, pair(normal, quick), off, bar);
    twpushkey(KC_DOWN); // read before anything left in the script
    twpushkey(KC_ENTER);
    calls.push_back("inner chose " + std::to_string(twmenurun()));
    calls.push_back(twhandle() == outerwin ? "same window" : "other window");
    calls.push_back(twmenufind(10) ? "outer tree back" : "outer tree lost");
}

// Row 5 is Target, the third item of the outer menu. Disabling it inside the function does not
// redraw the item until the function returns.
void disablelater() {
    calls.push_back("disable");
    twmenudisable(12);
    // Not shown until the function returns.
    calls.push_back(console->attr(5, 4) == normal ? "still normal" : "changed early");
}

void jumpforward() {
    // Moves the outer bar to Last (tag 13) once this function returns; the test sees Last's before
    // function run.
    twmenunext(13);
}

void countbefore() {
    calls.push_back("before");
}
void countafter() {
    calls.push_back("after");
}

TEST_F(Menus, NestedTreeFromASelectFunctionLeavesTheOuterIntact) {
    twmenubegin(2, 2, 8, 20, 0, pair(0x1F, 0x17), nullptr);
    twmenuitem(0, 0, "Run inner", 'R', 10, 0, nestedselect, 0, 0);
    twmenuitem(1, 0, "Disable", 'D', 11, 0, disablelater, 0, 0);
    twmenuitem(2, 0, "Target", 'T', 12, 0, nullptr, 0, 0);
    twmenuitem(3, 0, "Jump", 'J', 14, 0, jumpforward, 0, 0);
    twmenuitem(4, 0, "Last", 'L', 13, 0, nullptr, 0, 0);
    // Attaches the pair to the item defined just before it, Last. The before function runs as the
    // bar reaches Last, and the after function runs as the bar leaves it, including when Enter
    // ends the run, which gives the two before/after pairs in the expected calls.
    twmenuitemfuncs(countbefore, countafter);
    twmenuend(-1, MENU_VERTICAL, 0, 0, pair(normal, quick), off, bar);
    // Enter on Run inner runs nestedselect. The item has no closing flag, so the outer menu stays
    // up with its bar still on row 3.
    con->pushkeys({KC_ENTER}); // runs the inner tree, then the outer menu stays
    con->pushaction([](platform::HeadlessConsole& c) {
        EXPECT_EQ(c.ch(10, 40), ' '); // the inner menu's window is closed
        EXPECT_EQ(c.attr(3, 3), bar);
    });
    con->pushkeys({'d'});
    con->pushaction([](platform::HeadlessConsole& c) { EXPECT_EQ(c.attr(5, 3), off); });
    con->pushkeys({'j'}); // jumps to Last: its before function runs
    con->pushaction([](platform::HeadlessConsole& c) { EXPECT_EQ(c.attr(7, 3), bar); });
    // Up goes from Last to Jump, then skips Target to reach Disable on row 4.
    con->pushkeys({KC_UP, KC_UP}); // Up skips the disabled Target
    con->pushaction([](platform::HeadlessConsole& c) { EXPECT_EQ(c.attr(4, 3), bar); });
    con->pushkeys({KC_DOWN, KC_DOWN, KC_ENTER});
    EXPECT_EQ(twmenurun(), 13);
    std::vector<std::string> want = {
        "nested start", "inner chose 901", "same window", "outer tree back", "disable",
        "still normal", "before",          "after",       "before",          "after"};
    EXPECT_EQ(calls, want);
}

void closedfirst() {
    // With MENU_CLOSEFIRST the menu's window is already closed when the function runs, so the
    // active window is the one opened under it.
    calls.push_back(console->ch(2, 2) == ' ' ? "window closed" : "window open");
    calls.push_back("active " + std::to_string(twhandle()));
}
void closeafter() {
    calls.push_back("ran");
}
void openhint() {
    // Given as the last argument of twmenubegin, it runs after the menu window is drawn and can
    // write on its frame; the test finds the text on row 8, the menu's bottom row.
    calls.push_back(console->ch(2, 2) == 0xDA ? "open: window up" : "open: no window");
    twbordertext("Esc", 1, 2, 0x1E);
}

TEST_F(Menus, SelectionFlags) {
    // Opened first, so each menu closes back to it and the last check can compare handles.
    int under = twopen(10, 10, 12, 30, 0, pair(0x07, 0x07));
    auto define = [](int flags, TwFunc fn) {
        twmenubegin(2, 2, 8, 20, 0, pair(0x1F, 0x17), nullptr);
        twmenuitem(0, 0, "Item", 'I', 7, flags, fn, 0, 0);
        twmenuitem(1, 0, "Other", 'O', 8, 0, nullptr, 0, 0);
        twmenuend(-1, MENU_VERTICAL, 0, 0, pair(normal, quick), off, bar);
    };
    define(MENU_CLOSEFIRST, closedfirst);
    con->pushkeys({KC_ENTER});
    EXPECT_EQ(twmenurun(), 7);
    twmenubegin(2, 2, 8, 20, 0, pair(0x1F, 0x17), openhint);
    twmenuitem(0, 0, "Item", 'I', 9, 0, nullptr, 0, 0);
    twmenuend(-1, MENU_VERTICAL, 0, 0, pair(normal, quick), off, bar);
    con->pushaction([](platform::HeadlessConsole& c) { EXPECT_EQ(c.text(8, 4, 3), "Esc"); });
    con->pushkeys({KC_ENTER});
    EXPECT_EQ(twmenurun(), 9);
    define(MENU_CLOSE, closeafter);
    con->pushkeys({KC_ENTER});
    EXPECT_EQ(twmenurun(), 7);
    // The function runs, the menu stays open, and 'o' then selects Other (8).
    define(0, closeafter); // a function without a closing flag keeps the menu open
    con->pushkeys({KC_ENTER, 'o'});
    EXPECT_EQ(twmenurun(), 8);
    std::vector<std::string> want = {"window closed", "active " + std::to_string(under),
                                     "open: window up", "ran", "ran"};
    EXPECT_EQ(calls, want);
    EXPECT_EQ(twhandle(), under);
}

TEST_F(Menus, RememberedAndStartingItems) {
    // The submenu remembers its bar between runs with type 0x20; the bar menu starts on 2.
    auto define = [](int subtype) {
        twmenubegin(0, 0, 0, 79, 5, pair(normal, normal), nullptr);
        twmenuitem(0, 0, "One", 'O', 1, MENU_PULLDOWN, nullptr, 0, 0);
        twmenubegin(1, 0, 5, 12, 0, pair(0x1F, 0x17), nullptr);
        twmenuitem(0, 0, "A", 'A', 11, 0, nullptr, 0, 0);
        twmenuitem(1, 0, "B", 'B', 12, 0, nullptr, 0, 0);
        twmenuitem(2, 0, "C", 'C', 13, MENU_CLOSEALL, nullptr, 0, 0);
        twmenuend(-1, subtype, 0, 0, pair(normal, quick), off, bar);
        twmenuitem(0, 8, "Two", 'T', 2, 0, nullptr, 0, 0);
        twmenuend(2, MENU_HORIZONTAL, 0, 0, pair(normal, quick), off, bar);
    };
    // Starts on Two; B goes back to the bar; the second drop starts on B only when the
    // submenu remembers.
    for (int remember : {1, 0}) {
        // Keys: Left moves from the starting Two to One, Down drops the submenu on A, Down moves
        // to B, Enter on B returns to the bar, and Down drops the submenu again. It opens on row 3
        // (B) only with MENU_REMEMBER and otherwise on row 2 (A).
        define(MENU_DROPPED | (remember ? MENU_REMEMBER : 0));
        con->pushkeys({KC_LEFT, KC_DOWN, KC_DOWN, KC_ENTER, KC_DOWN});
        con->pushaction([remember](platform::HeadlessConsole& c) {
            EXPECT_EQ(c.attr(remember ? 3 : 2, 1), bar);
        });
        // The first Esc closes the submenu, the second ends the run.
        con->pushkeys({KC_ESC, KC_ESC});
        EXPECT_EQ(twmenurun(), -1);
        EXPECT_EQ(twerror, 1);
    }
}

void hotkeyaction() {
    calls.push_back("hot");
}

TEST_F(Menus, HotKeysOfItemsWorkWhileTheTreeExists) {
    twmenubegin(2, 2, 8, 20, 0, pair(0x1F, 0x17), nullptr);
    twmenuitem(0, 0, "Item", 'I', 7, 0, nullptr, 0, 0);
    // F1 becomes a hot key for as long as the tree exists. It runs the function without moving or
    // selecting, so Enter still picks Item (7).
    twmenuitem(1, 0, "Hot", 'H', 8, 0, hotkeyaction, KC_F1, 0);
    twmenuend(-1, MENU_VERTICAL, 0, 0, pair(normal, quick), off, bar);
    con->pushkeys({KC_F1, KC_ENTER});
    EXPECT_EQ(twmenurun(), 7);
    EXPECT_EQ(calls, std::vector<std::string>{"hot"});
    // With the tree gone the key is an ordinary key again.
    con->pushkey(KC_F1);
    EXPECT_EQ(twgetkey(), KC_F1);
}

TEST_F(Menus, MonochromeBarIsTheReverseOfTheItemText) {
    ASSERT_EQ(twvideomethod(3), 0);
    twmenubegin(2, 2, 8, 20, 0, pair(0x1F, 0x17), nullptr);
    // A quick letter of 0 gives the items no highlighted letter.
    twmenuitem(0, 0, "Item", 0, 7, 0, nullptr, 0, 0);
    twmenuitem(1, 0, "Other", 0, 8, 0, nullptr, 0, 0);
    // The bar attribute given is 0x4E, yet in monochrome the bar is drawn as 0x70, the reverse of
    // the 0x07 item text.
    twmenuend(-1, MENU_VERTICAL, 0, 0, pair(0x07, 0x0F), 0x07, 0x4E);
    con->pushaction([](platform::HeadlessConsole& c) {
        EXPECT_EQ(c.attr(3, 3), 0x70);
        EXPECT_EQ(c.attr(4, 3), 0x07);
    });
    con->pushkeys({KC_ENTER});
    EXPECT_EQ(twmenurun(), 7);
}

TEST_F(Menus, MouseClicksChooseItems) {
    con->mouse().present = true;
    ASSERT_NE(twmouseinit(), 0);
    twmouselevel(2);
    definepulldown();
    // Builds a script action that records one release of the given button at row and column, as if
    // it were clicked there.
    auto click = [](int row, int col, int button) {
        return [=](platform::HeadlessConsole& c) {
            c.mouse().releases[button] = 1;
            c.mouse().releaseRow[button] = row;
            c.mouse().releaseCol[button] = col;
        };
    };
    con->pushkey(KC_DOWN);
    // Clicking Edit in the bar while File's menu is down moves the bar and drops Edit's menu at
    // once.
    con->pushaction(click(0, 9, 0)); // on Edit in the bar while File's menu is down
    con->pushaction([](platform::HeadlessConsole& c) { EXPECT_EQ(c.ch(1, 7), 0xC9); });
    // Row 3 inside Edit's menu is Copy, the second item after Cut on row 2.
    con->pushaction(click(3, 9, 0)); // Copy
    EXPECT_EQ(twmenurun(), 202);
    definepulldown();
    // A right-button release anywhere acts as Esc.
    con->pushaction(click(5, 70, 1)); // right button: Esc
    EXPECT_EQ(twmenurun(), -1);
    EXPECT_EQ(twerror, 1);
    twmouselevel(0);
}

} // namespace

namespace {

std::vector<int> helpstack;
// Records each category the menus push; pophook makes the top entry current again and removes it,
// so the stack must end empty after a run.
int pushhook(int category) {
    helpstack.push_back(category);
    return 0;
}
int pophook() {
    twhelpcurrent = helpstack.back();
    helpstack.pop_back();
    return 0;
}
void seecategory() {
    calls.push_back("category " + std::to_string(twhelpcurrent) + " depth " +
                    std::to_string(helpstack.size()));
    twhelpcurrent = 99; // a function may change it; the menu puts it back
}

TEST_F(Menus, HelpCategoriesFollowTheBarAndSurviveFunctions) {
    twhelppushhook = pushhook;
    twhelppophook = pophook;
    twmenubegin(0, 0, 0, 79, 5, pair(normal, normal), nullptr);
    // The last argument of twmenuitem is the item's help category: 40 for File, 41 for Look and 42
    // for Done.
    twmenuitem(0, 1, "File", 'F', 1, MENU_PULLDOWN, nullptr, 0, 40);
    twmenubegin(1, 0, 4, 12, 0, pair(0x1F, 0x17), nullptr);
    twmenuitem(0, 0, "Look", 'L', 2, 0, seecategory, 0, 41);
    twmenuitem(1, 0, "Done", 'D', 3, MENU_CLOSEALL, nullptr, 0, 42);
    // Only Done gets a before function; Look calls seecategory as its select function.
    twmenuitemfuncs(seecategory, nullptr);
    twmenuend(-1, MENU_DROPPED, 0, 0, pair(normal, quick), off, bar);
    twmenuend(-1, MENU_HORIZONTAL, 0, 0, pair(normal, quick), off, bar);
    // Keys: Down drops File's menu onto Look, Enter runs Look's function, Down moves to Done and
    // runs its before function, and Enter ends the run through MENU_CLOSEALL.
    con->pushkeys({KC_DOWN, KC_ENTER, KC_DOWN, KC_ENTER});
    EXPECT_EQ(twmenurun(), 3);
    // The hooks are cleared so no other test calls into this stack.
    twhelppushhook = nullptr;
    twhelppophook = nullptr;
    // Look's select function runs with the submenu's push and its own on the stack; Done's
    // before function after the bar has made 42 current.
    std::vector<std::string> want = {"category 41 depth 2", "category 42 depth 2"};
    EXPECT_EQ(calls, want);
    // Every push made during the run was popped by the time it ended.
    EXPECT_TRUE(helpstack.empty());
}

} // namespace
