// The colour chart, the sample windows and the fill-character list.
#include "configurator/colour.h"
#include "configurator/sample.h"
#include "fixture.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

using Colours = Configurator;

// Screen cells of the window sample (rows 6-21, columns 40-74) and of the help sample
// that show colour item c.
struct Part {
    int c;
    int row, col;
    int ch; // -1: not checked
};
const Part parts[] = {
    {0, 13, 60, 0xB0}, {0, 11, 57, ' '},   // fill and the window-text patch
    {1, 6, 40, 0xDA},  {1, 15, 42, 0xD6},  // window border, inner frame
    {2, 6, 49, '['},                       // "[ Sample Window ]"
    {3, 9, 53, 0xB0},  {3, 13, 44, 0xB0},  // shadow of the pull-down
    {4, 7, 41, ' '},   {4, 7, 73, ' '},    // menu bar blanks
    {5, 8, 42, 0xDA},                      // pull-down frame
    {6, 7, 56, 'p'},   {6, 11, 45, 'r'},   // "pdate", "rive"
    {7, 7, 55, 'U'},   {7, 11, 44, 'D'},   // quick-select letters
    {8, 10, 44, 'C'},                      // " Create  "
    {9, 7, 43, 'F'},   {9, 9, 44, 'L'},    // "File", " Load    "
    {10, 17, 45, 'T'}, {10, 18, 44, 'A'},  // "Title:", "Artist:"
    {11, 18, 52, 'L'},                     // the artist: the field being edited
    {12, 17, 52, 'M'},                     // the title
    {15, 6, 40, 0xDA}, {15, 6, 53, '['},   // help window frame and "[ Help ]"
    {16, 8, 53, 'O'},  {16, 10, 42, 0xC4}, // "Opaltune", the rule
    {17, 18, 54, 'A'},                     // "About"
    {18, 19, 54, 'H'},                     // "Help Index"
};

TEST_F(Colours, EachItemColoursItsOwnPartOfTheSample) {
    for (const Part& p : parts) {
        cfgsampleshow(p.c, cfglook(p.c, 0x5A));
        EXPECT_EQ(attr(p.row, p.col), 0x5A) << "item " << p.c;
        if (p.ch >= 0) {
            EXPECT_EQ(con->ch(p.row, p.col), p.ch) << "item " << p.c;
        }
        // Another item's part keeps its stored colour.
        const Part& other = parts[(&p - parts + 3) % std::size(parts)];
        if (other.c != p.c && (other.c >= 15) == (p.c >= 15)) {
            EXPECT_EQ(attr(other.row, other.col), cfgcolourvalue(cfgblock, other.c) & 0xFF)
                << "item " << other.c << " while " << p.c << " is shown";
        }
        cfgsamplehide(p.c);
    }
}

TEST_F(Colours, SampleTextsInTheirPlaces) {
    cfgsampleshow(0, cfgblock);
    EXPECT_EQ(text(6, 49, 17), "[ Sample Window ]");
    EXPECT_EQ(text(7, 41, 20), "  File        Update");
    EXPECT_EQ(text(9, 43, 9), " Load    ");
    EXPECT_EQ(text(10, 43, 9), " Create  ");
    EXPECT_EQ(text(11, 43, 9), " Drive   ");
    EXPECT_EQ(text(11, 57, 13), " Window Text ");
    EXPECT_EQ(text(17, 45, 26), "Title: Midnight Harbour   ");
    EXPECT_EQ(text(18, 44, 27), "Artist: Lena Vasquez Trio  ");
    cfgsamplehide(0);
    cfgsampleshow(16, cfgblock);
    EXPECT_EQ(text(6, 53, 8), "[ Help ]");
    EXPECT_EQ(text(8, 53, 8), "Opaltune");
    EXPECT_EQ(text(12, 43, 12), "Sample Text:");
    EXPECT_EQ(text(14, 45, 24), "Press F1 at any time for");
    EXPECT_EQ(text(15, 46, 22), "context-sensitive help");
    EXPECT_EQ(text(18, 43, 21), "See Also:  About     ");
    EXPECT_EQ(text(19, 54, 10), "Help Index");
    EXPECT_EQ(attr(12, 43), 0x70);
    cfgsamplehide(16);
}

// The frame around the chart cell of a colour: its top-left corner.
int boxrow(int colour) {
    return 4 + (colour & 15) - 1;
}
int boxcol(int colour) {
    return 7 + 3 * ((colour >> 4) & 7) - 1;
}

TEST_F(Colours, ChartWrapsRoundAndEnterKeepsTheColour) {
    // Window text starts light cyan on blue: eleven steps up reach black, one more white.
    for (int i = 0; i < 11; ++i)
        type({KC_UP});
    then(
        [&] {
            EXPECT_EQ(attr(11, 57), 0x10); // the sample follows
            EXPECT_EQ(con->ch(boxrow(0x10), boxcol(0x10)), 0xDA);
        },
        KC_UP);
    then(
        [&] {
            EXPECT_EQ(attr(11, 57), 0x1F);
            EXPECT_EQ(con->ch(boxrow(0x1F), boxcol(0x1F)), 0xDA);
            // Bright light cyan on the background of the cell beneath, the window's
            // below the chart.
            EXPECT_EQ(attr(boxrow(0x1F), boxcol(0x1F)), 0x0B);
            EXPECT_EQ(attr(boxrow(0x1F), boxcol(0x1F) + 1), 0x1B);
            EXPECT_EQ(attr(boxrow(0x1F) + 2, boxcol(0x1F) + 1), 0x1B);
            EXPECT_EQ(text(2, 17, 4), "Text"); // the chart's title: the item, trimmed
        },
        KC_RIGHT);
    for (int i = 0; i < 5; ++i)
        type({KC_RIGHT});
    then([&] { EXPECT_EQ(attr(11, 57), 0x7F); }, KC_RIGHT);
    then([&] { EXPECT_EQ(attr(11, 57), 0x0F); }, KC_LEFT);
    then([&] { EXPECT_EQ(attr(11, 57), 0x7F); }, KC_DOWN);
    then([&] { EXPECT_EQ(attr(11, 57), 0x70); }, KC_ENTER);
    cfgcolor(0);
    EXPECT_EQ(+cfgblock.windowTextAttr, 0x70);
    // The chart and the sample are put away.
    EXPECT_NE(text(2, 17, 4), "Text");
    EXPECT_NE(text(6, 49, 17), "[ Sample Window ]");
}

TEST_F(Colours, EscRestoresAndOtherKeysJumpBack) {
    type({KC_DOWN, KC_RIGHT, KC_ESC});
    cfgcolor(1);
    EXPECT_EQ(+cfgblock.windowBorderAttr, 0x1F);

    type({KC_DOWN, KC_DOWN});
    then([&] { EXPECT_EQ(attr(9, 44), 0x41); }, 'x');
    then(
        [&] {
            EXPECT_EQ(attr(9, 44), 0x4F);                // back to the colour the item had
            EXPECT_EQ(text(2, 13, 13), "Selection Bar"); // and the chart stays
        },
        KC_UP);
    type({KC_ENTER});
    cfgcolor(9);
    EXPECT_EQ(+cfgblock.menuSelectionBarAttr, 0x4E);
}

TEST_F(Colours, ClockOnTheSampleMenuBar) {
    then(
        [&] {
            std::string t = text(7, 67, 6);
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(t[0]))) << t;
            EXPECT_NE(t.find(':'), std::string::npos) << t;
            EXPECT_EQ(attr(7, 67), 0x0B);
        },
        KC_LEFT);
    then([&] { EXPECT_EQ(attr(7, 67), 0x7B); }, KC_ENTER);
    cfgcolor(13);
    EXPECT_EQ(+cfgblock.clockAttr, 0x7B);
}

TEST(FillEntries, BlankFirstThenEveryCodeAConsoleWouldNotActOn) {
    const char* const* e = cfgfillentries();
    std::string offered;
    for (; *e; ++e) {
        ASSERT_EQ(std::strlen(*e), 1u);
        offered += **e;
    }
    ASSERT_EQ(offered.size(), 246u);
    EXPECT_EQ(offered[0], ' ');
    EXPECT_EQ(offered[1], '\x01');
    EXPECT_EQ(offered.back(), '\xFE');
    for (char c : {'\x07', '\x08', '\x09', '\x0A', '\x0D', '\x1A', '\x1B', '"'})
        EXPECT_EQ(offered.find(c), std::string::npos) << int(c);
    EXPECT_EQ(offered.rfind(' '), 0u);
    EXPECT_NE(offered.find('\xB0'), std::string::npos);
}

TEST_F(Colours, FillCharacterList) {
    then(
        [&] {
            EXPECT_EQ(text(2, 32, 14), "Fill Character");
            EXPECT_EQ(attr(2, 32), 0x1F);
            EXPECT_EQ(con->ch(2, 4), 0xDA);
            EXPECT_EQ(attr(2, 4), 0x04);
        },
        'A');
    type({KC_ENTER});
    then([&] { EXPECT_EQ(con->ch(13, 60), 'A'); }, KC_SPACE); // the sample shows it
    cfgcolor(14);
    EXPECT_EQ(cfgblock.fillChar, 'A');

    type({'Z', KC_ESC, KC_ENTER});
    cfgcolor(14);
    EXPECT_EQ(cfgblock.fillChar, 'A');
}

} // namespace
