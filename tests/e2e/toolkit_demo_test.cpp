// The toolkit's windows and menus on a real terminal: frames, title, shadow and a pull-down
// bar in the factory colours, driven by the keys an xterm sends.
#include "harness.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string demo = TOOLKIT_DEMO_PATH;
const std::string down = "\x1b[B", right = "\x1b[C";

TEST(ToolkitDemo, WindowAndPullDownMenuInFactoryColours) {
    e2e::Session s;
    ASSERT_TRUE(s.start(demo, {}));
    ASSERT_TRUE(s.waitfortext("Windows and menus")) << s.text();

    // The window: single frame in white on blue, centred title, light cyan interior.
    EXPECT_EQ(s.cell(8, 20).ch, U'\u250C');
    EXPECT_EQ(s.cell(14, 59).ch, U'\u2518');
    EXPECT_EQ(s.cell(8, 20).attr, 0x1F);
    EXPECT_EQ(s.cell(8, 32).ch, U'\u2500');
    EXPECT_EQ(s.cell(8, 34).ch, U'D');
    EXPECT_NE(s.row(8).find("\u2500 Demonstration \u2500"), std::string::npos) << s.row(8);
    EXPECT_EQ(s.cell(8, 34).attr, 0x1F);
    EXPECT_EQ(s.cell(10, 30).attr, 0x1B);
    // The shadow keeps the desktop's shade character in light blue on blue.
    for (int r = 9; r <= 14; ++r) {
        EXPECT_EQ(s.cell(r, 60).ch, U'\u2591');
        EXPECT_EQ(s.cell(r, 60).attr, 0x19) << r;
        EXPECT_EQ(s.cell(r, 61).attr, 0x19) << r;
    }
    EXPECT_EQ(s.cell(15, 22).attr, 0x19);
    EXPECT_EQ(s.cell(15, 21).attr, 0x1B);
    EXPECT_EQ(s.cell(8, 60).attr, 0x1B);

    // The bar: File under the selection bar, Edit in menu text with its quick letter.
    EXPECT_EQ(s.row(0).substr(1, 4), "File");
    EXPECT_EQ(s.cell(0, 1).attr, 0x4F);
    EXPECT_EQ(s.cell(0, 8).attr, 0x0F);
    EXPECT_EQ(s.cell(0, 9).attr, 0x0E);

    s.send(down);
    ASSERT_TRUE(s.waitfor([&] { return s.cell(1, 0).ch == U'\u250C'; })) << s.text();
    EXPECT_EQ(s.cell(1, 0).attr, 0x04);
    EXPECT_EQ(s.row(2).rfind("\u2502 Open       \u2502", 0), 0u) << s.row(2);
    EXPECT_EQ(s.cell(2, 1).attr, 0x4F);
    EXPECT_EQ(s.cell(3, 3).attr, 0x08); // Save cannot be chosen
    EXPECT_EQ(s.cell(4, 3).attr, 0x0F); // the x of Exit

    s.send(right);
    ASSERT_TRUE(s.waitfor([&] { return s.cell(1, 7).ch == U'\u250C'; })) << s.text();
    EXPECT_EQ(s.cell(1, 0).ch, U'\u2591');
    EXPECT_EQ(s.cell(0, 8).attr, 0x4F);
    EXPECT_EQ(s.cell(2, 8).attr, 0x4F);

    s.send(down);
    s.send("\r");
    EXPECT_EQ(s.waitexit(), 22);
}

TEST(ToolkitDemo, EscapeLeavesTheMenuAndTheScreen) {
    e2e::Session s;
    ASSERT_TRUE(s.start(demo, {}));
    ASSERT_TRUE(s.waitfortext("Windows and menus")) << s.text();
    s.send(down);
    ASSERT_TRUE(s.waitfor([&] { return s.cell(1, 0).ch == U'\u250C'; }));
    s.send("\x1b");
    ASSERT_TRUE(s.waitfor([&] { return s.cell(1, 0).ch == U'\u2591'; })) << s.text();
    s.send("\x1b");
    EXPECT_EQ(s.waitexit(), 255);
    EXPECT_FALSE(s.altscreen());
}

} // namespace
