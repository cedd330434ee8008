/*
 * Maps each colour item number to its menu text, quick-select letter and the offset of its field
 * in the configuration block, and reads or writes an item's value through that offset. The colour
 * words are moved two bytes at a time with memcpy. The fill character is a one-byte field, so it
 * is handled by name instead. cfglook changes one item in a copy of the working block, so the
 * samples can show a value before it is chosen.
 */
#include "configurator/colour.h"

#include "configurator/state.h"

#include <cstddef>
#include <cstring>

namespace {

// Indexed by colour item number, so the order must match colour.h: index 14 is the fill character
// and 15-18 are the help items. The trailing blanks line up each sub-menu's texts.
const CfgColourItem items[cfgcolouritems] = {
    {"Text  ", 'T', offsetof(ConfigBlock, windowTextAttr)},
    {"Border", 'B', offsetof(ConfigBlock, windowBorderAttr)},
    {"Title ", 'i', offsetof(ConfigBlock, windowTitleAttr)},
    {"Shadow", 'S', offsetof(ConfigBlock, windowShadowAttr)},
    {"Window             ", 'W', offsetof(ConfigBlock, menuWindowAttr)},
    {"Border             ", 'B', offsetof(ConfigBlock, menuBorderAttr)},
    {"Text               ", 'T', offsetof(ConfigBlock, menuTextAttr)},
    {"Quick Sel Character", 'Q', offsetof(ConfigBlock, menuQuickSelAttr)},
    {"Non-selectable Text", 'N', offsetof(ConfigBlock, menuNonSelectableAttr)},
    {"Selection Bar      ", 'S', offsetof(ConfigBlock, menuSelectionBarAttr)},
    {"Descriptions", 'D', offsetof(ConfigBlock, inputDescriptionAttr)},
    {"Input Fields", 'I', offsetof(ConfigBlock, inputFieldAttr)},
    {"Text        ", 'T', offsetof(ConfigBlock, inputTextAttr)},
    {"Clock         ", 'C', offsetof(ConfigBlock, clockAttr)},
    {"Fill Character", 'F', offsetof(ConfigBlock, fillChar)},
    {"Window         ", 'W', offsetof(ConfigBlock, helpWindowAttr)},
    {"Text           ", 'T', offsetof(ConfigBlock, helpTextAttr)},
    {"Selection Bar  ", 'S', offsetof(ConfigBlock, helpSelectionBarAttr)},
    {"Referenced Text", 'R', offsetof(ConfigBlock, helpReferencedTextAttr)},
};

} // namespace

// No range check here; cfgcolor ends the program for a number outside 0-18 before it calls this.
const CfgColourItem& cfgcolouritem(int c) {
    return items[c];
}

int cfgcolourvalue(const ConfigBlock& block, int c) {
    if (c == cfgfillitem) return block.fillChar;
    uint16_t word = 0;
    // memcpy rather than a uint16_t pointer, since the word may sit at an odd offset; the two
    // bytes are read in the host's byte order.
    std::memcpy(&word, reinterpret_cast<const char*>(&block) + items[c].offset, sizeof word);
    return word;
}

void cfgsetcolourvalue(ConfigBlock& block, int c, int value) {
    if (c == cfgfillitem) {
        block.fillChar = static_cast<uint8_t>(value);
        return;
    }
    // Only the low 16 bits are kept; a chart value is at most 15 + 16 * 7 = 127.
    uint16_t word = static_cast<uint16_t>(value);
    std::memcpy(reinterpret_cast<char*>(&block) + items[c].offset, &word, sizeof word);
}

ConfigBlock cfglook(int c, int value) {
    // A copy, so cfgblock stays as it was until a value is set on it directly.
    ConfigBlock look = cfgblock;
    cfgsetcolourvalue(look, c, value);
    return look;
}
