// The console: an 80x25 grid of PC cells that the program draws into, the PC key codes
// typed on it, and the mouse. Two back ends stand behind this one interface, chosen once
// at start-up: the real terminal (terminal_console) and the headless console that the
// tests drive (headless_console). Nothing above platform/ knows which one is in use.
#pragma once

#include <cstdint>

namespace platform {

// One screen cell as PC video memory holds it: character (code page 437) in the low
// byte, attribute in the high byte.
using Cell = uint16_t;

constexpr int consoleRows = 25;
constexpr int consoleCols = 80;

enum class CursorShape { Hidden, Underline, Block };

// What readkey gives for a typed character that code page 437 has no place for (the euro
// sign, an emoji, CJK): scan code 0xFF, which no PC key has, and no character, so that a
// reader can tell the user it was not taken.
constexpr int keyForeignChar = 0xFF00;

// The mouse as a PC mouse driver reports it: the buttons held now, the pointer cell, and
// for each button (0 left, 1 right) the presses and releases counted since they were
// last read, with the cell of the last release.
struct MouseState {
    bool present = false;
    int buttons = 0; // bit 0 left, bit 1 right
    int row = 0;
    int col = 0;
    int presses[2] = {0, 0};
    int releases[2] = {0, 0};
    int releaseRow[2] = {0, 0};
    int releaseCol[2] = {0, 0};
};

class Console {
  public:
    virtual ~Console() = default;

    // The grid, consoleRows x consoleCols cells, row-major (row * consoleCols + col).
    // Drawing writes here; nothing reaches the terminal until flush().
    virtual Cell* cells() = 0;
    // Brings the terminal up to date with the grid, writing only what changed.
    virtual void flush() = 0;
    // Forgets what the terminal shows and redraws every cell at the next flush.
    virtual void invalidate() = 0;
    // For work that draws without waiting for keys (progress windows): flushes at most
    // about 30 times a second, the first change after a quiet spell at once. Changes not
    // yet shown go out with the next flush.
    virtual void flushthrottled() { flush(); }
    // Drawing tells the console that the grid changed. While the program works without
    // waiting for keys, this is how changes reach the terminal: the first change after a
    // quiet spell at once, later ones at most about 30 times a second.
    virtual void drawn() {}
    // Called while long work runs (file and printer transfers): shows changes still
    // waiting from the last burst of drawing once the 30-a-second spacing allows.
    virtual void pulse() {}

    virtual void setcursor(int row, int col) = 0;
    virtual void getcursor(int* row, int* col) const = 0;
    virtual void setcursorshape(CursorShape shape) = 0;
    virtual CursorShape cursorshape() const = 0;

    // Waits at most timeoutMs (0 = do not wait, -1 = for ever) for input. Returns the
    // next PC key code, or 0 when none came (mouse input updates mouse() and also
    // returns 0). Flushes the grid before it waits.
    virtual int readkey(int timeoutMs) = 0;
    // 1 when a key is waiting to be read, without waiting.
    virtual bool keywaiting() = 0;

    virtual MouseState& mouse() = 0;
    virtual void enablemouse(bool on) = 0;

    // True when the display shows at least 8 colours; false means monochrome mapping.
    virtual bool colour() const = 0;
    // The terminal bell (tones become the bell too).
    virtual void bell() = 0;

    // Hands the terminal back in its normal mode with the user's own screen (for the OS
    // shell), and takes it again afterwards, redrawing the grid.
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

// The console in use. The program sets it once at start-up; tests set a headless one.
Console& console();
void setconsole(Console* c);
bool hasconsole();
// pulse() on the console in use, when there is one.
void consolepulse();

} // namespace platform
