// Turns the 80x25 grid of PC cells into the bytes that bring a terminal up to date: only
// the cells that changed since the last call, with short cursor moves, each attribute as
// one SGR, every character as its code page 437 glyph. It writes into a string, so the
// same code serves the real terminal and the tests that replay its output.
#pragma once

#include "platform/console.h"

#include <array>
#include <string>

namespace platform {

enum class ColourMode {
    Sixteen, // 16 foreground colours (bright ones as SGR 90-97), 8 backgrounds
    Eight,   // 8 colours, intensity as bold (the Linux console)
    Mono,    // no colours: background as reverse video, intensity as bold
};

// The text shown instead of the screen when the terminal is too small for it.
std::string toosmallmessage(int rows, int cols);

class ScreenRenderer {
  public:
    void setcolourmode(ColourMode mode);
    ColourMode colourmode() const { return mode_; }
    // The terminal's size. The grid is drawn at the top left of a terminal of at least
    // consoleRows x consoleCols; a smaller one gets toosmallmessage() instead.
    void setsize(int rows, int cols);
    bool fits() const { return termRows_ >= consoleRows && termCols_ >= consoleCols; }
    // Forgets what the terminal shows: the next render redraws everything.
    void invalidate();

    // Appends to out what brings the terminal to the grid (consoleRows x consoleCols
    // cells) with the cursor at row, col in the given shape.
    void render(const Cell* grid, int row, int col, CursorShape shape, std::string& out);

  private:
    void moveto(int row, int col, std::string& out);
    void setattr(uint8_t attr, std::string& out);
    void rendersmall(std::string& out);

    ColourMode mode_ = ColourMode::Sixteen;
    int termRows_ = consoleRows, termCols_ = consoleCols;
    std::array<Cell, consoleRows * consoleCols> shown_{};
    bool valid_ = false;      // shown_ is what the terminal shows
    bool smallShown_ = false; // the too-small message is up
    // What the terminal's own state is known to be; -1 unknown.
    int curRow_ = -1, curCol_ = -1, attr_ = -1;
    int shape_ = -1;   // last DECSCUSR shape sent
    int visible_ = -1; // cursor shown (1) or hidden (0)
};

} // namespace platform
