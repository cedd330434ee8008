/*
 * Checks the toolkit's screen layer against a headless console: adapter detection, output methods,
 * monochrome attribute mapping, clipped writes, fills, boxes, cursor shapes, and saving and
 * restoring the screen or a rectangle. gtest builds a new fixture for each test, so each test gets
 * its own HeadlessScope console. SetUp then runs twvideoinit on it, and TearDown resets the global
 * twvideo state so one test's method switches do not reach the next. Results are read back through
 * the console's accessors, not through the toolkit.
 */
#include "toolkit/screen.h"

#include "platform/headless_console.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

class Screen : public ::testing::Test {
  protected:
    // The member console already exists here, so detection sees its colour setting. Tests that
    // change the adapter or row count call twvideoinit again to reset them.
    void SetUp() override { twvideoinit(); }
    // Undoes the two switches that tests leave behind, mono mapping and BIOS output. twvideo is
    // global.
    void TearDown() override {
        twvideomethod(VMETHOD_MONO_OFF);
        twvideomethod(VMETHOD_DIRECT);
    }
    platform::HeadlessScope con;
};

// Detection follows the console. After setcolour(false), a second twvideoinit reports mono VGA in
// mode 7 at segment 0xB000, and later writes go through attribute mapping.
TEST_F(Screen, ColourConsoleIsColourVgaAndMonoConsoleMapsAttributes) {
    EXPECT_EQ(twvideoinit(), ADAPTER_VGA);
    EXPECT_EQ(twvideomode(), 3);
    EXPECT_EQ(twvideo.segment, 0xB800);
    EXPECT_FALSE(twvideo.monomap);
    EXPECT_EQ(twrows, 25);
    EXPECT_EQ(twcols, 80);

    con->setcolour(false);
    EXPECT_EQ(twvideoinit(), ADAPTER_VGA_MONO);
    EXPECT_EQ(twvideomode(), 7);
    EXPECT_EQ(twvideo.segment, 0xB000);
    EXPECT_TRUE(twvideo.monodisplay);
    twputcharat(0, 0, 0x1E, 'A'); // yellow on blue reaches the screen as bright white
    EXPECT_EQ(con->attr(0, 0), 0x0F);
}

// twvideomethod returns 0 when it accepts a method and 1 when it refuses one. Unknown numbers such
// as 7 and -1 are refused.
TEST_F(Screen, OutputMethodsAcceptedAndRefused) {
    // Colour VGA: the retrace wait is for CGA only.
    EXPECT_EQ(twvideomethod(VMETHOD_SNOWFREE), 1);
    EXPECT_FALSE(twvideo.snowfree);
    EXPECT_EQ(twvideomethod(VMETHOD_BIOS), 0);
    EXPECT_TRUE(twvideo.biosoutput);
    EXPECT_EQ(twvideomethod(7), 1);
    EXPECT_TRUE(twvideo.biosoutput); // a refusal keeps the method in force
    EXPECT_EQ(twvideomethod(-1), 1);

    // With the adapter forced to CGA, snow-free output is accepted. Choosing it clears BIOS
    // output, so only one method is in force at a time.
    twvideo.adapter = ADAPTER_CGA;
    EXPECT_EQ(twvideomethod(VMETHOD_SNOWFREE), 0);
    EXPECT_TRUE(twvideo.snowfree);
    EXPECT_FALSE(twvideo.biosoutput);

    // Under a multitasker, both snow-free and BIOS output are refused. twvideoinit clears the flag
    // again.
    twvideo.undermultitasker = true;
    twvideomethod(VMETHOD_DIRECT);
    EXPECT_EQ(twvideomethod(VMETHOD_SNOWFREE), 1);
    EXPECT_EQ(twvideomethod(VMETHOD_BIOS), 1);
    EXPECT_FALSE(twvideo.snowfree);
    EXPECT_FALSE(twvideo.biosoutput);
    twvideoinit();
    EXPECT_FALSE(twvideo.undermultitasker);

    // Every method draws the same cells.
    for (int m : {VMETHOD_DIRECT, VMETHOD_BIOS}) {
        ASSERT_EQ(twvideomethod(m), 0);
        twputstrat(2, 0, 0x1F, "same");
        EXPECT_EQ(con->text(2, 0, 4), "same");
        EXPECT_EQ(con->attr(2, 3), 0x1F);
    }
}

// Each case gives an input attribute, its mono mapping and its reverse. For example, 0x1E maps to
// 0x0F and reverses to 0x69. Reverse is checked only while mapping is off.
TEST_F(Screen, MonochromeMappingAndReverse) {
    struct Case {
        int in, mono, reverse;
    };
    const Case cases[] = {
        {0x1E, 0x0F, 0x69}, {0x70, 0x70, 0x07}, {0x2F, 0x70, 0x7A},
        {0x08, 0x07, 0x08}, {0xCE, 0x8F, 0xEC}, {0x4F, 0x0F, 0x7C},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(twmapattr(c.in), c.in) << "mapping off leaves " << c.in;
        EXPECT_EQ(twreverseattr(c.in), c.reverse) << c.in;
    }
    twvideomethod(VMETHOD_MONO_ON);
    for (const Case& c : cases)
        EXPECT_EQ(twmapattr(c.in), c.mono) << c.in;
}

// Writing "abcd" at column 78 puts "ab" at the end of row 0 and "cd" at the start of row 1. At row
// 24 there is no next row, so "z" is lost.
TEST_F(Screen, StringsContinueOnTheNextRowAndStopAtTheEnd) {
    twputstrat(0, 78, 0x17, "abcd");
    EXPECT_EQ(con->text(0, 78, 2), "ab");
    EXPECT_EQ(con->text(1, 0, 2), "cd");
    EXPECT_EQ(con->attr(1, 1), 0x17);
    twputstrat(24, 78, 0x17, "xyz"); // nothing past the last cell
    EXPECT_EQ(con->text(24, 78, 2), "xy");
    EXPECT_EQ(con->row(0).substr(0, 78), std::string(78, ' '));
    twputcharat(-1, 5, 0x17, 'Q'); // outside: dropped
    twputcharat(3, 80, 0x17, 'Q');
    // Row 4 is checked as well to show that column 80 does not wrap onto the next row.
    EXPECT_EQ(con->row(3), std::string(80, ' '));
    EXPECT_EQ(con->row(4), std::string(80, ' '));
}

TEST_F(Screen, FillAndClear) {
    // Both corners are inclusive: rows 2..4 and columns 3..6, which is four '#' per row.
    twfillrect(2, 3, 4, 6, '#', 0x2E);
    for (int r = 1; r <= 5; ++r) {
        std::string want = (r >= 2 && r <= 4) ? "   ####  " : std::string(9, ' ');
        EXPECT_EQ(con->text(r, 0, 9), want) << r;
    }
    EXPECT_EQ(con->attr(4, 6), 0x2E);
    EXPECT_EQ(con->attr(4, 7), 0x07);
    // Only the part on screen is filled: row 23..24, columns 78..79.
    twfillrect(23, 78, 30, 90, '*', 0x07); // clipped at the screen's edge
    EXPECT_EQ(con->text(24, 78, 2), "**");

    twsetpos(2, 4);
    // The cursor at (2,4) is inside the 0x2E fill. The whole screen is cleared in that attribute,
    // and the cursor goes home to (0,0).
    twclsunder();
    int row = -1, col = -1;
    twgetpos(&row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(con->row(r), std::string(80, ' '));
        EXPECT_EQ(con->attrs(r), std::string(80, '\x2E'));
    }
}

// For each set, corners are read as top-left, top-right, bottom-left, bottom-right. Edges are read
// as top, bottom, left, right. Set 5 draws spaces.
TEST_F(Screen, BoxesOfEverySet) {
    const char* corners[6] = {"\xDA\xBF\xC0\xD9", "\xC9\xBB\xC8\xBC", "\xD6\xB7\xD3\xBD",
                              "\xD5\xB8\xD4\xBE", "\xDC\xDC\xDF\xDF", "    "};
    const char* edges[6] = {"\xC4\xC4\xB3\xB3", "\xCD\xCD\xBA\xBA", "\xC4\xC4\xBA\xBA",
                            "\xCD\xCD\xB3\xB3", "\xDC\xDF\xDD\xDE", "    "};
    for (int t = 0; t < 6; ++t) {
        con->fill(0x0700 | '.');
        twdrawbox(5, 10, 8, 14, t, 0x1B);
        std::string c = {static_cast<char>(con->ch(5, 10)), static_cast<char>(con->ch(5, 14)),
                         static_cast<char>(con->ch(8, 10)), static_cast<char>(con->ch(8, 14))};
        EXPECT_EQ(c, corners[t]) << "type " << t;
        std::string e = {static_cast<char>(con->ch(5, 12)), static_cast<char>(con->ch(8, 12)),
                         static_cast<char>(con->ch(6, 10)), static_cast<char>(con->ch(7, 14))};
        EXPECT_EQ(e, edges[t]) << "type " << t;
        EXPECT_EQ(con->text(6, 11, 3), "...") << "the inside is left alone";
        EXPECT_EQ(con->attr(7, 10), 0x1B);
    }
    EXPECT_EQ(twboxchars[0][BOX_CROSS], 0xC5);
    EXPECT_EQ(twboxchars[1][BOX_LEFTTEE], 0xCC);
    EXPECT_EQ(twboxchars[2][BOX_BOTTOMTEE], 0xD0);
    EXPECT_EQ(twboxchars[3][BOX_TOPTEE], 0xD1);

    con->fill(0x0700 | '.');
    // Set numbers outside 0..5 draw nothing at all.
    twdrawbox(1, 1, 3, 3, 6, 0x1B); // no such set: nothing drawn
    twdrawbox(1, 1, 3, 3, -1, 0x1B);
    EXPECT_EQ(con->text(1, 0, 5), ".....");
    // The top-left corner and the left edge fall on screen and are drawn. The rest is clipped.
    twdrawbox(22, 76, 26, 82, 0, 0x1B); // partly off the screen
    EXPECT_EQ(con->ch(22, 76), 0xDA);
    EXPECT_EQ(con->ch(24, 76), 0xB3);
}

TEST_F(Screen, CursorShapes) {
    int s = 0, e = 0;
    twcursorline();
    twgetcursorshape(&s, &e);
    EXPECT_EQ(s, 6);
    EXPECT_EQ(e, 7);
    EXPECT_EQ(con->cursorshape(), platform::CursorShape::Underline);
    twcursorblock();
    twgetcursorshape(&s, &e);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(con->cursorshape(), platform::CursorShape::Block);

    // Off twice keeps the shape the first call saved.
    twcursoroff();
    // The second off call must not save the hidden shape over the block. That is why on restores
    // 1..7.
    twcursoroff();
    twgetcursorshape(&s, &e);
    EXPECT_EQ(s, 0x30);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(con->cursorshape(), platform::CursorShape::Hidden);
    twcursoron();
    twgetcursorshape(&s, &e);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 7);
    EXPECT_EQ(con->cursorshape(), platform::CursorShape::Block);
    twcursoron(); // already visible: no change
    twgetcursorshape(&s, &e);
    EXPECT_EQ(s, 1);

    // Line and block first show a hidden cursor, then take the adapter's shape.
    twcursoroff();
    twcursorline();
    EXPECT_EQ(con->cursorshape(), platform::CursorShape::Underline);

    struct Case {
        int adapter, rows, line0, line1, block0, block1;
    };
    const Case cases[] = {
        {ADAPTER_CGA, 25, 6, 7, 1, 7},         {ADAPTER_EGA, 25, 6, 7, 1, 7},
        {ADAPTER_EGA, 43, 6, 0, 0, 10},        {ADAPTER_VGA_MONO, 25, 11, 12, 1, 12},
        {ADAPTER_HERCULES, 25, 11, 12, 1, 12},
    };
    for (const Case& c : cases) {
        // The expected line and block shapes depend on both the adapter and twrows. With 43 rows
        // on EGA, the line ends at 0 and the block runs 0..10.
        twvideo.adapter = c.adapter;
        twrows = c.rows;
        twcursorline();
        twgetcursorshape(&s, &e);
        EXPECT_EQ(s, c.line0) << c.adapter << "/" << c.rows;
        EXPECT_EQ(e, c.line1) << c.adapter << "/" << c.rows;
        EXPECT_EQ(con->cursorshape(), platform::CursorShape::Underline);
        twcursorblock();
        twgetcursorshape(&s, &e);
        EXPECT_EQ(s, c.block0) << c.adapter << "/" << c.rows;
        EXPECT_EQ(e, c.block1) << c.adapter << "/" << c.rows;
        EXPECT_EQ(con->cursorshape(), platform::CursorShape::Block);
    }
    twvideo.adapter = ADAPTER_HERCULES; // Hercules hides with start line 0x3F
    twcursoroff();
    twgetcursorshape(&s, &e);
    EXPECT_EQ(s, 0x3F);
    twcursoron();
    // Puts the adapter and row count back to the console's values after the table overwrote them.
    twvideoinit();
    twcursorline();

    twsetpos(7, 33);
    int r = 0, c = 0;
    con->getcursor(&r, &c);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(c, 33);
}

TEST_F(Screen, ScreenImageRoundTrip) {
    for (int i = 0; i < 25 * 80; ++i)
        con->cells()[i] = static_cast<uint16_t>(i * 7919);
    std::vector<std::string> before = con->rows();
    std::string attrs0 = con->attrs(0);
    ScreenImage img = twscreensave();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img[24 * 80 + 79], static_cast<uint16_t>(1999 * 7919));
    twcls(0x4F);
    twscreenrestore(img);
    EXPECT_EQ(con->rows(), before);
    EXPECT_EQ(con->attrs(0), attrs0);
}

// A rectangle image starts with top, left, bottom and right, and twrectcells gives its cells row
// by row. Rows 3..6 by columns 5..12 are 8 cells wide, so cells[8] is row 4, column 5.
TEST_F(Screen, RectImageRoundTripAndClipping) {
    for (int i = 0; i < 25 * 80; ++i)
        con->cells()[i] = static_cast<uint16_t>(0x1000 + i);
    std::vector<std::string> before = con->rows();
    RectImage img = twrectsave(3, 5, 6, 12);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img[0], 3);
    EXPECT_EQ(img[1], 5);
    EXPECT_EQ(img[2], 6);
    EXPECT_EQ(img[3], 12);
    EXPECT_EQ(twrectcells(img)[0], 0x1000 + 3 * 80 + 5);
    EXPECT_EQ(twrectcells(img)[8], 0x1000 + 4 * 80 + 5); // row by row, 8 cells wide
    twfillrect(0, 0, 24, 79, ' ', 0x07);
    twrectrestore(img);
    EXPECT_EQ(con->text(4, 5, 8), before[4].substr(5, 8));
    // Restore writes only inside the rectangle. Column 13 and row 2 keep the blank 0x0720 from the
    // fill.
    EXPECT_EQ(con->cell(6, 12), 0x1000 + 6 * 80 + 12);
    EXPECT_EQ(con->cell(6, 13), 0x0720);
    EXPECT_EQ(con->cell(2, 5), 0x0720);

    // A rectangle hanging off the screen keeps only what is on it.
    con->fill(0x1E00 | 'x');
    // The stored bounds are clamped to 24 and 79. Restoring writes "xxx" in columns 77..79 and
    // leaves column 76 blank.
    img = twrectsave(22, 77, 30, 90);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img[2], 24);
    EXPECT_EQ(img[3], 79);
    con->fill(0x0720);
    twrectrestore(img);
    EXPECT_EQ(con->text(22, 76, 4), " xxx");
    EXPECT_EQ(con->text(24, 77, 3), "xxx");

    // Nothing on the screen: an empty image that restores nothing.
    img = twrectsave(30, 0, 40, 5);
    ASSERT_NE(img, nullptr);
    twrectrestore(img);
    // Bottom 4 is above top 5. Like the off-screen case at row 30, this still returns an image,
    // and restoring it changes nothing.
    img = twrectsave(5, 9, 4, 9);
    ASSERT_NE(img, nullptr);
    twrectrestore(img);
    EXPECT_EQ(con->text(22, 76, 4), " xxx");
}

// On this platform, expanded memory is absent. The BIOS date is either empty or has the form
// xx/xx/xx. Port counts stay within 0..3 for parallel ports and at most 7 for serial ports.
TEST(SystemQueries, NoExpandedMemoryAndHonestEquipment) {
    EXPECT_EQ(twemsfound(), 0);
    EXPECT_EQ(twemskb(), 0);
    EXPECT_EQ(twemsversion(), nullptr);
    const char* date = twbiosdate();
    ASSERT_NE(date, nullptr);
    size_t n = std::strlen(date);
    EXPECT_TRUE(n == 0 || (n == 8 && date[2] == '/' && date[5] == '/')) << date;
    EXPECT_GE(twparports(), 0);
    EXPECT_LE(twparports(), 3);
    EXPECT_LE(twserports(), 7);
}

} // namespace
