/*
 * Builds the program's whole menu tree through the toolkit's begin, item and end calls, and keeps
 * the setting items' On/Off texts in step with the working block. Each sub-menu's builder is
 * called right after the item that opens it, before that box's next item, so the nesting of calls
 * is the nesting of menus. Selecting an item calls into the colour, setting, list-editor or exit
 * commands. The setting texts are writable arrays that cfgshowsettings rewrites in place, marking
 * the items whose text changed.
 */
#include "configurator/menutree.h"

#include "configurator/colour.h"
#include "configurator/editlist.h"
#include "configurator/exits.h"
#include "configurator/settings.h"
#include "configurator/state.h"
#include "toolkit/menus.h"
#include "toolkit/windows.h"

#include <cstring>

namespace {

// The setting items' texts, rewritten in their last four characters.
char mixedtext[] = "Mixed Case Data Entry : On  ";
char porttext[] = "Port         : LPT1";
char graphicstext[] = "IBM Graphics : On  ";
char directtext[] = "Direct Screen Writing      : On  ";
char biostext[] = "BIOS Screen Writing        : On  ";
char colortext[] = "Color Text Attributes      : On  ";
char monotext[] = "Monochrome Text Attributes : On  ";
char snowtext[] = "CGA Snow Elimination       : On  ";

// Every menu box: its items fill the interior with one blank before the text.
struct Box {
    // The frame's screen corners, inclusive; end() takes the interior as right - left - 1 columns,
    // for example 36 - 6 - 1 = 29 for the Database box.
    int top, left, bottom, right;
};

void begin(const Box& b) {
    cfgcheck(twmenubegin(b.top, b.left, b.bottom, b.right, 3,
                         cfgpair(cfgown.menuBorderAttr, cfgown.menuWindowAttr), cfgmenuopen));
}

// starttag is the item the selection bar starts on: the Reset box starts on No, and the Quit box
// starts on No as well.
void end(const Box& b, int starttag) {
    int interior = b.right - b.left - 1;
    cfgcheck(twmenuend(starttag, MENU_VERTICAL, interior, 1,
                       cfgpair(cfgown.menuTextAttr, cfgown.menuQuickSelAttr),
                       cfgown.menuNonSelectableAttr, cfgown.menuSelectionBarAttr));
}

// row is the item's row inside the box, counted from 0.
void item(int row, const char* text, char qchar, int tag, int flags, TwFunc select) {
    cfgcheck(twmenuitem(row, 0, text, qchar, tag, flags, select, 0, 0));
}

// One function per colour item: a menu's select function takes no arguments, so each instantiation
// carries its own item number C into cfgcolor.
template <int C> void colouritem() {
    cfgcolor(C);
}
// Indexed by colour item number, so colourselect[c] must be colouritem<c> for each of 0-18.
constexpr TwFunc colourselect[cfgcolouritems] = {
    colouritem<0>,  colouritem<1>,  colouritem<2>,  colouritem<3>,  colouritem<4>,
    colouritem<5>,  colouritem<6>,  colouritem<7>,  colouritem<8>,  colouritem<9>,
    colouritem<10>, colouritem<11>, colouritem<12>, colouritem<13>, colouritem<14>,
    colouritem<15>, colouritem<16>, colouritem<17>, colouritem<18>};

// A colour item: its text and letter come from the colour table.
void colour(int row, int c) {
    const CfgColourItem& ci = cfgcolouritem(c);
    // The tag is TAG_COLOR plus the colour number, so the two stay in step.
    item(row, ci.text, ci.qchar, TAG_COLOR + c, 0, colourselect[c]);
}

// A sub-menu of colour items, numbered from first to last.
void coloursubmenu(const Box& b, int first, int last) {
    begin(b);
    // Rows count from 0 inside the sub-menu: the Menus box lists colour items 4-9 on rows 0-5.
    for (int c = first; c <= last; ++c)
        colour(c - first, c);
    end(b, TAG_COLOR + first);
}

void databasemenu() {
    const Box b{4, 6, 7, 36};
    begin(b);
    item(0, mixedtext, 'M', TAG_MIXEDCASE, 0, [] { cfgdatabase(TAG_MIXEDCASE); });
    item(1, "Default File Name", 'N', TAG_DBNAME, 0, [] { cfgdatabase(TAG_DBNAME); });
    end(b, TAG_DBNAME);
}

void printermenu() {
    const Box b{5, 6, 9, 28};
    begin(b);
    item(0, porttext, 'P', TAG_PORT, 0, [] { cfgprinter(TAG_PORT); });
    item(1, graphicstext, 'G', TAG_GRAPHICS, 0, [] { cfgprinter(TAG_GRAPHICS); });
    item(2, "Default File Name", 'N', TAG_FILENAME, 0, [] { cfgprinter(TAG_FILENAME); });
    end(b, TAG_FILENAME);
}

void colorsmenu() {
    const Box b{6, 6, 13, 23};
    begin(b);
    item(0, "Windows", 'W', TAG_COLORWINDOWS, 0, nullptr);
    // The Windows sub-menu is defined right after its item, before the next item of the Colors
    // box.
    coloursubmenu({8, 8, 13, 17}, 0, 3);
    item(1, "Menus", 'M', TAG_COLORMENUS, 0, nullptr);
    coloursubmenu({9, 8, 16, 30}, 4, 9);
    item(2, "Input Fields", 'I', TAG_COLORINPUT, 0, nullptr);
    coloursubmenu({10, 8, 14, 23}, 10, 12);
    // Clock and Fill Character are direct items of the Colors box, with no sub-menu.
    colour(3, 13);
    colour(4, 14);
    item(5, "Help          ", 'H', TAG_COLORHELP, 0, nullptr);
    coloursubmenu({13, 8, 18, 26}, 15, 18);
    end(b, TAG_COLORWINDOWS);
}

void videomenu() {
    const Box b{7, 6, 13, 41};
    begin(b);
    item(0, directtext, 'D', TAG_DIRECT, 0, [] { cfgvideo(TAG_DIRECT); });
    item(1, biostext, 'B', TAG_BIOS, 0, [] { cfgvideo(TAG_BIOS); });
    item(2, colortext, 'C', TAG_COLORTEXT, 0, [] { cfgvideo(TAG_COLORTEXT); });
    item(3, monotext, 'M', TAG_MONO, 0, [] { cfgvideo(TAG_MONO); });
    item(4, snowtext, 'S', TAG_SNOW, 0, [] { cfgvideo(TAG_SNOW); });
    end(b, TAG_DIRECT);
}

void resetmenu() {
    const Box b{8, 6, 11, 39};
    begin(b);
    item(0, "Yes - Restore Factory Settings", 'Y', TAG_RESETYES, MENU_CLOSEFIRST, cfgreset);
    item(1, "No  - Continue w/User Settings", 'N', TAG_RESETNO, MENU_CLOSEFIRST, nullptr);
    end(b, TAG_RESETNO);
}

void listmenu() {
    const Box b{9, 6, 12, 17};
    begin(b);
    item(0, "Category", 'C', TAG_CATEGORY, MENU_CLOSE, [] { cfgeditlist(TAG_CATEGORY); });
    item(1, "Format", 'F', TAG_FORMAT, MENU_CLOSE, [] { cfgeditlist(TAG_FORMAT); });
    end(b, TAG_CATEGORY);
}

void quitmenu() {
    const Box b{10, 6, 13, 12};
    begin(b);
    // Yes only opens the Save / No Save sub-menu defined right after it; those two items end the
    // program.
    item(0, "Yes ", 'Y', TAG_QUITYES, 0, nullptr);
    const Box save{12, 8, 15, 18};
    begin(save);
    item(0, "Save   ", 'S', TAG_SAVE, MENU_CLOSEFIRST, [] { cfgsave(); });
    item(1, "No Save", 'N', TAG_NOSAVE, MENU_CLOSEFIRST, [] { cfgquit(); });
    end(save, TAG_SAVE);
    item(1, "No  ", 'N', TAG_QUITNO, MENU_CLOSEFIRST, nullptr);
    end(b, TAG_QUITNO);
}

// Rewrites the last four characters of a setting item's text; an item whose text changes
// is marked to be redrawn once the running command returns.
void settext(int tag, char* text, const char* last4) {
    // The text must be at least four characters long. Each value passed is exactly four
    // characters: "On  ", "Off ", "LPT1" or "LPT2".
    char* tail = text + std::strlen(text) - 4;
    // An unchanged text returns without marking, so only items that changed are redrawn.
    if (std::memcmp(tail, last4, 4) == 0) return;
    std::memcpy(tail, last4, 4);
    if (MenuItem* i = twmenufind(tag)) i->redraw = true;
}

const char* onoff(bool on) {
    return on ? "On  " : "Off ";
}

} // namespace

void cfgdefinemenu() {
    // Called before any item is made, so the setting texts already match the loaded block.
    cfgshowsettings();
    const Box b{2, 4, 10, 15};
    begin(b);
    item(0, "Database", 'D', TAG_DATABASE, 0, nullptr);
    databasemenu();
    item(1, "Printer  ", 'P', TAG_PRINTER, 0, nullptr);
    printermenu();
    item(2, "Colors", 'C', TAG_COLORS, 0, nullptr);
    colorsmenu();
    item(3, "Video", 'V', TAG_VIDEO, 0, nullptr);
    videomenu();
    item(4, "Reset", 'R', TAG_RESET, 0, nullptr);
    resetmenu();
    item(5, "Menu", 'M', TAG_MENU, 0, nullptr);
    listmenu();
    item(6, "Quit", 'Q', TAG_QUIT, 0, nullptr);
    quitmenu();
    end(b, TAG_DATABASE);
}

void cfgshowsettings() {
    const ConfigBlock& b = cfgblock;
    // Any non-zero byte shows On; likewise any non-zero printerPort shows LPT2.
    settext(TAG_MIXEDCASE, mixedtext, onoff(b.mixedCase != 0));
    settext(TAG_PORT, porttext, b.printerPort ? "LPT2" : "LPT1");
    settext(TAG_GRAPHICS, graphicstext, onoff(b.ibmGraphics != 0));
    // Each video setting is one bit of videoFlags, tested on its own.
    settext(TAG_DIRECT, directtext, onoff(b.videoFlags & VIDEO_DIRECT));
    settext(TAG_BIOS, biostext, onoff(b.videoFlags & VIDEO_BIOS));
    settext(TAG_COLORTEXT, colortext, onoff(b.videoFlags & VIDEO_COLOR));
    settext(TAG_MONO, monotext, onoff(b.videoFlags & VIDEO_MONO));
    settext(TAG_SNOW, snowtext, onoff(b.videoFlags & VIDEO_SNOW));
}

void cfgmenuopen() {
    cfgshadow();
    // The fill-character list uses this open function too (choosefill passes it to twpicklist).
    // cfgfillmode is set only around that call, so only that list's frame gets the title; every
    // menu box gets the shadow.
    if (cfgfillmode) cfgcheck(twbordertext("Fill Character", 0, 28, cfgown.windowTitleAttr));
}
