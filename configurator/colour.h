// The colour items: the colour chart that picks a colour, the list that picks the fill
// character, and the sample windows that show the choice while it is being made.
#pragma once

#include "config/configblock.h"

#include <cstddef>
#include <cstdint>

// Colour items 0-13 and 15-18 are colour words of the block; 14 is the fill character.
constexpr int cfgcolouritems = 19;
constexpr int cfgfillitem = 14;
constexpr int cfgfirsthelpitem = 15;

struct CfgColourItem {
    const char* text; // as the menu shows it
    char qchar;
    size_t offset; // of its field in the block
};

// The item with colour item number c (0-18).
const CfgColourItem& cfgcolouritem(int c);

// Set while the fill character is being chosen: the menus' open function then writes
// "Fill Character" on the list's frame.
extern bool cfgfillmode;

// The one-character entries of the fill-character list, blank first, ending with NULL.
const char* const* cfgfillentries();

// The command of colour item c: chart (or fill-character list) with the sample, and the
// choice stored in the working block. A number outside 0-18 ends the program (exit 12).
void cfgcolor(int c);

// The value of colour item c in a block (the fill character's code for item 14), and
// setting it. The colour words sit at odd offsets, so they are copied, never referenced.
int cfgcolourvalue(const ConfigBlock& block, int c);
void cfgsetcolourvalue(ConfigBlock& block, int c, int value);

// The working block with colour item c shown as value: what the samples draw while c is
// being edited.
ConfigBlock cfglook(int c, int value);
