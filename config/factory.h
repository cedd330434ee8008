// The factory settings. A constexpr builder rather than a stored copy, so that a program
// which initialises its block from it carries the marker bytes exactly once: in that block.
#pragma once

#include "config/configblock.h"

namespace cfgdetail {
// Copies at most width-1 characters of text into a field of width bytes, then zero-fills the rest
// so the field always ends in NUL. For example, "Rock" in a 28-byte category leaves bytes 4 to 27
// zero.
constexpr void settext(char* dst, size_t width, const char* text) {
    size_t i = 0;
    for (; text[i] != '\0' && i + 1 < width; ++i)
        dst[i] = text[i];
    for (; i < width; ++i)
        dst[i] = '\0';
}
} // namespace cfgdetail

constexpr ConfigBlock cfgfactoryblock() {
    // Value-initialised, so every field not set below starts at zero.
    ConfigBlock b{};
    const unsigned char marker[6] = {0xAE, 0x63, 0x66, 0x67, 0xAF, 0x00};
    for (int i = 0; i < 6; ++i)
        b.marker[i] = marker[i];
    b.version = cfgversion;
    b.videoFlags = VIDEO_DIRECT | VIDEO_COLOR;
    b.windowBorderAttr = 0x1F;
    b.windowTextAttr = 0x1B;
    b.windowTitleAttr = 0x1F;
    b.windowShadowAttr = 0x19;
    b.inputFieldAttr = 0x70;
    b.inputTextAttr = 0x1F;
    b.inputDescriptionAttr = 0x1B;
    b.menuBorderAttr = 0x04;
    b.menuWindowAttr = 0x0E;
    b.menuTextAttr = 0x0E;
    b.menuQuickSelAttr = 0x0F;
    b.menuNonSelectableAttr = 0x08;
    b.menuSelectionBarAttr = 0x4F;
    b.helpWindowAttr = 0x71;
    b.helpTextAttr = 0x70;
    b.helpSelectionBarAttr = 0x0F;
    b.helpReferencedTextAttr = 0x7F;
    b.clockAttr = 0x0B;
    b.fillChar = 0xB0;
    // Zero makes the view's Print status lines name LPT1, and any other value names LPT2.
    b.printerPort = 0;
    b.ibmGraphics = 1;
    cfgdetail::settext(b.defaultFileName, sizeof b.defaultFileName, "SPINFILE.FIL");
    b.mixedCase = 1;
    cfgdetail::settext(b.defaultDatabase, sizeof b.defaultDatabase, "SPINFILE");
    const char* categories[10] = {
        "Rock",      "Jazz",       "Fusion",     "Popular",           "New Wave",
        "Classical", "Soundtrack", "Industrial", "Country & Western", "Other"};
    const char* formats[10] = {"Album", "CD",       "DAT",  "EP",    "Single",
                               "78",    "Cassette", "Tape", "Video", "Other"};
    // Categories and formats share the index i, but the lists are separate and each is cut to its
    // own field width.
    for (int i = 0; i < 10; ++i) {
        cfgdetail::settext(b.categories[i], cfgcategorywidth, categories[i]);
        cfgdetail::settext(b.formats[i], cfgformatwidth, formats[i]);
    }
    // The eleventh slot is cleared, then its first byte is set to cfglistend, which marks where
    // each list ends after its ten names.
    cfgdetail::settext(b.categories[10], cfgcategorywidth, "");
    cfgdetail::settext(b.formats[10], cfgformatwidth, "");
    b.categories[10][0] = static_cast<char>(cfglistend);
    b.formats[10][0] = static_cast<char>(cfglistend);
    return b;
}
