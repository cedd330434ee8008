/*
 * Tests ScreenRenderer, which turns a grid of consoleRows by consoleCols cells into terminal
 * escape output. Each cell holds a code page 437 character in its low byte and a PC text attribute
 * in its high byte. Every test renders into a string, feeds the string to a VtScreen emulator and
 * compares what that screen shows with what each cell should look like. A renderer remembers what
 * it last drew, so a later render writes only the differences, while a newly made renderer draws
 * everything. setcolourmode changes how attributes become colours, and setsize makes a too-small
 * terminal show a message instead of the grid.
 */
#include "platform/screenrenderer.h"

#include "platform/cp437.h"
#include "unit/platform/vterm_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using platform::Cell;
using platform::ColourMode;
using platform::consoleCols;
using platform::consoleRows;
using platform::CursorShape;
using platform::ScreenRenderer;
using testing_vt::ShownCell;
using testing_vt::VtScreen;

namespace {

using Grid = std::vector<Cell>;

// By the rule in expected, 0x0720 shows as a space with foreground 7 on background 0, which makes
// a blank screen.
Grid blankgrid(Cell value = 0x0720) {
    return Grid(consoleRows * consoleCols, value);
}

// Maps PC colour numbers to ANSI ones: the PC order has blue in bit 0 and ANSI has red there, so
// PC 1 (blue) becomes 4 and PC 4 (red) becomes 1.
constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What a cell must look like on a 16-colour terminal.
ShownCell expected(Cell cell) {
    // Worked example: the cell 0x1E41 has attribute 0x1E and the character 'A'. The foreground is
    // ansi[6] + 8 = 11 because bit 3 is set, the background is ansi[1] = 4, and bit 7, blink, is
    // clear. Since bit 7 means blink, the background uses only three bits.
    const int attr = cell >> 8;
    ShownCell s;
    s.ch = platform::cp437tounicode(uint8_t(cell & 0xFF));
    s.fg = ansi[attr & 7] + ((attr & 8) ? 8 : 0);
    s.bg = ansi[(attr >> 4) & 7];
    s.blink = attr & 0x80;
    return s;
}

// Only the first five mismatched cells are described, followed by the total count, so a wholly
// wrong screen does not flood the log.
void expectpicture(const VtScreen& vt, const Grid& grid, const std::string& context) {
    int wrong = 0;
    for (int r = 0; r < consoleRows; ++r)
        for (int c = 0; c < consoleCols; ++c) {
            const ShownCell want = expected(grid[r * consoleCols + c]);
            const ShownCell got = vt.cell(r, c);
            if (got == want) continue;
            if (++wrong > 5) continue;
            ADD_FAILURE() << context << ": cell " << r << "," << c << " shows U+" << std::hex
                          << uint32_t(got.ch) << " fg " << std::dec << got.fg << " bg " << got.bg
                          << " blink " << got.blink << ", want U+" << std::hex << uint32_t(want.ch)
                          << " fg " << std::dec << want.fg << " bg " << want.bg << " blink "
                          << want.blink;
        }
    EXPECT_EQ(wrong, 0) << context;
}

// The only escapes in the output are the renderer's own: CSI with digits, ';' and '?',
// an optional space, then one of the finals it uses. Every other byte is printable.
::testing::AssertionResult onlyownsequences(const std::string& out) {
    // Each CSI sequence is skipped as a unit: its parameters, then an optional space, then the
    // final byte. For example, "\x1b[0;93;44m" and "\x1b[?25l" each pass as one step.
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char b = out[i];
        if (b == 0x1B) {
            if (i + 1 >= out.size() || out[i + 1] != '[')
                return ::testing::AssertionFailure() << "bare ESC at " << i;
            size_t j = i + 2;
            while (j < out.size() &&
                   (isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';' || out[j] == '?'))
                ++j;
            if (j < out.size() && out[j] == ' ') ++j;
            if (j >= out.size()) return ::testing::AssertionFailure() << "cut off at " << i;
            // H and C move the cursor, J erases, m sets colours, h and l switch modes such as
            // cursor visibility, and " q" sets the cursor shape.
            if (std::string("HCJmhlq").find(out[j]) == std::string::npos)
                return ::testing::AssertionFailure() << "unknown final at " << j;
            i = j;
        } else if (b < 0x20 || b == 0x7F) {
            return ::testing::AssertionFailure()
                   << "control byte 0x" << std::hex << int(b) << " at " << std::dec << i;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ScreenRenderer, EveryByteShowsAsItsGlyphWithNoStrayControls) {
    Grid grid = blankgrid();
    for (int i = 0; i < consoleRows * consoleCols; ++i) {
        const int ch = i % 256;
        // The character repeats every 256 cells, and the attribute moves on by 37 each time it
        // does. For example, cell 0 has attribute 0 and cell 256 has attribute (37 + 256) % 256 =
        // 37, so the same character appears with different attributes.
        const int attr = (i / 256 * 37 + i) % 256; // every attribute turns up somewhere
        grid[i] = Cell(attr << 8 | ch);
    }
    ScreenRenderer r;
    std::string out;
    // The cursor position and shape here are arbitrary, and expectpicture does not look at the
    // cursor.
    r.render(grid.data(), 3, 4, CursorShape::Underline, out);
    EXPECT_TRUE(onlyownsequences(out));
    VtScreen vt(consoleRows, consoleCols);
    vt.write(out);
    expectpicture(vt, grid, "full draw");
}

// A diff after any change shows the same picture as a fresh full redraw.
TEST(ScreenRenderer, DiffFlushEqualsFullRedraw) {
    // The fixed seed makes the 300 random steps the same on every run, so a failing step can be
    // reproduced.
    std::mt19937 rng(1212);
    ScreenRenderer diff;
    VtScreen vt(consoleRows, consoleCols);
    Grid grid = blankgrid();
    for (int step = 0; step < 300; ++step) {
        switch (rng() % 4) {
        case 0: { // a window: a filled rectangle
            int top = rng() % consoleRows, left = rng() % consoleCols;
            // bottom lands in [top, consoleRows-1] and right in [left, consoleCols-1], so the
            // rectangle never leaves the grid.
            int bottom = top + rng() % (consoleRows - top),
                right = left + rng() % (consoleCols - left);
            // Masking with 0xFFFF allows any character together with any attribute, blink
            // included.
            Cell v = Cell(rng() & 0xFFFF);
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c)
                    grid[r * consoleCols + c] = v;
            break;
        }
        case 1: // scattered cells
            for (int k = rng() % 40; k >= 0; --k)
                grid[rng() % grid.size()] = Cell(rng() & 0xFFFF);
            break;
        case 2: // one attribute change along a row (a menu bar moving)
        {
            int r = rng() % consoleRows, c0 = rng() % consoleCols, len = 1 + rng() % 20;
            uint8_t attr = uint8_t(rng());
            for (int c = c0; c < consoleCols && c < c0 + len; ++c)
                grid[r * consoleCols + c] = Cell(attr << 8 | (grid[r * consoleCols + c] & 0xFF));
            break;
        }
        default: // nothing changed
            break;
        }
        // A new cursor position and shape on every step means cursor moves and shape changes also
        // go through the diff.
        const int crow = rng() % consoleRows, ccol = rng() % consoleCols;
        const CursorShape shape = CursorShape(rng() % 3);
        std::string out;
        diff.render(grid.data(), crow, ccol, shape, out);
        ASSERT_TRUE(onlyownsequences(out));
        vt.write(out);
        expectpicture(vt, grid, "step " + std::to_string(step));

        // A fresh renderer and a fresh emulator give the full-redraw reference, and the diffed
        // screen must match it row by row.
        ScreenRenderer full;
        VtScreen fresh(consoleRows, consoleCols);
        std::string all;
        full.render(grid.data(), crow, ccol, shape, all);
        fresh.write(all);
        for (int r = 0; r < consoleRows; ++r)
            ASSERT_EQ(vt.text(r), fresh.text(r)) << step;

        // A hidden cursor's position and shape are not checked.
        EXPECT_EQ(vt.cursorvisible(), shape != CursorShape::Hidden) << step;
        if (shape != CursorShape::Hidden) {
            int row, col;
            vt.cursor(&row, &col);
            EXPECT_EQ(row, crow);
            EXPECT_EQ(col, ccol);
            EXPECT_EQ(vt.cursorshape(), shape == CursorShape::Block
                                            ? VTERM_PROP_CURSORSHAPE_BLOCK
                                            : VTERM_PROP_CURSORSHAPE_UNDERLINE);
        }
        // Later steps build on the screen left by earlier ones, so after the first failure the
        // remaining steps would only repeat it.
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(ScreenRenderer, WritesOnlyWhatChanged) {
    ScreenRenderer r;
    Grid grid = blankgrid();
    std::string out;
    r.render(grid.data(), 0, 0, CursorShape::Underline, out);
    out.clear();
    r.render(grid.data(), 0, 0, CursorShape::Underline, out);
    // The second render appends nothing to out when the grid and cursor are unchanged.
    EXPECT_EQ(out, ""); // nothing changed: nothing written

    // The cell 0x1E41 at row 10, column 40 is 'A', bright yellow on blue. Escape positions count
    // from 1, giving 11;41. Attribute 0x1E has foreground 14, which is ansi[6] plus brightness, so
    // 93, and background ansi[1], so 44.
    grid[10 * consoleCols + 40] = 0x1E41;
    r.render(grid.data(), 0, 0, CursorShape::Underline, out);
    // Hide the cursor, move there, one SGR, the letter, and the cursor back.
    EXPECT_EQ(out, "\x1b[?25l\x1b[11;41H\x1b[0;93;44mA\x1b[1;1H\x1b[?25h");

    out.clear();
    grid[10 * consoleCols + 41] = 0x1E42;
    grid[10 * consoleCols + 44] = 0x1E43;
    // The renderer remembers the attribute it last sent, so B needs no SGR. After B the cursor
    // stands at column 42, so C at column 44 needs only a move of 2 columns. Column 45 is then
    // exactly where the cursor wants to be, so no final move is written.
    r.render(grid.data(), 10, 45, CursorShape::Underline, out);
    EXPECT_EQ(out, "\x1b[?25l\x1b[11;42HB\x1b[2CC\x1b[?25h");
}

// In Sixteen mode brightness gives colour 8 to 15, and bit 7 blinks: 0xCE41 is foreground 11 on
// ansi[4] = 1. Eight mode shows brightness as bold on the base colour, so 0x1E gives 3 and 0x4F
// gives 7 on 1. Mono mode has no colours, shows brightness as bold, shows a grey background with
// black foreground (0x70) as reverse video, and still blinks.
TEST(ScreenRenderer, ColourModes) {
    const struct {
        ColourMode mode;
        Cell cell;
        ShownCell want;
    } cases[] = {
        {ColourMode::Sixteen, 0x1E41, {U'A', 11, 4, false, false, false}},
        {ColourMode::Sixteen, 0xCE41, {U'A', 11, 1, false, true, false}}, // blinking
        {ColourMode::Eight, 0x1E41, {U'A', 3, 4, true, false, false}},    // bright as bold
        {ColourMode::Eight, 0x4F41, {U'A', 7, 1, true, false, false}},
        {ColourMode::Mono, 0x0741, {U'A', -1, -1, false, false, false}},
        {ColourMode::Mono, 0x0F41, {U'A', -1, -1, true, false, false}},
        {ColourMode::Mono, 0x7041, {U'A', -1, -1, false, false, true}}, // reverse video
        {ColourMode::Mono, 0x8741, {U'A', -1, -1, false, true, false}},
    };
    for (const auto& c : cases) {
        ScreenRenderer r;
        r.setcolourmode(c.mode);
        Grid grid = blankgrid(c.cell);
        std::string out;
        r.render(grid.data(), 0, 0, CursorShape::Hidden, out);
        VtScreen vt(consoleRows, consoleCols);
        vt.write(out);
        // The whole grid holds the same cell, so any position would do; the middle of the screen
        // is used.
        EXPECT_EQ(vt.cell(12, 40), c.want)
            << "mode " << int(c.mode) << " cell " << std::hex << c.cell;
    }
}

TEST(ScreenRenderer, TooSmallTerminalShowsMessageUntilItGrows) {
    ScreenRenderer r;
    Grid grid = blankgrid(0x1F58);
    VtScreen vt(24, 80);
    // setsize tells the renderer the terminal's own size, which here has one row fewer than the
    // grid.
    r.setsize(24, 80);
    std::string out;
    r.render(grid.data(), 0, 0, CursorShape::Underline, out);
    vt.write(out);
    // The message names the minimum and the current size, and the cursor is hidden while the
    // message is shown.
    EXPECT_EQ(vt.text(0).substr(0, 63),
              "Opaltune needs a terminal of at least 80x25; this one is 80x24.");
    EXPECT_FALSE(vt.cursorvisible());
    // Nothing of the grid is drawn behind the message.
    EXPECT_EQ(vt.cell(5, 5).ch, U' '); // no garbled screen behind it

    // Narrower than the message: it is cut into lines rather than lost off the edge.
    VtScreen narrow(25, 30);
    ScreenRenderer rn;
    rn.setsize(25, 30);
    out.clear();
    rn.render(grid.data(), 0, 0, CursorShape::Underline, out);
    narrow.write(out);
    // At 30 columns the message is cut every 30 characters, even in the middle of a word.
    EXPECT_EQ(narrow.text(0), "Opaltune needs a terminal of a");
    EXPECT_EQ(narrow.text(1), "t least 80x25; this one is 30x");

    // Grown back: the whole grid returns.
    VtScreen big(30, 100);
    // The same renderer grown back redraws the whole grid, even though the grid itself never
    // changed, because its last picture was the message.
    r.setsize(30, 100);
    out.clear();
    r.render(grid.data(), 2, 3, CursorShape::Underline, out);
    big.write(out);
    for (int row = 0; row < consoleRows; ++row)
        EXPECT_EQ(big.text(row).substr(0, consoleCols), std::string(consoleCols, 'X')) << row;
    // Columns beyond the grid stay blank on a wider terminal.
    EXPECT_EQ(big.cell(0, 85).ch, U' ');
    EXPECT_TRUE(big.cursorvisible());
}

} // namespace
