// The main menu tree as defined, item by item: texts, places, flags, the status-line
// functions and the command each item runs.
#include "catalogue/entry.h"
#include "catalogue/view.h"
#include "config/factory.h"
#include "output/report.h"
#include "platform/headless_console.h"
#include "programs/spinfile/mainmenu.h"
#include "shell/app.h"
#include "shell/statusline.h"
#include "toolkit/menus.h"
#include "toolkit/screen.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Each test runs against a headless console with video state reset and the factory configuration
// block. TearDown detaches the console and restores the factory block, so a test that changes
// appconfig does not leak into the next one.
class MenuTree : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setconsole(&console);
        twvideoinit();
        // Menu attributes are compared against appconfig in the next test, so it must start from a
        // known block.
        appconfig = cfgfactoryblock();
    }
    void TearDown() override {
        platform::setconsole(nullptr);
        appconfig = cfgfactoryblock();
    }
    platform::HeadlessConsole console;
};

// Each value names the pair of status-line functions an item should carry, mapped by the switch
// below. NOLINE means no functions at all. QUITITEM pairs the first-level before function with the
// quit-specific after function.
enum Status { NOLINE, BAR, FIRST, QUITITEM, ROLODEX, SECOND };

// One expected item. The tag is the key passed to twmenufind, row and col are its place inside its
// own menu, and every other field is compared one to one with the MenuItem found.
struct Item {
    int tag;
    const char* text;
    char qchar;
    int flags;
    int helpcat;
    int row, col;
    Status status;
};

// Every item of the tree but the print order items, which the next test walks.
const Item items[] = {
    {1, "File", 'F', 0x01, 2, 0, 2, BAR},           {2, "Add", 'A', 0, 3, 0, 11, BAR},
    {3, "Browse", 'B', 0x01, 5, 0, 19, BAR},        {4, "Locate", 'L', 0x01, 6, 0, 30, BAR},
    {5, "Print", 'P', 0x01, 7, 0, 41, BAR},         {6, "Tools", 'T', 0x01, 8, 0, 51, BAR},
    {7, "Quit", 'Q', 0x01, 9, 0, 61, BAR},          {100, "Load", 'L', 0x04, 10, 0, 0, FIRST},
    {101, "Create", 'r', 0x04, 11, 1, 0, FIRST},    {102, "Copy", 'C', 0x04, 12, 2, 0, FIRST},
    {103, "Append", 'A', 0x04, 13, 3, 0, FIRST},    {104, "Count", 'o', 0x04, 14, 4, 0, FIRST},
    {105, "Drive", 'D', 0x04, 15, 5, 0, FIRST},     {106, "Directory", 'i', 0x04, 16, 6, 0, FIRST},
    {107, "OS shell ", 's', 0x10, 17, 7, 0, FIRST}, {108, "About", 'b', 0x10, 18, 8, 0, FIRST},
    {300, "Artist", 'A', 0x10, 5, 0, 0, NOLINE},    {301, "Title", 'T', 0x10, 5, 1, 0, NOLINE},
    {302, "Category", 'C', 0x10, 5, 2, 0, NOLINE},  {303, "Year", 'Y', 0x10, 5, 3, 0, NOLINE},
    {304, "Label", 'L', 0x10, 5, 4, 0, NOLINE},     {305, "Format", 'F', 0x10, 5, 5, 0, NOLINE},
    {306, "Date", 'D', 0x10, 19, 6, 0, NOLINE},     {400, "Record", 'R', 0x04, 6, 0, 0, FIRST},
    {4000, "Find", 'F', 0x04, 6, 0, 0, SECOND},     {4001, "Scan", 'S', 0x04, 6, 1, 0, SECOND},
    {401, "Song", 'S', 0x04, 6, 1, 0, FIRST},       {4002, "Find", 'F', 0x04, 6, 0, 0, SECOND},
    {4003, "Scan", 'S', 0x04, 6, 1, 0, SECOND},     {500, "Printer", 'P', 0x04, 7, 0, 0, FIRST},
    {5000, "Detail", 'D', 0x04, 7, 0, 0, NOLINE},   {5001, "Summary", 'S', 0x04, 7, 1, 0, NOLINE},
    {5002, "Rolodex", 'R', 0x04, 7, 2, 0, ROLODEX}, {501, "File   ", 'F', 0x04, 7, 1, 0, FIRST},
    {5003, "Detail", 'D', 0x04, 7, 0, 0, NOLINE},   {5004, "Summary", 'S', 0x04, 7, 1, 0, NOLINE},
    {600, "Rebuild", 'R', 0x04, 23, 0, 0, FIRST},   {601, "Compress", 'C', 0x04, 24, 1, 0, FIRST},
    {700, "Yes", 'Y', 0x10, 9, 0, 0, QUITITEM},     {701, "No", 'N', 0x10, 9, 1, 0, QUITITEM},
};

// The tree is defined once and each listed item is checked field by field. A missing tag stops at
// the ASSERT, because every later check would dereference the null it returned.
TEST_F(MenuTree, EveryItemAsDefined) {
    appdefinemenu();
    for (const Item& want : items) {
        MenuItem* i = twmenufind(want.tag);
        ASSERT_NE(i, nullptr) << want.tag;
        EXPECT_STREQ(i->text, want.text) << want.tag;
        EXPECT_EQ(i->qchar, want.qchar) << want.tag;
        EXPECT_EQ(i->flags, want.flags) << want.tag;
        EXPECT_EQ(i->helpcat, want.helpcat) << want.tag;
        EXPECT_EQ(i->row, want.row) << want.tag;
        EXPECT_EQ(i->col, want.col) << want.tag;
        // No item in the tree is expected to have a hotkey.
        EXPECT_EQ(i->hotkey, 0) << want.tag;
        // Both start null, so a NOLINE item must carry no before or after function.
        TwFunc before = nullptr, after = nullptr;
        switch (want.status) {
        case NOLINE:
            break;
        case BAR:
            before = appbarstatus, after = appbarstatusoff;
            break;
        case FIRST:
            before = appfirststatus, after = appfirststatusoff;
            break;
        case QUITITEM:
            before = appfirststatus, after = appquitstatusoff;
            break;
        case ROLODEX:
            before = approlodexstatus, after = approlodexstatusoff;
            break;
        case SECOND:
            before = appsecondstatus, after = appsecondstatusoff;
            break;
        }
        EXPECT_EQ(i->before, before) << want.tag;
        EXPECT_EQ(i->after, after) << want.tag;
    }
    // Only the items that run a command directly are checked here. No, tag 701, has no select
    // function, so choosing it runs nothing.
    EXPECT_EQ(twmenufind(700)->select, appexit);
    EXPECT_EQ(twmenufind(701)->select, nullptr);
    EXPECT_EQ(twmenufind(107)->select, appshell);
    EXPECT_EQ(twmenufind(108)->select, appsysinfo);
    EXPECT_EQ(twmenufind(2)->select, catentry);
    // Every Browse item and the Find and Scan of Locate go through the one dispatcher.
    for (int tag : {300, 301, 302, 303, 304, 305, 306, 4000, 4001, 4002, 4003})
        EXPECT_EQ(twmenufind(tag)->select, catbrowse) << tag;
}

// Checks each menu's frame, item tag range, type and attributes. It then checks the thirty
// print-order items, tags 5500 to 5529, which the item table above leaves out.
TEST_F(MenuTree, MenusAndTheirPlaces) {
    // starttag is the tag of the menu's first item. Detail's menu, owned by 5000, starts at 5500,
    // and each later print-order menu starts six tags on: 5506, 5512, 5518, 5524.
    struct Menu {
        int owner; // the item whose menu it is; 0 for the bar
        int top, left, bottom, right, boxtype, starttag, type, width, textcol;
    };
    // The bar has owner 0, boxtype 5 and type 0x01. The Quit menu, owned by item 7, has type 0x08
    // and starts at 701. The other pull-downs have type 0x28.
    const Menu menus[] = {
        {0, 0, 0, 0, 79, 5, 1, 0x01, 0, 0},          {1, 1, 1, 11, 13, 0, 100, 0x28, 13, 1},
        {3, 1, 18, 9, 29, 0, 300, 0x28, 12, 1},      {4, 1, 29, 4, 38, 0, 400, 0x28, 10, 1},
        {400, 3, 31, 6, 38, 0, 4000, 0x28, 8, 1},    {401, 4, 31, 7, 38, 0, 4002, 0x28, 8, 1},
        {5, 1, 40, 4, 50, 0, 500, 0x28, 10, 1},      {500, 3, 42, 7, 52, 0, 5000, 0x28, 12, 1},
        {5000, 5, 44, 12, 55, 0, 5500, 0x28, 12, 1}, {5001, 6, 44, 13, 55, 0, 5506, 0x28, 12, 1},
        {5002, 7, 44, 14, 55, 0, 5512, 0x28, 12, 1}, {501, 4, 42, 7, 52, 0, 5003, 0x28, 12, 1},
        {5003, 6, 44, 13, 55, 0, 5518, 0x28, 12, 1}, {5004, 7, 44, 14, 55, 0, 5524, 0x28, 12, 1},
        {6, 1, 50, 4, 61, 0, 600, 0x28, 10, 1},      {7, 1, 60, 4, 66, 0, 701, 0x08, 6, 1},
    };
    appdefinemenu();
    // Attributes are read from the live block rather than written as constants, so the test
    // follows whatever the factory block holds.
    const ConfigBlock& c = appconfig;
    for (const Menu& want : menus) {
        // The bar belongs to no item, so it is reached as the parent of the File menu.
        MenuRecord* m =
            want.owner ? twmenufind(want.owner)->submenu : twmenufind(1)->submenu->parent;
        ASSERT_NE(m, nullptr) << want.owner;
        EXPECT_EQ(m->top, want.top) << want.owner;
        EXPECT_EQ(m->left, want.left) << want.owner;
        EXPECT_EQ(m->bottom, want.bottom) << want.owner;
        EXPECT_EQ(m->right, want.right) << want.owner;
        EXPECT_EQ(m->boxtype, want.boxtype) << want.owner;
        EXPECT_EQ(m->starttag, want.starttag) << want.owner;
        EXPECT_EQ(m->type, want.type) << want.owner;
        // The toolkit fits the item width to the frame's interior.
        int interior = want.right - want.left + 1 - (want.boxtype == 5 ? 0 : 2);
        // For the File menu, left 1 and right 13 give 13 - 1 + 1 - 2 = 11 interior columns, so the
        // listed width 13 is expected as 11. The bar, boxtype 5, keeps all 80 columns and its
        // width 0.
        EXPECT_EQ(m->width, std::min(want.width, interior)) << want.owner;
        EXPECT_EQ(m->textcol, want.textcol) << want.owner;
        // Only pull-down menus run appshadow when they open; the bar has no open function.
        EXPECT_EQ(m->open, want.owner ? appshadow : nullptr) << want.owner;
        // Every menu, the bar included, takes the same six attributes from the configuration
        // block.
        EXPECT_EQ(m->borderattr, int{c.menuBorderAttr}) << want.owner;
        EXPECT_EQ(m->winattr, int{c.menuWindowAttr}) << want.owner;
        EXPECT_EQ(m->normalattr, int{c.menuTextAttr}) << want.owner;
        EXPECT_EQ(m->quickattr, int{c.menuQuickSelAttr}) << want.owner;
        EXPECT_EQ(m->offattr, int{c.menuNonSelectableAttr}) << want.owner;
        EXPECT_EQ(m->barattr, int{c.menuSelectionBarAttr}) << want.owner;
    }
    // The print order menus: the same six items, tags numbered on across the five menus.
    const char* orders[] = {"Artist", "Title", "Category", "Year", "Label", "Format"};
    const char qchars[] = "ATCYLF";
    // The remainder of the tag minus 5500, divided by six, gives the order's name, quick character
    // and row. For example, 5513 leaves 13 % 6 = 1, so it is Title on row 1 of the Rolodex menu,
    // which starts at 5512.
    for (int tag = 5500; tag < 5530; ++tag) {
        MenuItem* i = twmenufind(tag);
        ASSERT_NE(i, nullptr) << tag;
        int order = (tag - 5500) % 6;
        EXPECT_STREQ(i->text, orders[order]) << tag;
        EXPECT_EQ(i->qchar, qchars[order]) << tag;
        EXPECT_EQ(i->row, order) << tag;
        EXPECT_EQ(i->flags, 0x04) << tag;
        EXPECT_EQ(i->helpcat, 7) << tag;
        EXPECT_EQ(i->select, rptmenu) << tag;
    }
    // A tag of 5530 would open a sixth block of orders; its absence shows the numbering stops
    // after the five menus.
    EXPECT_EQ(twmenufind(5530), nullptr);
}

} // namespace
