/*
 * Overwrites all eighteen colour words of the block with fixed attribute values and leaves every
 * other setting as it was.
 */
#include "config/configblock.h"

void cfgbwcolours(ConfigBlock& b) {
    b.windowBorderAttr = 0x09;
    b.windowTextAttr = 0x01;
    b.windowTitleAttr = 0x01;
    b.windowShadowAttr = 0x09;
    b.inputFieldAttr = 0x20;
    b.inputTextAttr = 0x01;
    b.inputDescriptionAttr = 0x09;
    b.menuBorderAttr = 0x09;
    b.menuWindowAttr = 0x01;
    b.menuTextAttr = 0x01;
    b.menuQuickSelAttr = 0x09;
    b.menuNonSelectableAttr = 0x09;
    // Input fields and both selection bars take 0x20, the one value here that no other attribute
    // shares.
    b.menuSelectionBarAttr = 0x20;
    b.helpWindowAttr = 0x09;
    b.helpTextAttr = 0x01;
    b.helpSelectionBarAttr = 0x20;
    b.helpReferencedTextAttr = 0x09;
    b.clockAttr = 0x09;
}
