// Pick lists on the headless console: placement in columns, the bar, paging, letters,
// the mouse, and the refusals.
#include "keyboard_fixture.h"
#include "toolkit/toolkit.h"

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int borderAttr = 0x1F, windowAttr = 0x17, barAttr = 0x70;

class PickList : public KeyTest {
  protected:
    void TearDown() override {
        if (twactivewin) twcloseall();
        twesc = 1;
        twerror = 0;
        KeyTest::TearDown();
    }
    // Runs a list in the given window; keys must already be scripted.
    int run(int top, int left, int bottom, int right, const std::vector<const char*>& items,
            int initial = 0, int box = 0) {
        std::vector<const char*> v(items);
        v.push_back(nullptr);
        return twpicklist(top, left, bottom, right, box, borderAttr, windowAttr, barAttr, v.data(),
                          initial, nullptr);
    }
    // Snapshot of a screen row at the point the script reaches.
    void snap(std::vector<std::string>* into, int row, int col, int len) {
        con->pushaction(
            [=](platform::HeadlessConsole& c) { into->push_back(c.text(row, col, len)); });
    }
    void snapattr(std::vector<int>* into, int row, int col) {
        con->pushaction([=](platform::HeadlessConsole& c) { into->push_back(c.attr(row, col)); });
    }
};

std::vector<std::string> names(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back((i < 10 ? "S0" : "S") + std::to_string(i));
    return v;
}
std::vector<const char*> ptrs(const std::vector<std::string>& v) {
    std::vector<const char*> p;
    for (const auto& s : v)
        p.push_back(s.c_str());
    return p;
}

TEST_F(PickList, EightStringsInFourColumnsOfAThirtyWideWindow) {
    // Interior 30 x 3 at screen row 3, column 11: four columns, gap 2, no lead.
    std::vector<std::string> rows;
    std::vector<int> attrs;
    snap(&rows, 3, 11, 30);
    snap(&rows, 4, 11, 30);
    snapattr(&attrs, 3, 20); // "bbbbb": the initial bar
    snapattr(&attrs, 3, 13);
    con->pushkey(KC_ENTER);
    int got = run(2, 10, 6, 41,
                  {"aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee", "fffff", "ggggg", "hhhhh"}, 1);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(twerror, 0);
    EXPECT_EQ(rows[0], "  aaaaa  bbbbb  ccccc  ddddd  ");
    EXPECT_EQ(rows[1], "  eeeee  fffff  ggggg  hhhhh  ");
    EXPECT_EQ(attrs, (std::vector<int>{barAttr, windowAttr}));
    // The window is gone again.
    EXPECT_EQ(twactivewin, nullptr);
    EXPECT_EQ(con->ch(2, 10), ' ');
}

TEST_F(PickList, MovesOnAShortListStopAtItsEdges) {
    // Five strings in two columns of a three-row window: the last row is always showing.
    // Down from the last row, Right from the last string and Up/Left from the first
    // change nothing.
    con->pushkeys({KC_UP, KC_LEFT, KC_END, KC_DOWN, KC_RIGHT, KC_ENTER});
    EXPECT_EQ(run(2, 10, 6, 23, {"one", "two", "six", "ten", "end"}), 4);

    // A letter only the current string starts with keeps the bar; other letters search
    // onwards from it and wrap round.
    con->pushkeys({'e' | 0x1200, KC_ENTER});
    EXPECT_EQ(run(2, 10, 6, 23, {"one", "two", "six", "ten", "end"}, 4), 4);
    con->pushkeys({'T', 'T', KC_ENTER});
    EXPECT_EQ(run(2, 10, 6, 23, {"one", "two", "six", "ten", "end"}, 1), 1);
    con->pushkeys({'s', KC_HOME, KC_RIGHT, KC_DOWN, KC_ENTER});
    EXPECT_EQ(run(2, 10, 6, 23, {"one", "two", "six", "ten", "end"}), 3);
}

TEST_F(PickList, InitialIndexOutsideTheListStartsOnTheFirst) {
    auto items = names(10);
    for (int initial : {12, -3}) {
        con->pushkey(KC_ENTER);
        EXPECT_EQ(run(2, 10, 8, 20, ptrs(items), initial), 0);
    }
}

TEST_F(PickList, RightMinusOneFitsTheWidestString) {
    std::vector<int> attrs;
    // Framed: right = left + 12 + 2 - 1, so the right frame is at left + 13.
    con->pushaction([&](platform::HeadlessConsole& c) {
        attrs.push_back(c.ch(2, 30 + 13));
        attrs.push_back(c.ch(3, 31));
        attrs.push_back(c.ch(3, 30 + 14));
    });
    con->pushkey(KC_ENTER);
    EXPECT_EQ(run(2, 30, 6, -1, {"twelve chars", "short"}), 0);
    EXPECT_EQ(attrs, (std::vector<int>{0xBF, 't', ' '}));
}

TEST_F(PickList, PagesThroughALongList) {
    // 30 strings of width 3 in an interior 12 wide and 3 rows: two columns, six a page,
    // gap 2. Screen rows 3..5, strings at columns 13 and 18.
    auto items = names(30);
    std::vector<std::string> seen;
    auto page = [&] {
        con->pushaction([&](platform::HeadlessConsole& c) {
            std::string s;
            for (int r = 3; r <= 5; ++r) {
                for (int col : {13, 18}) {
                    std::string t = c.text(r, col, 3);
                    s += c.attr(r, col) == barAttr ? "[" + t + "]" : t;
                }
                s += r < 5 ? "|" : "";
            }
            seen.push_back(s);
        });
    };
    page();
    con->pushkeys({KC_DOWN, KC_DOWN, KC_RIGHT});
    page(); // bar on the last place of the page
    con->pushkey(KC_DOWN);
    page(); // scrolled one row, the bar with it
    con->pushkey(KC_RIGHT);
    page(); // past the last place: scrolls again
    con->pushkey(KC_PGDN);
    page();
    con->pushkey(KC_PGUP);
    page();
    con->pushkey(KC_END);
    page();
    con->pushkey(KC_PGDN); // the last row is showing: nothing
    page();
    con->pushkey(KC_UP);
    page();
    con->pushkey(KC_HOME);
    page();
    con->pushkey(KC_PGUP); // the first row is showing: nothing
    con->pushkey(KC_LEFT); // index 0: nothing
    page();
    con->pushkey(KC_END);
    con->pushkey(KC_ENTER);
    EXPECT_EQ(run(2, 10, 6, 23, ptrs(items)), 29);
    std::vector<std::string> want = {
        "[S00]S01|S02S03|S04S05", "S00S01|S02S03|S04[S05]", "S02S03|S04S05|S06[S07]",
        "S04S05|S06S07|[S08]S09", "S10S11|S12S13|[S14]S15", "S04S05|S06S07|[S08]S09",
        "S24S25|S26S27|S28[S29]", "S24S25|S26S27|S28[S29]", "S24S25|S26[S27]|S28S29",
        "[S00]S01|S02S03|S04S05", "[S00]S01|S02S03|S04S05",
    };
    EXPECT_EQ(seen, want);
}

TEST_F(PickList, PageDownKeepsThePlaceOrMovesUpWhenItIsEmpty) {
    // Eight strings, two columns, six a page. From index 4 the next page holds 6 and 7 only:
    // place 4 on it is index 10 (empty), one row up is 8 (still empty), so the bar goes to
    // the last string.
    auto items = names(8);
    con->pushkeys({KC_DOWN, KC_DOWN, KC_PGDN, KC_ENTER});
    EXPECT_EQ(run(2, 10, 6, 23, ptrs(items)), 7);
    // Twelve strings: from index 5 the next page's place is 11.
    items = names(12);
    con->pushkeys({KC_DOWN, KC_DOWN, KC_RIGHT, KC_PGDN, KC_ENTER});
    EXPECT_EQ(run(2, 10, 6, 23, ptrs(items)), 11);
    // Ten strings: from index 5, place 11 is empty and one row up is 9.
    items = names(10);
    con->pushkeys({KC_DOWN, KC_DOWN, KC_RIGHT, KC_PGDN, KC_ENTER});
    EXPECT_EQ(run(2, 10, 6, 23, ptrs(items)), 9);
}

TEST_F(PickList, LetterJumpTurnsThePageAndFillsItNearTheEnd) {
    std::vector<std::string> items = names(20);
    items.push_back("Zulu");
    std::vector<std::string> rows;
    con->pushkey('z');
    snap(&rows, 3, 14, 10);
    snap(&rows, 5, 14, 10);
    con->pushkey(KC_ENTER);
    EXPECT_EQ(run(2, 10, 6, 27, ptrs(items)), 20);
    // Width 4, interior 16: two columns, gap (16-8)/3 = 2, lead ((16-8)%3)/2 = 1.
    // The page ends with the last string's row: 16..21 -> rows 16/17, 18/19, Zulu.
    EXPECT_EQ(rows, (std::vector<std::string>{"S16   S17 ", "Zulu      "}));
}

TEST_F(PickList, EscapeFollowsTwesc) {
    auto items = names(3);
    twesc = 0;
    con->pushkeys({KC_ESC, KC_DOWN, KC_ENTER});
    EXPECT_EQ(run(2, 10, 8, 20, ptrs(items)), 1);
    twesc = 1;
    con->pushkeys({KC_ESC});
    EXPECT_EQ(run(2, 10, 8, 20, ptrs(items)), -1);
    EXPECT_EQ(twerror, 1);
    EXPECT_EQ(twactivewin, nullptr);
}

TEST_F(PickList, MonochromeBarIsTheReverseOfTheWindowAttribute) {
    ASSERT_EQ(twvideomethod(VMETHOD_MONO_ON), 0);
    std::vector<int> attrs;
    snapattr(&attrs, 3, 14); // one column, three cells in
    snapattr(&attrs, 4, 14);
    con->pushkey(KC_ENTER);
    EXPECT_EQ(run(2, 10, 6, 20, {"abc", "def"}), 0);
    twvideomethod(VMETHOD_MONO_OFF);
    // windowAttr 0x17 maps to 0x07; the bar is its reverse 0x71, mapped to 0x70, whatever
    // bar attribute the caller gave.
    EXPECT_EQ(attrs, (std::vector<int>{0x70, 0x07}));
}

TEST_F(PickList, RefusalsDrawNothing) {
    std::string before = con->row(3);
    // A string wider than the interior.
    EXPECT_EQ(run(2, 10, 6, 15, {"abc", "too long"}), -1);
    EXPECT_EQ(twerror, 8);
    // A frame with no row inside it, and an empty list.
    EXPECT_EQ(run(2, 10, 3, 30, {"abc"}), -1);
    EXPECT_EQ(twerror, 5);
    EXPECT_EQ(run(2, 10, 6, 30, {}), -1);
    EXPECT_EQ(twerror, 3);
    // The window cannot be opened.
    EXPECT_EQ(run(2, 70, 6, 85, {"abc"}), -1);
    EXPECT_EQ(twerror, 5);
    EXPECT_EQ(con->row(3), before);
    EXPECT_EQ(twactivewin, nullptr);
}

// Mouse steps run from the idle hook, one per turn of the list's mouse loop.
std::vector<std::function<void(platform::HeadlessConsole&)>> steps;
platform::HeadlessConsole* stepcon = nullptr;
void nextstep() {
    if (steps.empty()) return;
    auto step = steps.front();
    steps.erase(steps.begin());
    step(*stepcon);
}

TEST_F(PickList, MouseClicksChooseAndTheArrowsScroll) {
    withmouse(2);
    stepcon = &*con;
    twidlehook = nextstep;
    auto items = names(12);
    std::vector<std::string> rows;
    int arrows[2] = {0, 0};
    // windowAttr rows 2..6, right frame at column 23; arrows at rows 3 and 5.
    steps = {
        [&](platform::HeadlessConsole& c) {
            arrows[0] = c.ch(3, 23);
            arrows[1] = c.ch(5, 23);
            c.mouse().row = 5;
            c.mouse().col = 23;
            c.mouse().buttons = 1; // held on the down arrow: scrolls a row a turn
        },
        [&](platform::HeadlessConsole& c) { c.mouse().buttons = 0; },
        [&](platform::HeadlessConsole& c) {
            rows.push_back(c.text(3, 13, 8));
            // barAttr not drawn while scrolling.
            rows.push_back(c.attr(3, 13) == barAttr || c.attr(5, 13) == barAttr ? "bar" : "nobar");
            // A click between the columns chooses nothing; one on S07 (row 5, col 18) does.
            ++c.mouse().releases[0];
            c.mouse().releaseRow[0] = 5;
            c.mouse().releaseCol[0] = 16;
        },
        [&](platform::HeadlessConsole& c) {
            ++c.mouse().releases[0];
            c.mouse().releaseRow[0] = 5;
            c.mouse().releaseCol[0] = 19;
        },
    };
    EXPECT_EQ(run(2, 10, 6, 23, ptrs(items)), 7);
    EXPECT_EQ(arrows[0], 24);
    EXPECT_EQ(arrows[1], 25);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, 3), "S02"); // one row for the one turn it was held
    EXPECT_EQ(rows[1], "nobar");

    // A right click is Esc.
    steps = {[](platform::HeadlessConsole& c) { ++c.mouse().releases[1]; }};
    EXPECT_EQ(run(2, 10, 6, 23, ptrs(items)), -1);
    EXPECT_EQ(twerror, 1);
    twidlehook = nullptr;
}

TEST_F(PickList, AListWaitingForTheMouseIsOnTheScreen) {
    withmouse(2);
    stepcon = &*con;
    twidlehook = nextstep;
    // No key is read while the mouse is watched, so the list must be sent to the terminal
    // before the watching starts.
    const int before = con->flushes();
    int whilewaiting = before;
    steps = {[&](platform::HeadlessConsole& c) {
        whilewaiting = c.flushes();
        ++c.mouse().releases[1];
    }};
    EXPECT_EQ(run(2, 10, 6, 23, ptrs(names(12))), -1);
    EXPECT_GT(whilewaiting, before);
    twidlehook = nullptr;
}

} // namespace
