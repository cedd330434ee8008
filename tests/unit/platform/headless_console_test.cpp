/*
 * Checks the in-memory console used in place of a real screen and keyboard. The screen is an
 * 80-column grid of cells, each with its attribute in the high byte and its character in the low
 * byte, read back as rows, text, attributes and search results. Input comes from a script of keys
 * and actions, with a dry handler called when the script has run out. A HeadlessScope makes its
 * console the one platform::console() returns until the scope ends.
 */
#include "platform/headless_console.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using platform::HeadlessConsole;

TEST(HeadlessConsole, GridReadsBackAsTextAndAttributes) {
    HeadlessConsole con;
    EXPECT_EQ(con.row(24), std::string(80, ' '));
    EXPECT_EQ(con.attr(0, 0), 0x07);
    platform::Cell* g = con.cells();
    // Row 3, column 78: attribute 0x1E in the high byte, character in the low byte.
    g[3 * 80 + 78] = 0x1E00 | 'O';
    g[3 * 80 + 79] = 0x1E00 | 0xC4;         // a CP437 line byte comes back unchanged
    EXPECT_EQ(con.text(3, 78, 5), "O\xC4"); // clipped at the right edge
    EXPECT_EQ(con.attr(3, 79), 0x1E);
    EXPECT_EQ(con.attrs(3)[78], '\x1E');
    int r = -1, c = -1;
    EXPECT_TRUE(con.find("O\xC4", &r, &c));
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 78);
    EXPECT_FALSE(con.find("O\xC4 ")); // text does not run on to the next row
    // Row 25 is out of range, as the blank row(24) above shows the grid ends at row 24.
    EXPECT_EQ(con.cell(25, 0), 0);    // outside the grid reads as nothing
    EXPECT_EQ(con.text(-1, 0, 3), "");
}

TEST(HeadlessConsole, ScriptGivesKeysThenActionsThenDryReads) {
    HeadlessConsole con;
    con.pushkeys({0x011B, 0x1C0D});
    con.pushaction([](HeadlessConsole& c) { c.mouse().row = 7; });
    EXPECT_TRUE(con.keywaiting());
    EXPECT_EQ(con.readkey(-1), 0x011B);
    EXPECT_EQ(con.readkey(-1), 0x1C0D);
    EXPECT_FALSE(con.keywaiting()); // an action is not a key
    // With no keys left, the queued action runs and the read returns 0.
    EXPECT_EQ(con.readkey(-1), 0);
    EXPECT_EQ(con.mouse().row, 7);
    EXPECT_EQ(con.readkey(0), 0);
    EXPECT_EQ(con.dryreads(), 1);
    // Four reads were made, so at least four flushes.
    EXPECT_GE(con.flushes(), 4); // every read flushes first
}

TEST(HeadlessConsole, DryHandlerCanFeedOrStopBlockingCode) {
    HeadlessConsole con;
    // Called when a blocking read finds the script empty; the key it pushes satisfies the read.
    con.setdryhandler([](HeadlessConsole& c) { c.pushkey(0x011B); });
    EXPECT_EQ(con.readkey(-1), 0x011B);
    con.setdryhandler([](HeadlessConsole&) { throw std::runtime_error("script ran dry"); });
    EXPECT_THROW(con.readkey(-1), std::runtime_error);
}

TEST(HeadlessConsole, CursorBellAndScopeInstallation) {
    {
        // The false argument is what makes colour() report false below.
        platform::HeadlessScope scope(false);
        EXPECT_EQ(&platform::console(), &*scope);
        EXPECT_FALSE(platform::console().colour());
        platform::console().setcursor(4, 9);
        platform::console().setcursorshape(platform::CursorShape::Block);
        platform::console().bell();
        int r = 0, c = 0;
        scope->getcursor(&r, &c);
        EXPECT_EQ(r, 4);
        EXPECT_EQ(c, 9);
        EXPECT_EQ(scope->cursorshape(), platform::CursorShape::Block);
        EXPECT_EQ(scope->bells(), 1);
    }
    // Leaving the scope uninstalls the console.
    EXPECT_FALSE(platform::hasconsole());
}

} // namespace
