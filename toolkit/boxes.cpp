#include "toolkit/linechars.h"
#include "toolkit/screen.h"

// In the order of the BOX_ positions: corners and sides, then the cross and the tees.
const unsigned char twboxchars[twboxtypes][13] = {
    {LINE_TOPLEFT, LINE_H, LINE_TOPRIGHT, LINE_V, LINE_V, LINE_BOTLEFT, LINE_H, LINE_BOTRIGHT,
     LINE_CROSS, LINE_LEFTTEE, LINE_RIGHTTEE, LINE_TOPTEE, LINE_BOTTEE},
    {DLINE_TOPLEFT, DLINE_H, DLINE_TOPRIGHT, DLINE_V, DLINE_V, DLINE_BOTLEFT, DLINE_H,
     DLINE_BOTRIGHT, DLINE_CROSS, DLINE_LEFTTEE, DLINE_RIGHTTEE, DLINE_TOPTEE, DLINE_BOTTEE},
    // Double sides with single top and bottom: ╓ ─ ╖ ║ ║ ╙ ─ ╜ ╫ ╟ ╢ ╥ ╨
    {0xD6, LINE_H, 0xB7, DLINE_V, DLINE_V, 0xD3, LINE_H, 0xBD, 0xD7, 0xC7, 0xB6, 0xD2, 0xD0},
    // Single sides with double top and bottom: ╒ ═ ╕ │ │ ╘ ═ ╛ ╪ ╞ ╡ ╤ ╧
    {0xD5, DLINE_H, 0xB8, LINE_V, LINE_V, 0xD4, DLINE_H, 0xBE, 0xD8, 0xC6, 0xB5, 0xD1, 0xCF},
    // Half blocks: ▄ along the top, ▌ ▐ at the sides, ▀ along the bottom.
    {0xDC, 0xDC, 0xDC, 0xDD, 0xDE, 0xDF, 0xDF, 0xDF, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD},
    // No frame: blanks.
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
};

void twdrawbox(int top, int left, int bottom, int right, int boxtype, int attr) {
    // The type indexes the table; anything else would read past it.
    if (boxtype < 0 || boxtype >= twboxtypes) return;
    const unsigned char* set = twboxchars[boxtype];
    for (int c = left + 1; c <= right - 1; ++c) {
        twputcharat(top, c, attr, set[BOX_TOP]);
        twputcharat(bottom, c, attr, set[BOX_BOTTOM]);
    }
    for (int r = top + 1; r <= bottom - 1; ++r) {
        twputcharat(r, left, attr, set[BOX_LEFT]);
        twputcharat(r, right, attr, set[BOX_RIGHT]);
    }
    twputcharat(top, left, attr, set[BOX_TOPLEFT]);
    twputcharat(top, right, attr, set[BOX_TOPRIGHT]);
    twputcharat(bottom, left, attr, set[BOX_BOTTOMLEFT]);
    twputcharat(bottom, right, attr, set[BOX_BOTTOMRIGHT]);
}
