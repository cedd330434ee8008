/*
 * Turns the cell grid into terminal output, sending only cells that differ from shown_. render
 * clears and redraws everything when the cache is invalid; otherwise, for each changed cell, it
 * hides the cursor, moves, sets the attribute and writes the glyph, then places and shows the
 * cursor. Known terminal state is cached, with -1 for unknown, so repeated sequences are skipped.
 * invalidate resets that cache.
 */
#include "platform/screenrenderer.h"

#include "platform/cp437.h"

#include <cstdio>

namespace platform {

namespace {

// PC colour numbers (blue 1, red 4) to the terminal's (red 1, blue 4).
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendnum(std::string& out, int n) {
    char buf[16];
    int len = std::snprintf(buf, sizeof buf, "%d", n);
    out.append(buf, size_t(len));
}

} // namespace

// The needed size and the terminal's are both printed as columns x rows; a 60-column, 20-row
// terminal shows as 60x20.
std::string toosmallmessage(int rows, int cols) {
    char buf[128];
    std::snprintf(buf, sizeof buf,
                  "Opaltune needs a terminal of at least %dx%d; this one is %dx%d.", consoleCols,
                  consoleRows, cols, rows);
    return buf;
}

// Attributes already on screen were coded for the old mode, so a change forces a full redraw.
void ScreenRenderer::setcolourmode(ColourMode mode) {
    if (mode != mode_) invalidate();
    mode_ = mode;
}

// Clearing smallShown_ on a real change lets the message be drawn again with the new size in it.
void ScreenRenderer::setsize(int rows, int cols) {
    if (rows != termRows_ || cols != termCols_) {
        termRows_ = rows;
        termCols_ = cols;
        invalidate();
        smallShown_ = false;
    }
}

void ScreenRenderer::invalidate() {
    valid_ = false;
    curRow_ = curCol_ = attr_ = -1;
    shape_ = visible_ = -1;
}

// Moving right on a known row uses a relative move, with no count for one column; otherwise an
// absolute, 1-based position. From column 3 to 7 gives ESC[4C.
void ScreenRenderer::moveto(int row, int col, std::string& out) {
    if (row == curRow_ && col == curCol_) return;
    if (row == curRow_ && curCol_ >= 0 && col > curCol_) {
        out += "\x1b[";
        if (col - curCol_ > 1) appendnum(out, col - curCol_);
        out += 'C';
    } else {
        out += "\x1b[";
        appendnum(out, row + 1);
        out += ';';
        appendnum(out, col + 1);
        out += 'H';
    }
    curRow_ = row;
    curCol_ = col;
}

// PC attribute byte: bits 0-2 foreground, bit 3 intensity, bits 4-6 background, bit 7 blink. Each
// SGR starts with reset, so nothing lingers. 0x1E in Sixteen mode gives 0;93;44.
void ScreenRenderer::setattr(uint8_t attr, std::string& out) {
    if (attr == attr_) return;
    const int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
    const bool bright = attr & 0x08, blink = attr & 0x80;
    out += "\x1b[0";
    switch (mode_) {
    case ColourMode::Sixteen:
        out += ';';
        appendnum(out, (bright ? 90 : 30) + ansiColour[fg]);
        out += ';';
        appendnum(out, 40 + ansiColour[bg]);
        break;
    case ColourMode::Eight:
        if (bright) out += ";1";
        out += ';';
        appendnum(out, 30 + ansiColour[fg]);
        out += ';';
        appendnum(out, 40 + ansiColour[bg]);
        break;
    // Any nonblack background becomes reverse video.
    case ColourMode::Mono:
        if (bright) out += ";1";
        if (bg != 0) out += ";7";
        break;
    }
    if (blink) out += ";5";
    out += 'm';
    attr_ = attr;
}

// The message is drawn once per too-small spell, and the cache is cleared so the grid is fully
// redrawn when the terminal fits again.
void ScreenRenderer::rendersmall(std::string& out) {
    if (smallShown_) return;
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    // Autowrap is off, so the message is cut into lines that fit.
    const std::string msg = toosmallmessage(termRows_, termCols_);
    const size_t width = termCols_ > 0 ? size_t(termCols_) : msg.size();
    for (size_t at = 0, line = 0; at < msg.size() && int(line) < termRows_; at += width, ++line) {
        out += "\x1b[";
        appendnum(out, int(line) + 1);
        out += ";1H";
        out.append(msg, at, width);
    }
    smallShown_ = true;
    valid_ = false;
    curRow_ = curCol_ = attr_ = -1;
    visible_ = 0;
}

void ScreenRenderer::render(const Cell* grid, int row, int col, CursorShape shape,
                            std::string& out) {
    if (!fits()) {
        rendersmall(out);
        return;
    }
    bool hidden = false; // cursor hidden while drawing, so it does not flicker about
    if (!valid_) {
        out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
        curRow_ = 0;
        curCol_ = 0;
        attr_ = -1;
        visible_ = 0;
        hidden = true;
    }
    for (int r = 0; r < consoleRows; ++r) {
        for (int c = 0; c < consoleCols; ++c) {
            const int i = r * consoleCols + c;
            // After a clear, valid_ is still false, so every cell is sent.
            if (valid_ && shown_[i] == grid[i]) continue;
            if (!hidden && visible_ != 0) {
                out += "\x1b[?25l";
                visible_ = 0;
            }
            hidden = true;
            moveto(r, c, out);
            setattr(uint8_t(grid[i] >> 8), out);
            appendglyph(out, uint8_t(grid[i] & 0xFF));
            shown_[i] = grid[i];
            // With autowrap off the terminal stays on the last column; be explicit.
            curCol_ = c + 1 < consoleCols ? c + 1 : -1;
        }
    }
    valid_ = true;
    smallShown_ = false;

    if (shape == CursorShape::Hidden) {
        if (visible_ != 0) out += "\x1b[?25l";
        visible_ = 0;
    } else {
        // Positions are clamped onto the grid; column 85 becomes 79.
        row = row < 0 ? 0 : row >= consoleRows ? consoleRows - 1 : row;
        col = col < 0 ? 0 : col >= consoleCols ? consoleCols - 1 : col;
        moveto(row, col, out);
        // Blinking underline for overwrite, blinking block for insert, as on the PC.
        const int wanted = shape == CursorShape::Block ? 1 : 3;
        // 1 and 3 are the DECSCUSR codes for block and underline; they are sent only on change.
        if (shape_ != wanted) {
            out += "\x1b[";
            appendnum(out, wanted);
            out += " q";
            shape_ = wanted;
        }
        if (visible_ != 1) out += "\x1b[?25h";
        visible_ = 1;
    }
}

} // namespace platform
