// The menu tree as defined: every item, every box, where each bar starts, and the setting
// items' texts following the working block.
#include "configurator/colour.h"
#include "configurator/menutree.h"
#include "configurator/settings.h"
#include "fixture.h"

#include <cstring>

namespace {

// Same as the fixture, but it disposes of the menu tree that each test defines.
class MenuTree : public Configurator {
  protected:
    void TearDown() override {
        // The tree is only defined here, never run: free it by running it into Esc.
        type({KC_ESC});
        // With Esc queued, running the menu closes it at once and frees the tree.
        twmenurun();
        Configurator::TearDown();
    }
};

// The values each menu item should hold: tag, text with its padding, quick-select letter, flags
// and row in its box.
struct Item {
    int tag;
    const char* text;
    char qchar;
    int flags;
    int row;
};

// Tags below 100 are main-menu items. Each hundred holds the items of one main entry, and
// four-digit tags are items further down. The texts keep their trailing blanks, which give each
// box its width.
const Item items[] = {
    {1, "Database", 'D', 0, 0},
    {2, "Printer  ", 'P', 0, 1},
    {3, "Colors", 'C', 0, 2},
    {4, "Video", 'V', 0, 3},
    {5, "Reset", 'R', 0, 4},
    {6, "Menu", 'M', 0, 5},
    {7, "Quit", 'Q', 0, 6},
    {100, "Mixed Case Data Entry : On  ", 'M', 0, 0},
    {101, "Default File Name", 'N', 0, 1},
    {200, "Port         : LPT1", 'P', 0, 0},
    {201, "IBM Graphics : On  ", 'G', 0, 1},
    {202, "Default File Name", 'N', 0, 2},
    {300, "Windows", 'W', 0, 0},
    {301, "Menus", 'M', 0, 1},
    {302, "Input Fields", 'I', 0, 2},
    {3013, "Clock         ", 'C', 0, 3},
    {3014, "Fill Character", 'F', 0, 4},
    {305, "Help          ", 'H', 0, 5},
    {3000, "Text  ", 'T', 0, 0},
    {3001, "Border", 'B', 0, 1},
    {3002, "Title ", 'i', 0, 2},
    {3003, "Shadow", 'S', 0, 3},
    {3004, "Window             ", 'W', 0, 0},
    {3005, "Border             ", 'B', 0, 1},
    {3006, "Text               ", 'T', 0, 2},
    {3007, "Quick Sel Character", 'Q', 0, 3},
    {3008, "Non-selectable Text", 'N', 0, 4},
    {3009, "Selection Bar      ", 'S', 0, 5},
    {3010, "Descriptions", 'D', 0, 0},
    {3011, "Input Fields", 'I', 0, 1},
    {3012, "Text        ", 'T', 0, 2},
    {3015, "Window         ", 'W', 0, 0},
    {3016, "Text           ", 'T', 0, 1},
    {3017, "Selection Bar  ", 'S', 0, 2},
    {3018, "Referenced Text", 'R', 0, 3},
    {400, "Direct Screen Writing      : On  ", 'D', 0, 0},
    {401, "BIOS Screen Writing        : Off ", 'B', 0, 1},
    {402, "Color Text Attributes      : On  ", 'C', 0, 2},
    {403, "Monochrome Text Attributes : Off ", 'M', 0, 3},
    {404, "CGA Snow Elimination       : Off ", 'S', 0, 4},
    {500, "Yes - Restore Factory Settings", 'Y', MENU_CLOSEFIRST, 0},
    {501, "No  - Continue w/User Settings", 'N', MENU_CLOSEFIRST, 1},
    {600, "Category", 'C', MENU_CLOSE, 0},
    {601, "Format", 'F', MENU_CLOSE, 1},
    {700, "Yes ", 'Y', 0, 0},
    {701, "No  ", 'N', MENU_CLOSEFIRST, 1},
    {7000, "Save   ", 'S', MENU_CLOSEFIRST, 0},
    {7001, "No Save", 'N', MENU_CLOSEFIRST, 1},
};

TEST_F(MenuTree, EveryItemAsDefined) {
    cfgdefinemenu();
    for (const Item& want : items) {
        // twmenufind returns null for an unknown tag, so an item that was not defined stops that
        // test there.
        MenuItem* i = twmenufind(want.tag);
        ASSERT_NE(i, nullptr) << want.tag;
        EXPECT_STREQ(i->text, want.text) << want.tag;
        EXPECT_EQ(i->qchar, want.qchar) << want.tag;
        EXPECT_EQ(i->flags, want.flags) << want.tag;
        EXPECT_EQ(i->row, want.row) << want.tag;
        EXPECT_EQ(i->col, 0) << want.tag;
        // Items without a command of their own open a sub-menu or just close theirs.
        bool command = !(want.tag < 100 || (want.tag >= 300 && want.tag < 400) || want.tag == 501 ||
                         want.tag == 700 || want.tag == 701);
        EXPECT_EQ(i->select != nullptr, command) << want.tag;
    }
}

// Checks each box's corners and starting item, along with the attributes every box shares.
TEST_F(MenuTree, BoxesAndWhereTheBarStarts) {
    struct Box {
        int owner; // the item whose sub-menu it is; 0 for the main menu
        int top, left, bottom, right;
        int starttag;
    };
    const Box boxes[] = {
        {0, 2, 4, 10, 15, 1},       {1, 4, 6, 7, 36, 101},      {2, 5, 6, 9, 28, 202},
        {3, 6, 6, 13, 23, 300},     {300, 8, 8, 13, 17, 3000},  {301, 9, 8, 16, 30, 3004},
        {302, 10, 8, 14, 23, 3010}, {305, 13, 8, 18, 26, 3015}, {4, 7, 6, 13, 41, 400},
        {5, 8, 6, 11, 39, 501},     {6, 9, 6, 12, 17, 600},     {7, 10, 6, 13, 12, 701},
        {700, 12, 8, 15, 18, 7000},
    };
    cfgdefinemenu();
    for (const Box& b : boxes) {
        // Owner 0 means the main menu, which is the current menu right after it is defined.
        const MenuRecord* m = b.owner ? twmenufind(b.owner)->submenu : twcurmenu;
        ASSERT_NE(m, nullptr) << b.owner;
        EXPECT_EQ(m->top, b.top) << b.owner;
        EXPECT_EQ(m->left, b.left) << b.owner;
        EXPECT_EQ(m->bottom, b.bottom) << b.owner;
        EXPECT_EQ(m->right, b.right) << b.owner;
        EXPECT_EQ(m->starttag, b.starttag) << b.owner;
        EXPECT_EQ(m->boxtype, 3) << b.owner;
        // The bar spans the box between its borders: the main menu has left 4 and right 15, so the
        // width is 10.
        EXPECT_EQ(m->width, b.right - b.left - 1) << b.owner; // the bar fills the box
        EXPECT_EQ(m->textcol, 1) << b.owner;
        EXPECT_EQ(m->borderattr, 0x04) << b.owner;
        EXPECT_EQ(m->barattr, 0x4F) << b.owner;
    }
}

TEST_F(MenuTree, SettingItemsFollowTheBlock) {
    cfgblock.mixedCase = 0;
    // Only zero gives LPT1, so 7 shows LPT2.
    cfgblock.printerPort = 7; // any non-zero port is the second
    cfgblock.ibmGraphics = 0;
    // Each flag that is set shows On and each one that is clear shows Off, Direct and Color
    // included.
    cfgblock.videoFlags = VIDEO_BIOS | VIDEO_MONO | VIDEO_SNOW;
    cfgdefinemenu();
    EXPECT_STREQ(twmenufind(TAG_MIXEDCASE)->text, "Mixed Case Data Entry : Off ");
    EXPECT_STREQ(twmenufind(TAG_PORT)->text, "Port         : LPT2");
    EXPECT_STREQ(twmenufind(TAG_GRAPHICS)->text, "IBM Graphics : Off ");
    EXPECT_STREQ(twmenufind(TAG_DIRECT)->text, "Direct Screen Writing      : Off ");
    EXPECT_STREQ(twmenufind(TAG_BIOS)->text, "BIOS Screen Writing        : On  ");
    EXPECT_STREQ(twmenufind(TAG_COLORTEXT)->text, "Color Text Attributes      : Off ");
    EXPECT_STREQ(twmenufind(TAG_MONO)->text, "Monochrome Text Attributes : On  ");
    EXPECT_STREQ(twmenufind(TAG_SNOW)->text, "CGA Snow Elimination       : On  ");
}

TEST_F(MenuTree, TogglesRewriteTheirItemsAndMarkThemForRedrawing) {
    cfgdefinemenu();
    // The flags are cleared so that only the toggles below can set them again.
    for (const Item& i : items)
        twmenufind(i.tag)->redraw = false;

    // From the factory value of 1, the toggle gives 0 and marks the item for redrawing.
    cfgdatabase(TAG_MIXEDCASE);
    EXPECT_EQ(+cfgblock.mixedCase, 0);
    EXPECT_STREQ(twmenufind(TAG_MIXEDCASE)->text, "Mixed Case Data Entry : Off ");
    EXPECT_TRUE(twmenufind(TAG_MIXEDCASE)->redraw);
    cfgdatabase(TAG_MIXEDCASE);
    EXPECT_EQ(+cfgblock.mixedCase, 1);
    EXPECT_STREQ(twmenufind(TAG_MIXEDCASE)->text, "Mixed Case Data Entry : On  ");

    // The port goes from 0 to 1 and the text changes from LPT1 to LPT2.
    cfgprinter(TAG_PORT);
    EXPECT_EQ(+cfgblock.printerPort, 1);
    EXPECT_STREQ(twmenufind(TAG_PORT)->text, "Port         : LPT2");
    cfgprinter(TAG_GRAPHICS);
    EXPECT_EQ(+cfgblock.ibmGraphics, 0);
    EXPECT_STREQ(twmenufind(TAG_GRAPHICS)->text, "IBM Graphics : Off ");

    // BIOS writing on: Direct and Snow show Off; the Color items are left alone.
    cfgblock.videoFlags |= VIDEO_SNOW;
    // Brings the item texts in line with the Snow flag set just above, before the redraw flags are
    // cleared.
    cfgshowsettings();
    for (int tag : {TAG_DIRECT, TAG_BIOS, TAG_COLORTEXT, TAG_MONO, TAG_SNOW})
        twmenufind(tag)->redraw = false;
    cfgvideo(TAG_BIOS);
    // Choosing BIOS writing clears both Direct and Snow while the Color flag stays set.
    EXPECT_EQ(cfgblock.videoFlags, VIDEO_BIOS | VIDEO_COLOR);
    EXPECT_STREQ(twmenufind(TAG_DIRECT)->text, "Direct Screen Writing      : Off ");
    EXPECT_STREQ(twmenufind(TAG_BIOS)->text, "BIOS Screen Writing        : On  ");
    EXPECT_STREQ(twmenufind(TAG_SNOW)->text, "CGA Snow Elimination       : Off ");
    EXPECT_TRUE(twmenufind(TAG_DIRECT)->redraw);
    EXPECT_TRUE(twmenufind(TAG_SNOW)->redraw);
    // Items whose text does not change are not marked for redrawing.
    EXPECT_FALSE(twmenufind(TAG_COLORTEXT)->redraw);
    // The toggle also switches the running video output to BIOS writing.
    EXPECT_TRUE(twvideo.biosoutput);
}

} // namespace
