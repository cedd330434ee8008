// Windows on the headless console: the stack, frames and titles, text output and lines.
#include "platform/headless_console.h"
#include "toolkit/helpcontext.h"
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Cell;

// Fixture for the window calls on a headless console of 25 rows by 80 columns.
class Windows : public ::testing::Test {
  protected:
    platform::HeadlessScope con;

    void TearDown() override {
        // Shows every hidden window, then closes all so no window survives into the next test.
        while (twunhide(0) == 0) {
        }
        if (twactivewin) twcloseall();
        // twerror and twesc are globals changed by some tests; they are put back here.
        twerror = 0;
        twesc = 1;
    }

    // Reads cell by cell through the console, row by row.
    std::vector<Cell> screen() {
        std::vector<Cell> s;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                s.push_back(con->cell(r, c));
        return s;
    }

    // A screen of varied characters and attributes (some blinking) so that every restore
    // shows.
    void pattern() {
        // Attribute (r * 7 + c * 3) % 256 takes every value, the 0x80 bit among them, and the
        // letters cycle A to Z.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                con->cells()[r * 80 + c] =
                    static_cast<Cell>((((r * 7 + c * 3) % 256) << 8) | ('A' + (r + c) % 26));
    }
};

// Packs the window attribute into bits 16 and up and the border attribute into the low bits, as
// twopen expects.
long attrs(int border, int window) {
    return (static_cast<long>(window) << 16) | border;
}

TEST_F(Windows, OpenChecksBoxTypeAndSize) {
    struct Case {
        int top, left, bottom, right, box, handle, error;
    } cases[] = {
        {2, 2, 8, 20, 6, 0, 9},  // box type out of range
        {2, 2, 8, 20, -1, 0, 9}, // negative box type
        {5, 2, 5, 20, 1, 0, 5},  // framed window needs two rows
        {5, 2, 4, 20, 5, 0, 5},  // bottom above top
        {2, 70, 8, 85, 0, 0, 5}, // off the right edge of the screen
    };
    // A failed open returns handle 0, sets twerror and leaves no active window.
    for (const Case& c : cases) {
        EXPECT_EQ(twopen(c.top, c.left, c.bottom, c.right, c.box, attrs(0x1F, 0x17)), 0);
        EXPECT_EQ(twerror, c.error) << c.top << "," << c.box;
        EXPECT_EQ(twactivewin, nullptr);
    }
    // One row without a frame is a window; a frame around nothing is one too.
    int h = twopen(5, 10, 5, 19, 5, attrs(0x1F, 0x2E));
    EXPECT_NE(h, 0);
    EXPECT_EQ(con->text(5, 10, 10), std::string(10, ' '));
    EXPECT_EQ(con->attr(5, 10), 0x2E);
    EXPECT_EQ(con->attr(5, 19), 0x2E);
    EXPECT_EQ(con->attr(5, 20), 0x07);
    // A framed window two rows tall has no interior, so writing to it gives 5.
    EXPECT_NE(twopen(10, 10, 11, 19, 0, attrs(0x1F, 0x2E)), 0);
    EXPECT_EQ(twputs("x"), 5);
}

TEST_F(Windows, HandlesAreNeverReused) {
    int first = twopen(1, 1, 5, 10, 0, attrs(0x07, 0x07));
    ASSERT_NE(first, 0);
    EXPECT_EQ(twhandle(), first);
    // After closing the only window nothing is active: twhandle returns 0 and sets twerror to 4.
    twclose();
    EXPECT_EQ(twhandle(), 0);
    EXPECT_EQ(twerror, 4);
    int second = twopen(1, 1, 5, 10, 0, attrs(0x07, 0x07));
    // Handles keep counting after a close and after a hide.
    EXPECT_EQ(second, first + 1);
    twhide();
    int third = twopen(1, 1, 5, 10, 0, attrs(0x07, 0x07));
    EXPECT_EQ(third, second + 1);
}

TEST_F(Windows, OpenDrawsFrameAndInteriorAndCloseRestores) {
    pattern();
    auto before = screen();
    ASSERT_NE(twopen(3, 10, 7, 30, 1, attrs(0x1E, 0x30)), 0);
    // Box 1 draws with double-line characters; the window corners and edges are checked.
    EXPECT_EQ(con->ch(3, 10), 0xC9);
    EXPECT_EQ(con->ch(3, 11), 0xCD);
    EXPECT_EQ(con->ch(3, 30), 0xBB);
    EXPECT_EQ(con->ch(5, 10), 0xBA);
    EXPECT_EQ(con->ch(7, 10), 0xC8);
    EXPECT_EQ(con->ch(7, 30), 0xBC);
    EXPECT_EQ(con->attr(3, 10), 0x1E);
    EXPECT_EQ(con->text(4, 11, 19), std::string(19, ' '));
    EXPECT_EQ(con->attr(4, 11), 0x30);
    int r, c;
    // The hardware cursor is put on the first interior cell, (4, 11).
    con->getcursor(&r, &c);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(c, 11);
    EXPECT_EQ(twclose(), 0);
    EXPECT_EQ(screen(), before);
    // Closing with no window open returns 4, and so does closing all.
    EXPECT_EQ(twclose(), 4);
    EXPECT_EQ(twcloseall(), 4);
}

TEST_F(Windows, MonochromeMapsWhatIsDrawnAndRestoresWhatWasThere) {
    pattern();
    auto before = screen();
    // Video method 3 maps each attribute as it is drawn; the border 0x1E and interior 0x4E both
    // come out 0x0F.
    ASSERT_EQ(twvideomethod(3), 0);
    ASSERT_NE(twopen(3, 10, 7, 30, 0, attrs(0x1E, 0x4E)), 0);
    EXPECT_EQ(con->attr(3, 10), 0x0F);
    EXPECT_EQ(con->attr(4, 11), 0x0F);
    twtextattr(0x2F);
    twputs("a\033A\x1e"
           "b");
    // 'a' in 0x2F comes out 0x70; 'b', after ESC A with 0x1E, comes out 0x0F.
    EXPECT_EQ(con->attr(4, 11), 0x70);
    EXPECT_EQ(con->attr(4, 12), 0x0F);
    twclose();
    // The restored screen is compared after switching back to method 4.
    twvideomethod(4);
    EXPECT_EQ(screen(), before);
}

TEST_F(Windows, HideAndShowBringTheShadowBack) {
    pattern();
    auto before = screen();
    int h = twopen(2, 5, 6, 20, 0, attrs(0x1F, 0x17));
    twputs("hello");
    ASSERT_EQ(twshadow(0x08), 0);
    // Right part keeps the characters beneath, bottom part starts two columns in.
    EXPECT_EQ(con->ch(3, 21), before[3 * 80 + 21] & 0xFF);
    EXPECT_EQ(con->attr(3, 21), 0x08 | ((before[3 * 80 + 21] >> 8) & 0x80));
    // The right shadow starts one row below the top, so (2, 21) is unchanged.
    EXPECT_EQ(con->attr(2, 21), before[2 * 80 + 21] >> 8);
    EXPECT_EQ(con->attr(7, 6), before[7 * 80 + 6] >> 8);
    EXPECT_EQ(con->attr(7, 7) & 0x7F, 0x08);
    EXPECT_EQ(con->attr(7, 22) & 0x7F, 0x08);
    auto shown = screen();

    ASSERT_EQ(twhide(), 0);
    // Hiding restores what was beneath, shadow cells included, and leaves no active window.
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(twactivewin, nullptr);
    EXPECT_EQ(twunhide(0), 0);
    EXPECT_EQ(screen(), shown);
    EXPECT_EQ(twhandle(), h);
    // Every attribute is a shadow colour, 0xFF included.
    twunshadow();
    twshadow(0xFF);
    twhide();
    twunhide(h);
    // With 0xFF the 0x80 bit is set anyway, so the shadowed cell reads exactly 0xFF.
    EXPECT_EQ(con->attr(3, 21), 0xFF);
    ASSERT_EQ(twclose(), 0);
    EXPECT_EQ(screen(), before);
}

TEST_F(Windows, UnhideFindsWindowsByHandle) {
    // 11 is returned when nothing is hidden.
    EXPECT_EQ(twunhide(0), 11);
    int a = twopen(1, 1, 4, 10, 0, attrs(0x07, 0x07));
    twhide();
    int b = twopen(5, 1, 8, 10, 0, attrs(0x07, 0x07));
    twhide();
    int c = twopen(9, 1, 12, 10, 0, attrs(0x07, 0x07));
    // An open window cannot be unhidden (12); an unknown handle gives 3.
    EXPECT_EQ(twunhide(c), 12);
    EXPECT_EQ(twunhide(c + 1000), 3);
    EXPECT_EQ(twunhide(0), 0);
    // Handle 0 takes the most recently hidden window, b.
    EXPECT_EQ(twhandle(), b); // the most recently hidden one
    EXPECT_EQ(twunhide(a), 0);
    EXPECT_EQ(twhandle(), a);
    EXPECT_EQ(twunhide(0), 11);
}

TEST_F(Windows, ActiveWindowBringsBackItsHelpCategory) {
    int a = twopen(1, 1, 5, 20, 0, attrs(0x07, 0x07));
    // helpcat is the window's own help category, copied into twhelpcurrent whenever the window
    // becomes active again.
    twactivewin->helpcat = 5;
    int b = twopen(3, 3, 8, 30, 0, attrs(0x07, 0x07));
    twhelpcurrent = 7;
    twhide();
    // Hiding b makes a active, which brings back its category 5 over the 7 set by hand.
    EXPECT_EQ(twhelpcurrent, 5);
    twhelpcurrent = 0;
    twunhide(b);
    EXPECT_EQ(twhelpcurrent, 0); // b has none of its own
    twactivate(a);
    EXPECT_EQ(twhelpcurrent, 5);
    twhelpcurrent = 1;
    // Closing b makes a active again, restoring 5 over the 1 set by hand.
    twactivate(b);
    twclose();
    EXPECT_EQ(twhelpcurrent, 5);
}

TEST_F(Windows, TitlesArePlacedAndCut) {
    // Outer width 22: 20 cells between the corners, starting at column 11.
    struct Case {
        const char* title;
        int pos;
        int start;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQR", 2, 11 + 10 - 9}, // 18 = space - 2: centred
        {"ABCDEFGHIJKLMNOPQRS", 2, 11},         // one longer: first cell
        {"Menu", 2, 11 + 10 - 2},
        {"ABCDEFGHIJKLMNOPQ", 1, 12}, // 17 = space - 3: one frame cell before it
        {"ABCDEFGHIJKLMNOPQR", 1, 11},
        {"Menu", 0, 11 + 16 - 1},              // right: gap reduced by one
        {"ABCDEFGHIJKLMNOPQRS", 0, 11 + 1},    // gap of 1 is kept
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 11}, // too long: cut to the space
    };
    // Each case opens a fresh window, so earlier titles do not show; the title is compared cut to
    // the 20 interior columns.
    for (const Case& c : cases) {
        ASSERT_NE(twopen(2, 10, 6, 31, 0, attrs(0x1F, 0x17)), 0);
        EXPECT_EQ(twtitle(c.title, c.pos, 0x4E), 0);
        std::string t(c.title);
        if (t.size() > 20) t.resize(20);
        EXPECT_EQ(con->text(2, c.start, static_cast<int>(t.size())), t) << c.title << " " << c.pos;
        EXPECT_EQ(con->attr(2, c.start), 0x4E);
        // Box 0 uses single-line corners, and titles never cover them.
        EXPECT_EQ(con->ch(2, 10), 0xDA);
        EXPECT_EQ(con->ch(2, 31), 0xBF);
        if (c.start > 11) {
            // A title not in the first cell leaves the frame line before it untouched.
            EXPECT_EQ(con->ch(2, c.start - 1), 0xC4);
        }
        twclose();
    }
}

TEST_F(Windows, RetitlingAndRecolourRedrawTheWholeFrame) {
    ASSERT_NE(twopen(2, 10, 6, 31, 0, attrs(0x1F, 0x17)), 0);
    twputs("keep");
    // A first title goes over the frame as it is, border texts included.
    EXPECT_EQ(twbordertext("F1", 1, 2, 0x1F), 0);
    EXPECT_EQ(twtitle("One", 1, 0x1F), 0);
    EXPECT_EQ(con->text(6, 12, 2), "F1");
    EXPECT_EQ(con->text(2, 12, 3), "One");
    // Right side, position 2: the character lands at (4, 31).
    EXPECT_EQ(twborderchar(3, 2, 0x1F, '*'), 0);
    // A second title redraws the whole frame, so the border text at (6, 12) and the '*' at (4, 31)
    // are gone.
    EXPECT_EQ(twtitle("Two", 1, 0x1F), 0);
    EXPECT_EQ(con->text(2, 12, 3), "Two");
    EXPECT_EQ(con->ch(6, 12), 0xC4);
    EXPECT_EQ(con->ch(4, 31), 0xB3);
    // A null title removes it, leaving a plain line across the top.
    EXPECT_EQ(twtitle(nullptr, 0, 0), 0);
    EXPECT_EQ(con->text(2, 11, 20), std::string(20, '\xC4'));

    twtitle("Three", 2, 0x1E);
    twbordertext("X", 0, 1, 0x1F);
    // Recolouring redraws the frame too: the border text at (2, 11) is gone, while the title keeps
    // its own 0x1E, centred at 11 + 10 - 5 / 2 = 19.
    EXPECT_EQ(twrecolor(0x2A, 0x3B), 0);
    EXPECT_EQ(con->ch(2, 11), 0xC4);
    EXPECT_EQ(con->attr(2, 10), 0x2A);
    EXPECT_EQ(con->text(2, 19, 5), "Three");
    EXPECT_EQ(con->attr(2, 19), 0x1E);
    EXPECT_EQ(con->text(3, 11, 4), "keep");
    EXPECT_EQ(con->attr(3, 11), 0x3B);
    EXPECT_EQ(con->attr(5, 30), 0x3B);
    // Text written after a recolour keeps the text attribute; only the interior background
    // changed.
    twputs("!");
    EXPECT_EQ(con->attr(3, 15), 0x17); // the text attribute stays
}

TEST_F(Windows, BorderTextAndCharsAreChecked) {
    ASSERT_NE(twopen(2, 10, 6, 20, 0, attrs(0x1F, 0x17)), 0);
    // Outer width 11, columns 10 to 20: eleven characters from position 0 end on the right corner.
    EXPECT_EQ(twbordertext("0123456789A", 0, 0, 0x1F), 0); // exactly to the right corner
    EXPECT_EQ(con->text(2, 10, 11), "0123456789A");
    // Twelve characters from position 1 would run past the corner, giving 8.
    EXPECT_EQ(twbordertext("0123456789AB", 1, 0, 0x1F), 8);
    EXPECT_EQ(twborderchar(0, 11, 0x1F, '*'), 5);
    EXPECT_EQ(twborderchar(2, 5, 0x1F, '*'), 5);
    EXPECT_EQ(twborderchar(1, -1, 0x1F, '*'), 5);
    // Side 2, position 4 is (6, 10); position 5 on that side and position -1 are outside (5).
    EXPECT_EQ(twborderchar(2, 4, 0x1F, '*'), 0);
    EXPECT_EQ(con->ch(6, 10), '*');
    ASSERT_NE(twopen(8, 10, 12, 20, 5, attrs(0x1F, 0x17)), 0);
    // A frameless window has no border to write on (10).
    EXPECT_EQ(twbordertext("x", 0, 0, 0x1F), 10);
    EXPECT_EQ(twborderchar(0, 0, 0x1F, '*'), 10);
}

// Interior of 5 rows x 10 columns at screen rows 3..7, columns 11..20.
class WindowText : public Windows {
  protected:
    // Runs before each WindowText test and adds this window to the base fixture's empty console.
    void SetUp() override { ASSERT_NE(twopen(2, 10, 8, 21, 0, attrs(0x1F, 0x17)), 0); }
    std::pair<int, int> where() {
        int r = -1, c = -1;
        // Position relative to the interior; -1 stays if nothing is written.
        twwhere(&r, &c);
        return {r, c};
    }
};

TEST_F(WindowText, WrapsAndScrolls) {
    // Twelve characters in ten columns: the last two wrap onto interior row 1.
    twputs("0123456789AB");
    EXPECT_EQ(con->text(3, 11, 10), "0123456789");
    EXPECT_EQ(con->text(4, 11, 2), "AB");
    EXPECT_EQ(where(), std::make_pair(1, 2));
    twgoto(4, 0);
    twputs("vwxyz");
    // A newline on the last row scrolls the interior up one row and leaves the frame alone.
    twputs("\nlast");
    EXPECT_EQ(where(), std::make_pair(4, 4));
    EXPECT_EQ(con->text(6, 11, 5), "vwxyz"); // moved up one row
    EXPECT_EQ(con->text(7, 11, 10), "last      ");
    EXPECT_EQ(con->text(3, 11, 2), "AB");
    EXPECT_EQ(con->ch(8, 11), 0xC4); // the frame is untouched
    int r, c;
    con->getcursor(&r, &c);
    // The hardware cursor follows in screen coordinates: interior (4, 4) is (7, 15).
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(7, 15));
    // Filling the last cell of the last row scrolls at once.
    twgoto(4, 0);
    // The tenth character fills the last cell of the last row; the scroll happens right away and
    // the cursor sits at (4, 0).
    twputs("0123456789");
    EXPECT_EQ(where(), std::make_pair(4, 0));
    EXPECT_EQ(con->text(6, 11, 10), "0123456789");
    EXPECT_EQ(con->text(7, 11, 10), std::string(10, ' '));
}

TEST_F(WindowText, BackspaceTabAndReturn) {
    struct Case {
        int row, col;
        const char* text;
        int wantrow, wantcol;
    } cases[] = {
        {0, 0, "\b", 0, 0}, {2, 0, "\b", 1, 9}, {1, 5, "\b", 1, 4},
        {0, 8, "\t", 1, 0}, {0, 3, "\t", 0, 8}, {0, 0, "\t", 0, 8},
        {2, 7, "\r", 2, 0}, {2, 7, "\n", 3, 0}, {1, 4, "\a", 1, 4},
    };
    // Tabs go to the next multiple of 8; from column 8 the next stop, 16, is past ten columns, so
    // the cursor wraps. Backspace at column 0 goes to the end of the row above, and BEL moves
    // nothing but rings the bell once.
    for (const Case& c : cases) {
        twgoto(c.row, c.col);
        twputs(c.text);
        EXPECT_EQ(where(), std::make_pair(c.wantrow, c.wantcol)) << c.row << "," << c.col;
    }
    EXPECT_EQ(con->bells(), 1);
    twgoto(1, 1);
    // Backspace only moves the cursor back; it erases nothing.
    twputs("ab\bX"); // backspace erases nothing, the next character overwrites
    EXPECT_EQ(con->text(4, 12, 2), "aX");
}

TEST_F(WindowText, EscapeSequences) {
    twtextattr(0x17);
    twputs("\033I"
           "a"
           "\033I"
           "b");
    EXPECT_EQ(con->attr(3, 11), 0x1F);
    EXPECT_EQ(con->attr(3, 12), 0x17);
    // ESC D repeats the next character the count that follows, here five times.
    twputs("\033D*\005|");
    EXPECT_EQ(con->text(3, 13, 6), "*****|");
    twgoto(1, 0);
    twputs("\033A\x4e"
           "c"
           "\033+d"
           "\033-\033-e"
           "\033B\x20"
           "f"
           "\033F\x01"
           "g"
           "\033L"
           "h"
           "\033X"
           "i");
    EXPECT_EQ(con->text(4, 11, 7), "cdefghi");
    // Each sequence starts from the attribute before it: + makes 0x4F, two - make 0x4D, B 0x20
    // replaces the background (0x2D), F 0x01 replaces the low three bits keeping 0x08 (0x29), L
    // sets 0x80 (0xA9) and X swaps the nibbles (0x9A).
    const int want[] = {0x4E, 0x4F, 0x4D, 0x2D, 0x29, 0xA9, 0x9A};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(con->attr(4, 11 + i), want[i]) << i;
    twclear(0x17);
    twtextattr(0x17);
    twputs("\033\033"
           "\033Q"
           "\033C\005x"
           "\033R\003y"
           "\033Ez");
    // ESC ESC prints ESC itself; ESC Q prints Q.
    EXPECT_EQ(con->ch(3, 11), 0x1B);
    EXPECT_EQ(con->ch(3, 12), 'Q');
    // ESC C moves to interior column 5 and ESC R to row 3, where 'y' goes in column 6, after 'x'.
    EXPECT_EQ(con->ch(3, 16), 'x');
    EXPECT_EQ(con->ch(6, 17), 'y');
    EXPECT_EQ(con->ch(6, 18), ' '); // ESC E z does nothing, the z is used up
    // The yes/no question: message, highlighted default, cursor back on it.
    twclear(0x17);
    // Prints the question, shows the default Y in 0x70 and backs up one cell, so the cursor rests
    // on the Y at (0, 7).
    EXPECT_EQ(twprintf(" %s \033A%c%c\b", "Sure?", 0x70, 'Y'), 0);
    EXPECT_EQ(con->text(3, 11, 8), " Sure? Y");
    EXPECT_EQ(con->attr(3, 18), 0x70);
    EXPECT_EQ(where(), std::make_pair(0, 7));
}

TEST_F(WindowText, CutOffEscapeSequencesStopAtTheEnd) {
    for (const char* s : {"a\033", "a\033A", "a\033D*", "a\033E", "a\033C"}) {
        twclear(0x17);
        // A sequence cut short by the end of the string ends the output without error, leaving the
        // cursor after 'a'.
        EXPECT_EQ(twputs(s), 0);
        EXPECT_EQ(con->text(3, 11, 3), "a  ") << s + 1;
        EXPECT_EQ(where(), std::make_pair(0, 1));
    }
    // Column and row positions off the interior are not followed.
    twputs("\033C\x0a"
           "b"
           "\033R\x05"
           "c");
    // ESC C 10 and ESC R 5 point past the interior's ten columns and five rows, so b and c print
    // where the cursor already is.
    EXPECT_EQ(con->text(3, 11, 4), "abc ");
}

TEST_F(Windows, ErrorMessages) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {{0, "No error"},
                 {1, "Escape key was pressed"},
                 {8, "String is too long"},
                 {13, "No selectable menu items"},
                 {25, "Invalid tag identifier"},
                 {26, "Path invalid or not found"}};
    for (const Case& c : cases) {
        twerror = c.code;
        EXPECT_STREQ(twerrmsg(), c.text);
    }
    // A code with no known message still gives a string.
    twerror = 27;
    EXPECT_NE(twerrmsg(), nullptr);
    // The failed close sets twerror, so the message follows it.
    EXPECT_EQ(twclose(), 4);
    EXPECT_STREQ(twerrmsg(), "No active window");
}

TEST_F(WindowText, EscapeClears) {
    twputs("0123456789abcdefghijklmnopqrst");
    twgoto(1, 4);
    // ESC E L clears from the cursor to the end of the row only.
    twputs("\033EL");
    EXPECT_EQ(con->text(4, 11, 10), "abcd      ");
    EXPECT_EQ(con->text(5, 11, 10), "klmnopqrst");
    twgoto(0, 8);
    // ESC E S clears from the cursor to the end of the window and leaves the cursor where it was.
    twputs("\033ES");
    EXPECT_EQ(con->text(3, 11, 10), "01234567  ");
    EXPECT_EQ(con->text(5, 11, 10), std::string(10, ' '));
    EXPECT_EQ(where(), std::make_pair(0, 8));
    // ESC E W clears the whole interior and homes the cursor.
    twputs("\033EW");
    EXPECT_EQ(con->text(3, 11, 10), std::string(10, ' '));
    EXPECT_EQ(where(), std::make_pair(0, 0));
}

TEST_F(WindowText, PositionedStrings) {
    // Only four cells remain from column 6: the text is cut at the frame, still drawn in part, and
    // 8 is returned; twprintat does not move the cursor.
    EXPECT_EQ(twprintat(1, 6, 0x4F, "ABCDEFGH"), 8);
    EXPECT_EQ(con->text(4, 17, 5), "ABCD\xB3");
    EXPECT_EQ(con->attr(4, 17), 0x4F);
    EXPECT_EQ(where(), std::make_pair(0, 0));
    // Row 5 and column 10 are past the interior (5).
    EXPECT_EQ(twprintat(5, 0, 0x4F, "x"), 5);
    EXPECT_EQ(twprintat(0, 10, 0x4F, "x"), 5);
    EXPECT_EQ(twprintat(0, 6, 0x4F, "1234"), 0);
    // Three characters in ten columns leave four cells before them and three after.
    EXPECT_EQ(twcenter(2, 0x1E, "abc"), 0);
    EXPECT_EQ(con->text(5, 11, 10), "    abc   ");
    // Eleven characters do not fit ten columns: 8, and nothing is drawn.
    EXPECT_EQ(twcenter(3, 0x1E, "0123456789X"), 8);
    EXPECT_EQ(con->text(6, 11, 10), std::string(10, ' '));
    EXPECT_EQ(twcenter(5, 0x1E, "a"), 5);
    // Interior (4, 9) is screen (7, 20); the cell holds the attribute in its high byte.
    EXPECT_EQ(twputcat(4, 9, 0x2F, '#'), 0);
    EXPECT_EQ(con->cell(7, 20), 0x2F00 | '#');
    EXPECT_EQ(twputcat(-1, 0, 0x2F, '#'), 5);
    // printf text over 255 characters is refused whole.
    std::string big(256, 'z');
    // Text over 255 characters is refused whole with 8, so nothing reaches the screen; 255
    // characters are accepted.
    EXPECT_EQ(twprintf("%s", big.c_str()), 8);
    EXPECT_EQ(con->ch(3, 11), ' ');
    EXPECT_EQ(twprintf("%s", big.substr(1).c_str()), 0);
}

TEST_F(Windows, WideWindowTabsAndPartialPrintat) {
    ASSERT_NE(twopen(0, 1, 10, 78, 0, attrs(0x1F, 0x17)), 0); // 76 interior columns
    // Column 70 of 76 leaves six cells, so only "Hello," is drawn, the frame follows it and 8 is
    // returned.
    EXPECT_EQ(twprintat(0, 70, 0x17, "Hello, World"), 8);
    EXPECT_EQ(con->text(1, 72, 7), "Hello,\xB3");
    int r, c;
    twgoto(0, 8);
    // In a wide window the tab goes to the next stop, column 16.
    twputs("\t");
    twwhere(&r, &c);
    EXPECT_EQ(c, 16);
}

TEST_F(WindowText, FillBoxAndScroll) {
    twputs("0123456789abcdefghij");
    // The last two arguments are the inclusive end row and column: rows 0 to 1, columns 0 to 1 get
    // '#'.
    EXPECT_EQ(twfill(0, 0, 1, 1, '#', 0x2F), 0);
    EXPECT_EQ(con->text(4, 11, 3), "##c");
    // An end before the start, or past the interior, gives 5.
    EXPECT_EQ(twfill(2, 2, 1, 3, '#', 0x2F), 5);
    EXPECT_EQ(twfill(0, 0, 5, 3, '#', 0x2F), 5);
    // Direction 0 moves the lines down one row; the new top row is blank in the interior attribute
    // 0x17.
    EXPECT_EQ(twscroll(1, 0), 0);
    EXPECT_EQ(con->text(3, 11, 3), "   ");
    EXPECT_EQ(con->attr(3, 11), 0x17);
    EXPECT_EQ(con->text(4, 11, 3), "##2");
    // Direction 1 moves two rows up, bringing old row 1 back to row 0.
    EXPECT_EQ(twscroll(2, 1), 0);
    EXPECT_EQ(con->text(3, 11, 3), "##c");
    // Scrolling more rows than the interior's five clears it all.
    EXPECT_EQ(twscroll(9, 1), 0);
    for (int r = 3; r <= 7; ++r)
        EXPECT_EQ(con->text(r, 11, 10), std::string(10, ' '));
    // A double box inside the interior; rows past the interior give 5, box type 7 gives 9.
    EXPECT_EQ(twbox(0, 0, 2, 9, 1, 0x1E), 0);
    EXPECT_EQ(con->ch(3, 11), 0xC9);
    EXPECT_EQ(con->ch(5, 20), 0xBC);
    EXPECT_EQ(twbox(0, 0, 5, 9, 1, 0x1E), 5);
    EXPECT_EQ(twbox(0, 0, 2, 9, 7, 0x1E), 9);
}

TEST_F(WindowText, LinesJoinTheFrame) {
    // A single-line window: a full-height vertical and a full-width horizontal line.
    EXPECT_EQ(twvline(0, 4, 5, 0, 0x1F), 0);
    // Where a full-height line reaches the frame, the frame cell becomes a tee, at the top and at
    // the bottom.
    EXPECT_EQ(con->ch(2, 15), 0xC2); // top tee in the frame
    EXPECT_EQ(con->ch(8, 15), 0xC1); // bottom tee
    EXPECT_EQ(con->ch(3, 15), 0xB3);
    EXPECT_EQ(twhline(2, 0, 10, 0, 0x1F), 0);
    EXPECT_EQ(con->ch(5, 10), 0xC3); // left tee
    EXPECT_EQ(con->ch(5, 21), 0xB4); // right tee
    // Where the lines meet, the cell becomes a cross.
    EXPECT_EQ(con->ch(5, 15), 0xC5); // crosses the vertical line
    EXPECT_EQ(con->ch(5, 11), 0xC4);
    EXPECT_EQ(con->ch(5, 14), 0xC4);
    // A short horizontal line ending under the vertical one, then one starting at it.
    EXPECT_EQ(twhline(0, 1, 3, 0, 0x1F), 0);
    // This line ends at column 14, short of the vertical line at 15, so all three cells are plain.
    EXPECT_EQ(con->text(3, 12, 3), "\xC4\xC4\xC4");
    EXPECT_EQ(twhline(4, 1, 4, 0, 0x1F), 0); // last cell meets the vertical line above
    EXPECT_EQ(con->ch(7, 15), 0xB4);         // ends on the vertical line above the frame's tee
    // A double line does not join a single frame, and a line off the interior stops.
    EXPECT_EQ(twvline(3, 7, 4, 1, 0x1F), 5);
    // A double line drawn over the single frame: the cells inside are drawn, row 8 keeps its frame
    // character, and running past the interior gives 5.
    EXPECT_EQ(con->ch(6, 18), 0xBA);
    EXPECT_EQ(con->ch(7, 18), 0xBA);
    EXPECT_EQ(con->ch(8, 18), 0xC4);
    // Line type 6 is refused with 9.
    EXPECT_EQ(twhline(0, 0, 1, 6, 0x1F), 9);
}

TEST_F(WindowText, AskCharReadsOneOfASet) {
    // Key codes hold the scan code in the high byte and the character in the low one; 'a' is not
    // in the set and is skipped.
    con->pushkeys({0x1E61 /* a */, 0x3062 /* b */, KC_ESC});
    EXPECT_EQ(twaskchar("bn", 0), 'B');
    EXPECT_EQ(twerror, 0);
    EXPECT_EQ(con->ch(3, 11), 'B');
    // Esc returns 0 and sets twerror to 1.
    EXPECT_EQ(twaskchar("bn", 0), 0); // Esc
    EXPECT_EQ(twerror, 1);
    // With twesc 0 the Esc key is ignored, and Enter takes the default 'n', returned as 'N'.
    twesc = 0;
    con->pushkeys({KC_ESC, KC_ENTER});
    EXPECT_EQ(twaskchar("yn", 'n'), 'N');
}

} // namespace
