/*
 * Carries out the Database, Printer, Video and Reset commands on the working block. Toggles flip a
 * field and call cfgshowsettings, so the item texts follow at once. The two name prompts edit
 * block fields in a one-field form. Video changes also reach the toolkit through cfgapplyvideo,
 * whose order decides which of two conflicting options stays in force.
 */
#include "configurator/settings.h"

#include "configurator/menutree.h"
#include "configurator/state.h"
#include "configurator/textfield.h"
#include "toolkit/forms.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstring>
#include <string>

namespace {

// The order Reset applies the factory options in.
constexpr uint8_t resetorder[5] = {VIDEO_DIRECT, VIDEO_BIOS, VIDEO_COLOR, VIDEO_MONO, VIDEO_SNOW};

// Any value that is not one of the four named bits, VIDEO_MONO included, gives the monochrome
// method.
int methodfor(uint8_t flag) {
    switch (flag) {
    case VIDEO_DIRECT:
        return VMETHOD_DIRECT;
    case VIDEO_SNOW:
        return VMETHOD_SNOWFREE;
    case VIDEO_BIOS:
        return VMETHOD_BIOS;
    case VIDEO_COLOR:
        return VMETHOD_MONO_OFF;
    default:
        return VMETHOD_MONO_ON;
    }
}

// A window with one field editing a default name in place: upper case, 65 file-name
// characters. Esc leaves the name exactly as it was; otherwise the blanks around it go.
template <size_t N> void nameprompt(int top, const char* title, char (&name)[N]) {
    static const std::string picture(65, 'F');
    char before[N];
    // The copy taken before editing is what Esc restores, since the form writes into name
    // directly.
    std::memcpy(before, name, N);
    cfghidemouse();
    if (!twopen(top, 8, top + 2, 76, 0, cfgpair(cfgown.windowBorderAttr, cfgown.windowTextAttr)))
        cfgcheck(twerror);
    cfgshadow();
    cfgcheck(twtitle(title, 1, cfgown.windowTitleAttr));
    twformbegin(cfgown.inputTextAttr, cfgown.inputFieldAttr);
    cfgcheck(twerror);
    cfgcheck(twfield(0, 1, name, picture.c_str(), FIELD_UPPER, 1, nullptr, 0));
    int result = twformread();
    cfgcheck(twerror);
    // Trimming zeroes the tail of the field, so a stored name ends the way the factory block's
    // names do.
    if (result == TW_ESCAPE)
        std::memcpy(name, before, N);
    else
        cfgtrimfield(name, N);
    cfgcheck(twclose());
    twcursoroff();
    cfgshowmouse();
}

} // namespace

void cfgdatabase(int tag) {
    if (tag == TAG_MIXEDCASE) {
        // Only 0 and 1 are written here; any nonzero stored value counts as on and becomes 0.
        cfgblock.mixedCase = cfgblock.mixedCase ? 0 : 1;
        cfgshowsettings();
    } else {
        nameprompt(7, "Enter Default Database:", cfgblock.defaultDatabase);
    }
}

void cfgprinter(int tag) {
    if (tag == TAG_PORT) {
        cfgblock.printerPort = cfgblock.printerPort ? 0 : 1;
        cfgshowsettings();
    } else if (tag == TAG_GRAPHICS) {
        cfgblock.ibmGraphics = cfgblock.ibmGraphics ? 0 : 1;
        cfgshowsettings();
    } else {
        nameprompt(9, "Enter Default File Save Name:", cfgblock.defaultFileName);
    }
}

uint8_t cfgvideotoggle(uint8_t f, int tag) {
    auto on = [&](uint8_t bit) { f |= bit; };
    auto off = [&](uint8_t bit) { f &= static_cast<uint8_t>(~bit); };
    switch (tag) {
    case TAG_DIRECT:
        // Each toggle of a pair sets one member and clears the other. For example, flags with
        // Direct and Snow set and TAG_BIOS give BIOS only, because turning BIOS on also clears
        // Snow.
        if (f & VIDEO_DIRECT) {
            off(VIDEO_DIRECT);
            on(VIDEO_BIOS);
        } else {
            on(VIDEO_DIRECT);
            off(VIDEO_BIOS);
        }
        break;
    case TAG_BIOS:
        if (f & VIDEO_BIOS) {
            off(VIDEO_BIOS);
            on(VIDEO_DIRECT);
        } else {
            on(VIDEO_BIOS);
            off(VIDEO_DIRECT);
            off(VIDEO_SNOW);
        }
        break;
    case TAG_COLORTEXT:
        if (f & VIDEO_COLOR) {
            off(VIDEO_COLOR);
            on(VIDEO_MONO);
        } else {
            on(VIDEO_COLOR);
            off(VIDEO_MONO);
        }
        break;
    case TAG_MONO:
        if (f & VIDEO_MONO) {
            off(VIDEO_MONO);
            on(VIDEO_COLOR);
        } else {
            on(VIDEO_MONO);
            off(VIDEO_COLOR);
        }
        break;
    case TAG_SNOW:
        if (f & VIDEO_SNOW) {
            off(VIDEO_SNOW);
        } else {
            on(VIDEO_SNOW);
            off(VIDEO_BIOS);
        }
        // Snow elimination turned either way leaves direct writing on.
        on(VIDEO_DIRECT);
        break;
    default:
        break;
    }
    return f;
}

void cfgapplyvideo(uint8_t flags, const uint8_t (&order)[5]) {
    // With flags DIRECT|SNOW and cfgvideoorder, the calls are the direct method and then the
    // snow-free one.
    for (uint8_t flag : order)
        if (flags & flag) twvideomethod(methodfor(flag));
}

void cfgvideo(int tag) {
    cfgblock.videoFlags = cfgvideotoggle(cfgblock.videoFlags, tag);
    cfgshowsettings();
    cfgapplyvideo(cfgblock.videoFlags, cfgvideoorder);
}

void cfgreset() {
    // A whole-block copy returns names, colours and flags to factory values; cfgown is untouched,
    // so the program's own colours stay.
    cfgblock = cfgfactory;
    cfgshowsettings();
    // Reset uses its own order, in which snow elimination comes last.
    cfgapplyvideo(cfgblock.videoFlags, resetorder);
}
