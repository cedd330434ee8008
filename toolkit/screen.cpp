/*
 * Keeps the toolkit's screen state and writes every cell into the platform console's grid. Each
 * write goes through putcell, which drops cells beyond the smaller of the toolkit's and the
 * console's dimensions and marks the console drawn. twvideoinit derives adapter, mode, segment and
 * the monochrome flags from whether the console has colours. twvideomethod toggles output flags,
 * and makecell passes every attribute through twmapattr.
 */
#include "toolkit/screen.h"

#include "platform/console.h"

#include <algorithm>

TwVideoState twvideo;
int twrows = 25;
int twcols = 80;

namespace {

// The grid has fixed dimensions; the screen state never claims more than it holds.
bool onscreen(int row, int col) {
    // twrows may be forced to 25 while the console has another height, so both limits apply.
    return row >= 0 && col >= 0 && row < std::min(twrows, platform::consoleRows) &&
           col < std::min(twcols, platform::consoleCols);
}

// Every output method ends in the same grid. The BIOS path would move the cursor to the
// cell and back, and the retrace wait only changes timing, so neither shows in the result.
void putcell(int row, int col, uint16_t cell) {
    if (!onscreen(row, col)) return;
    platform::Console& con = platform::console();
    // The stride is consoleCols, the grid's real row length, not twcols.
    con.cells()[row * platform::consoleCols + col] = cell;
    con.drawn();
}

uint16_t makecell(int ch, int attr) {
    // Callers pass unmapped attributes: the mapping happens here, with the attribute in the high
    // byte.
    return static_cast<uint16_t>(((twmapattr(attr) & 0xFF) << 8) | (ch & 0xFF));
}

} // namespace

int twadapter() {
    return platform::console().colour() ? ADAPTER_VGA : ADAPTER_VGA_MONO;
}

int twvideomode() {
    return platform::console().colour() ? 3 : 7;
}

int twvideoinit() {
    twvideo.adapter = twadapter();
    int mode = twvideomode();
    twvideo.segment = mode == 7 ? 0xB000 : 0xB800;
    twrows = platform::consoleRows;
    twcols = platform::consoleCols;
    twvideo.monodisplay = twvideo.monomap = mode == 7;
    twvideo.snowfree = twvideo.biosoutput = twvideo.undermultitasker = false;
    // A console height other than 25, 43, 50 or 60 falls back to 25 rows; twcols keeps the
    // console's width.
    if (twrows != 25 && twrows != 43 && twrows != 50 && twrows != 60) twrows = 25;
    // No multitasker shares a terminal's screen: the check always finds none.
    return twvideo.adapter;
}

int twvideomethod(int method) {
    switch (method) {
    case VMETHOD_DIRECT:
        twvideo.snowfree = twvideo.biosoutput = false;
        return 0;
    case VMETHOD_SNOWFREE:
        // twvideoinit sets a VGA code, so after it this request is refused and the flags stay as
        // they were.
        if (twvideo.adapter != ADAPTER_CGA || twvideo.undermultitasker) return 1;
        twvideo.snowfree = true;
        twvideo.biosoutput = false;
        return 0;
    case VMETHOD_BIOS:
        if (twvideo.undermultitasker) return 1;
        twvideo.biosoutput = true;
        twvideo.snowfree = false;
        return 0;
    case VMETHOD_MONO_ON:
        twvideo.monomap = true;
        return 0;
    case VMETHOD_MONO_OFF:
        twvideo.monomap = false;
        return 0;
    default:
        return 1;
    }
}

int twmapattr(int attr) {
    if (!twvideo.monomap) return attr;
    attr &= 0xFF;
    // Only the background bits 0x70 decide. Example: 0x3F takes the first branch, giving 0x30 |
    // 0x70 = 0x70. 0x1E takes the default branch, giving (0x1E & 0x88) | 0x07 = 0x0F, so blink and
    // intensity are kept.
    switch (attr & 0x70) {
    case 0x20:
    case 0x30:
    case 0x60:
    case 0x70:
        return (attr & 0xF0) | 0x70; // light backgrounds: black on white
    default:
        if ((attr & 0x0F) == 0x08) attr &= ~0x08; // dark grey would vanish on mono
        return (attr & 0x88) | 0x07;
    }
}

int twreverseattr(int attr) {
    // Example: 0x1E gives 0x60 | 0x01 | 0x00 | 0x08 = 0x69.
    return ((attr * 16) & 0x70) | ((attr / 16) & 0x07) | (attr & 0x80) | (attr & 0x08);
}

void twcls(int attr) {
    uint16_t blank = makecell(' ', attr);
    for (int r = 0; r < twrows; ++r)
        for (int c = 0; c < twcols; ++c)
            putcell(r, c, blank);
    twsetpos(0, 0);
}

void twclsunder() {
    int row = 0, col = 0;
    twgetpos(&row, &col);
    // The cell's high byte is its attribute, so the cleared screen takes the colour under the
    // cursor.
    twcls(twgetcell(row, col) >> 8);
}

uint16_t twgetcell(int row, int col) {
    if (!onscreen(row, col)) return 0;
    return platform::console().cells()[row * platform::consoleCols + col];
}

void twputcharat(int row, int col, int attr, int ch) {
    putcell(row, col, makecell(ch, attr));
}

void twputstrat(int row, int col, int attr, const char* s) {
    if (!s || row < 0 || col < 0) return;
    int a = twmapattr(attr) & 0xFF;
    // Position is linear in twcols. On 80 columns, a string starting at row 0, column 79 puts its
    // second character at row 1, column 0.
    int pos = row * twcols + col;
    for (; *s && pos < twrows * twcols; ++s, ++pos)
        putcell(pos / twcols, pos % twcols,
                static_cast<uint16_t>((a << 8) | static_cast<unsigned char>(*s)));
}

void twfillrect(int top, int left, int bottom, int right, int ch, int attr) {
    uint16_t cell = makecell(ch, attr);
    // After clamping, a rectangle wholly off the screen has bottom < top or right < left, so
    // nothing is written.
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, twrows - 1);
    right = std::min(right, twcols - 1);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            putcell(r, c, cell);
}
