/*
 * Keeps two sample windows, one for the window items and one for the help items, each opened once
 * and afterwards raised or unhidden. Showing draws a sample in the colours passed in. Hiding first
 * redraws it in the working block's colours, so its hidden image matches the stored settings, and
 * then hides it. A flag records whether the window sample is up.
 */
#include "configurator/sample.h"

#include "configurator/colour.h"
#include "configurator/state.h"
#include "configurator/title.h"
#include "toolkit/windows.h"

#include <string>

namespace {

constexpr int top = 6, left = 40, bottom = 21, right = 74;
// Columns inside the border: 74 - 40 - 1 = 33, so the menu bar fills interior columns 0 to 32.
constexpr int interiorwidth = right - left - 1;

// A sample album in the little entry form, each padded to 19 characters.
const char sampletitle[] = "Midnight Harbour   ";
const char sampleartist[] = "Lena Vasquez Trio  ";

int windowhandle = 0;
int helphandle = 0;
bool windowshowing = false;

// Opens the sample window the first time, shows it again later; either way on top. A
// window that is gone (all windows closed) is made again.
void bringup(int& handle, const ConfigBlock& look) {
    // Activation alone covers a window that is already visible. A handle that can be neither
    // activated nor unhidden is taken as gone, and a new window is opened in its place.
    if (handle && (twactivate(handle) == TW_OK || twunhide(handle) == TW_OK)) return;
    handle =
        twopen(top, left, bottom, right, 0, cfgpair(look.windowBorderAttr, look.windowTextAttr));
    if (!handle) cfgcheck(twerror);
}

void drawwindowsample(const ConfigBlock& k) {
    const int fill = k.fillChar;
    // Recolouring the frame first lets the same window follow each new border and text attribute
    // as the user steps through items.
    cfgcheck(twrecolor(k.windowBorderAttr, k.windowTextAttr));
    twclear(k.windowTextAttr);
    twtitle("[ Sample Window ]", 2, k.windowTitleAttr);
    twfill(1, 1, 7, 31, fill, k.windowTextAttr);

    // The menu bar along the top, with its File menu pulled down.
    twfill(0, 0, 0, interiorwidth - 1, ' ', k.menuWindowAttr);
    twprintat(0, 2, k.menuSelectionBarAttr, "File");
    twputcat(0, 14, k.menuQuickSelAttr, 'U');
    twprintat(0, 15, k.menuTextAttr, "pdate");
    twbox(1, 1, 5, 11, 0, k.menuBorderAttr);
    twprintat(2, 2, k.menuSelectionBarAttr, " Load    ");
    twprintat(3, 2, k.menuNonSelectableAttr, " Create  ");
    twputcat(4, 2, k.menuTextAttr, ' ');
    twputcat(4, 3, k.menuQuickSelAttr, 'D');
    twprintat(4, 4, k.menuTextAttr, "rive   ");
    // Its shadow keeps the fill character beneath it.
    twfill(2, 12, 6, 13, fill, k.windowShadowAttr);
    twfill(6, 3, 6, 11, fill, k.windowShadowAttr);

    twprintat(3, 16, k.windowTextAttr, "             ");
    twprintat(4, 16, k.windowTextAttr, " Window Text ");
    twprintat(5, 16, k.windowTextAttr, "             ");

    // A dialog with a little entry form.
    twbox(8, 1, 13, 31, 2, k.windowBorderAttr);
    twprintat(10, 4, k.inputDescriptionAttr, "Title:");
    twprintat(11, 3, k.inputDescriptionAttr, "Artist:");
    twprintat(10, 11, k.inputTextAttr, sampletitle);
    twprintat(11, 11, k.inputFieldAttr, sampleartist);
}

void drawhelpsample(const ConfigBlock& k) {
    cfgcheck(twrecolor(k.helpWindowAttr, k.helpWindowAttr));
    twclear(k.helpWindowAttr);
    twtitle("[ Help ]", 2, k.helpWindowAttr);
    twcenter(1, k.helpTextAttr, "Opaltune");
    twcenter(2, k.helpTextAttr, cfgnotice().c_str());
    twcenter(3, k.helpTextAttr, std::string(31, '\xC4').c_str());
    twprintat(5, 2, k.helpTextAttr, "Sample Text:");
    twprintat(7, 4, k.helpTextAttr, "Press F1 at any time for");
    twcenter(8, k.helpTextAttr, "context-sensitive help");
    twprintat(11, 2, k.helpTextAttr, "See Also:");
    twprintat(11, 13, k.helpSelectionBarAttr, "About");
    twprintat(12, 13, k.helpReferencedTextAttr, "Help Index");
}

// Items from cfgfirsthelpitem upward belong to the help sample; those below it belong to the
// window sample.
bool helpitem(int c) {
    return c >= cfgfirsthelpitem;
}

} // namespace

void cfgsampleshow(int c, const ConfigBlock& look) {
    if (helpitem(c)) {
        bringup(helphandle, look);
        drawhelpsample(look);
    } else {
        bringup(windowhandle, look);
        drawwindowsample(look);
        windowshowing = true;
    }
}

void cfgsamplehide(int c) {
    int handle = helpitem(c) ? helphandle : windowhandle;
    // There is nothing to hide when the sample was never made or can no longer be activated.
    if (!handle || twactivate(handle) != TW_OK) return;
    if (helpitem(c))
        drawhelpsample(cfgblock);
    else
        drawwindowsample(cfgblock);
    cfgcheck(twhide());
    if (!helpitem(c)) windowshowing = false;
}

bool cfgsampleshowing() {
    return windowshowing;
}
