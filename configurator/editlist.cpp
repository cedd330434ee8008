#include "configurator/editlist.h"

#include "configurator/menutree.h"
#include "configurator/state.h"
#include "configurator/textfield.h"
#include "toolkit/forms.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstring>
#include <string>

namespace {

constexpr int editedentries = cfglistentries - 1; // the terminator entry is never touched

// Edits the ten entries of a list of `width`-byte entries in a window whose interior is
// as wide as an entry's text.
template <size_t W> void editentries(int top, char (&list)[cfglistentries][W]) {
    const std::string picture(W - 1, '*');
    char before[cfglistentries][W];
    std::memcpy(before, list, sizeof before);

    int right = 8 + static_cast<int>(W - 1) + 1;
    if (!twopen(top, 8, top + editedentries + 1, right, 0,
                cfgpair(cfgown.windowBorderAttr, cfgown.inputFieldAttr)))
        cfgcheck(twerror);
    cfgshadow();
    twformbegin(cfgown.inputTextAttr, cfgown.inputFieldAttr);
    cfgcheck(twerror);
    // The case rule follows the Mixed Case setting as it is now, changed or not.
    int mode = cfgblock.mixedCase ? FIELD_MIXED : 0;
    for (int i = 0; i < editedentries; ++i)
        cfgcheck(twfield(i, 0, list[i], picture.c_str(), mode, 1, nullptr, 0));
    int result = twformread();
    cfgcheck(twerror);
    if (result == TW_ESCAPE) {
        std::memcpy(list, before, sizeof before);
    } else {
        for (int i = 0; i < editedentries; ++i)
            cfgtrimfield(list[i], W);
    }
    cfgcheck(twclose());
    twcursoroff();
}

} // namespace

void cfgeditlist(int tag) {
    if (tag == TAG_CATEGORY)
        editentries(11, cfgblock.categories);
    else
        editentries(12, cfgblock.formats);
}
