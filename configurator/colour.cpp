// The colour items' command: the chart or the fill-character list, with the sample kept
// up to date and a clock on the sample's menu bar.
#include "configurator/colour.h"

#include "configurator/colourchart.h"
#include "configurator/exits.h"
#include "configurator/menutree.h"
#include "configurator/sample.h"
#include "configurator/state.h"
#include "toolkit/keyboard.h"
#include "toolkit/picklist.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <algorithm>
#include <cstring>
#include <iterator>

bool cfgfillmode = false;

namespace {

// The item being edited and the value it shows now.
int editing = 0;
int currentvalue = 0;

// While the window sample is up, the time on its menu bar, as the catalogue shows it on
// its own.
void clockidle() {
    if (!cfgsampleshowing()) return;
    ConfigBlock look = cfglook(editing, currentvalue);
    const char* now = twtimestr(3);
    twputstrat(7, 67, look.clockAttr, now);
    twputcharat(7, 67 + static_cast<int>(std::strlen(now)), look.menuWindowAttr, ' ');
}

// Every code from 1 to 254 is offered but those a PC's console output acts on (bell,
// backspace, tab, line feed, carriage return, end of file, escape), the blank (which comes
// first) and the double quote.
constexpr unsigned char notoffered[] = {7, 8, 9, 10, 13, 26, 27, 32, 34};
constexpr int fillcount = 1 + 254 - static_cast<int>(std::size(notoffered));

struct FillList {
    char chars[fillcount][2] = {};
    const char* items[fillcount + 1] = {}; // ends with NULL
    FillList() {
        int n = 0;
        chars[n++][0] = ' ';
        for (int code = 1; code <= 254; ++code)
            if (std::find(std::begin(notoffered), std::end(notoffered), code) ==
                std::end(notoffered))
                chars[n++][0] = static_cast<char>(code);
        for (int i = 0; i < fillcount; ++i)
            items[i] = chars[i];
    }
};

} // namespace

const char* const* cfgfillentries() {
    static const FillList list;
    return list.items;
}

namespace {

void choosefill() {
    const char* const* items = cfgfillentries();
    cfgfillmode = true;
    int chosen = twpicklist(2, 4, 15, 75, 0, cfgown.menuBorderAttr, cfgown.menuTextAttr,
                            cfgown.menuSelectionBarAttr, items, 0, cfgmenuopen);
    cfgfillmode = false;
    if (chosen < 0) {
        cfgcheck(twerror);
    } else {
        currentvalue = static_cast<unsigned char>(items[chosen][0]);
        cfgblock.fillChar = static_cast<uint8_t>(currentvalue);
    }
    cfgsampleshow(cfgfillitem, cfgblock);
    twwaitkey();
}

} // namespace

void cfgcolor(int c) {
    if (c < 0 || c >= cfgcolouritems) cfgfatal(CFGEXIT_BADTAG);
    editing = c;
    twidlehook = clockidle;
    cfghidemouse();
    if (c == cfgfillitem) {
        currentvalue = cfgblock.fillChar;
        choosefill();
    } else {
        if (c >= cfgfirsthelpitem) twidlehook = nullptr;
        const CfgColourItem& item = cfgcolouritem(c);
        int previous = cfgcolourvalue(cfgblock, c);
        currentvalue = previous;
        int chosen = cfgcolourchart(item.text, previous, [c](int value) {
            currentvalue = value;
            cfgsampleshow(c, cfglook(c, value));
        });
        cfgsetcolourvalue(cfgblock, c, chosen);
    }
    cfgsamplehide(c);
    twidlehook = nullptr;
    cfgshowmouse();
}
