// Screen and video: the picture of the text screen, written cell by cell into the
// console's grid, with the attribute mapping for monochrome screens, the six box styles,
// the text cursor and its shapes, whole-screen and rectangle images, and the few hardware
// questions the system-information screen asks.
//
// All coordinates here are absolute screen positions, 0-based. Cells outside the screen
// are never written or read: a write there is dropped, a read gives 0.
#pragma once

#include <cstdint>

// --- Screen state -------------------------------------------------------------------

// Output methods for twvideomethod. (The VIDEO_ names belong to the configuration
// block's videoFlags bits, which choose among these.)
enum {
    VMETHOD_DIRECT = 0,   // direct output without waiting
    VMETHOD_SNOWFREE = 1, // direct output waiting for the retrace (CGA only)
    VMETHOD_BIOS = 2,     // output through the BIOS character services
    VMETHOD_MONO_ON = 3,  // every attribute passes through the monochrome mapping
    VMETHOD_MONO_OFF = 4,
};

// Adapter codes (twadapter).
enum {
    ADAPTER_NONE = 0,
    ADAPTER_MDA = 1,
    ADAPTER_EGA_MONO = 2,
    ADAPTER_MCGA_MONO = 3,
    ADAPTER_VGA_MONO = 4,
    ADAPTER_HERCULES = 5,
    ADAPTER_HERCULES_PLUS = 6,
    ADAPTER_HERCULES_INCOLOR = 7,
    ADAPTER_CGA = 8,
    ADAPTER_EGA = 9,
    ADAPTER_MCGA = 10,
    ADAPTER_VGA = 11,
};

struct TwVideoState {
    uint16_t segment = 0xB800; // 0xB800 colour, 0xB000 monochrome, or a multitasker's buffer
    int adapter = ADAPTER_CGA;
    int mousecellheight = 8; // mouse driver units per text row / column
    int mousecellwidth = 8;
    bool monodisplay = false; // the video mode is 7
    bool monomap = false;     // attributes pass through the monochrome mapping
    bool snowfree = false;    // direct output waits for the retrace
    bool biosoutput = false;  // output goes through the BIOS character services
    bool multitaskercheck = true;
    bool undermultitasker = false;
};

extern TwVideoState twvideo;
extern int twrows; // 25, 43, 50 or 60
extern int twcols;

// Detects the display and its geometry and fills the screen state; returns the adapter.
int twvideoinit();
// The adapter: colour VGA on a console with colours, VGA on a monochrome display otherwise.
int twadapter();
// The video mode: 7 (monochrome) on a console without colours, else 3 (80x25 colour text).
int twvideomode();
// 0 accepted, 1 refused (the previous method stays in force).
int twvideomethod(int method);

// --- Attributes ---------------------------------------------------------------------

// The attribute actually written: the monochrome mapping while it is on, else attr.
int twmapattr(int attr);
// Foreground and background swapped; blink and intensity stay where they are.
int twreverseattr(int attr);

// --- Cells --------------------------------------------------------------------------

void twcls(int attr);
void twclsunder();
void twputcharat(int row, int col, int attr, int ch);
// Consecutive cells; a long string continues on the next row (and stops at the screen's end).
void twputstrat(int row, int col, int attr, const char* s);
void twfillrect(int top, int left, int bottom, int right, int ch, int attr);
// The cell at a position as the screen holds it (character low, attribute high); 0 outside.
uint16_t twgetcell(int row, int col);

// --- Boxes --------------------------------------------------------------------------

// Positions within a box set.
enum {
    BOX_TOPLEFT = 0,
    BOX_TOP = 1,
    BOX_TOPRIGHT = 2,
    BOX_LEFT = 3,
    BOX_RIGHT = 4,
    BOX_BOTTOMLEFT = 5,
    BOX_BOTTOM = 6,
    BOX_BOTTOMRIGHT = 7,
    BOX_CROSS = 8,
    BOX_LEFTTEE = 9,
    BOX_RIGHTTEE = 10,
    BOX_TOPTEE = 11,
    BOX_BOTTOMTEE = 12,
};
constexpr int twboxtypes = 6; // 0 single, 1 double, 2 double vertical, 3 double horizontal,
                              // 4 half blocks, 5 no border
extern const unsigned char twboxchars[twboxtypes][13];

// A frame on the rectangle's edge. A box type outside 0..5 draws nothing.
void twdrawbox(int top, int left, int bottom, int right, int boxtype, int attr);

// --- Cursor -------------------------------------------------------------------------

void twsetpos(int row, int col);
void twgetpos(int* row, int* col);
void twcursoroff();
void twcursoron();
void twcursorline();  // underline: overwrite mode
void twcursorblock(); // full height: insert mode
// The cursor's start and end lines as the video hardware would hold them; a start line
// with bit 4 or 5 set means the cursor is hidden.
void twgetcursorshape(int* start, int* end);
void twsetcursorshape(int start, int end);

// --- Images -------------------------------------------------------------------------

// A whole-screen image: twrows x twcols cells in row-major order (plus one spare byte),
// on the heap. Owned by the caller from twscreensave until twscreenrestore frees it.
using ScreenImage = uint16_t*;
// A rectangle image: top, left, bottom, right as four 16-bit values, then the cells of
// the rectangle row by row. The rectangle is the part of the one asked for that lies on
// the screen.
using RectImage = uint16_t*;

ScreenImage twscreensave();                                     // NULL when memory is short
void twscreenrestore(ScreenImage image);                        // writes it back and frees it
RectImage twrectsave(int top, int left, int bottom, int right); // NULL when memory is short
void twrectrestore(RectImage image); // writes it back where it came from, frees it
// The cells of a rectangle image, row by row.
inline uint16_t* twrectcells(RectImage image) {
    return image + 4;
}

// --- System queries -----------------------------------------------------------------

const char* twbiosdate(); // mm/dd/yy, or an empty text when the machine does not say
int twhasfpu();           // 1 with a maths coprocessor
int twparports();         // parallel ports, 0..3
int twserports();         // serial ports, 0..7
int twemsfound();         // expanded memory: none on this system
int twemsfree();
int twemspages();
const char* twemsversion(); // NULL: no expanded-memory manager
int twemskb();
