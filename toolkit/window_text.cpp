// Text in the active window: the window cursor, characters with their control codes, the
// escape sequences of twputs, positioned and centred strings, clearing and scrolling.
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/window_cells.h"
#include "toolkit/windows.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace twwin;

namespace {

int fail(int code) {
    twerror = code;
    return code;
}

// A borderless window always has cells; a bordered one needs at least three rows and three
// columns.
bool hasinterior(const WindowRecord* w) {
    return interiorrows(w) > 0 && interiorcols(w) > 0;
}

void blankrow(const WindowRecord* w, int r, int from, int attr) {
    Cell v = makecell(twfillchar, attr);
    for (int c = from; c <= lastcol(w); ++c)
        setcell(r, c, v);
}

// lines is capped at the interior height, so a larger count blanks every row. Example: height 5
// and 2 lines up copies rows top+2 to bottom into top to bottom-2, then blanks the last two.
void scrollinterior(WindowRecord* w, int lines, bool up) {
    int height = interiorrows(w);
    if (lines <= 0 || !hasinterior(w)) return;
    if (lines > height) lines = height;
    int top = firstrow(w), bottom = lastrow(w);
    if (up) {
        // Copying proceeds from the top down so each source row is read before it is overwritten.
        for (int r = top; r + lines <= bottom; ++r)
            for (int c = firstcol(w); c <= lastcol(w); ++c)
                setcell(r, c, getcell(r + lines, c));
        for (int r = bottom - lines + 1; r <= bottom; ++r)
            blankrow(w, r, firstcol(w), w->winattr);
    } else {
        // Scrolling down copies from the bottom up for the same reason.
        for (int r = bottom; r - lines >= top; --r)
            for (int c = firstcol(w); c <= lastcol(w); ++c)
                setcell(r, c, getcell(r - lines, c));
        for (int r = top; r < top + lines; ++r)
            blankrow(w, r, firstcol(w), w->winattr);
    }
}

// One character with its control handling; the hardware cursor is placed by the caller.
void putone(WindowRecord* w, int ch) {
    // Only the low byte is used, so a negative or wide value prints as its low eight bits.
    ch &= 0xFF;
    switch (ch) {
    case 7:
        twdosputc(7);
        return;
    case 8:
        // Backspace moves left, wrapping to the last column of the previous row, and stops at the
        // first interior cell; it erases nothing.
        if (w->curcol > firstcol(w))
            --w->curcol;
        else if (w->currow > firstrow(w)) {
            --w->currow;
            w->curcol = lastcol(w);
        }
        return;
    case 9: {
        int rel = w->curcol - firstcol(w);
        int tab = twtabwidth > 0 ? twtabwidth : 1;
        // Tab stops count from the interior's first column, and a twtabwidth of zero or less acts
        // as 1. With width 8, offset 5 goes to 8 and offset 8 goes to 16.
        w->curcol = firstcol(w) + (rel / tab + 1) * tab;
        break;
    }
    case 10:
        ++w->currow;
        w->curcol = firstcol(w);
        break;
    case 13:
        w->curcol = firstcol(w);
        break;
    default:
        setcell(w->currow, w->curcol, makecell(ch, mapattr(w->textattr)));
        ++w->curcol;
        break;
    }
    // Passing the last column moves to the next row's start. Passing the bottom row scrolls the
    // interior up one line and keeps the cursor on the last row.
    if (w->curcol > lastcol(w)) {
        w->curcol = firstcol(w);
        ++w->currow;
    }
    if (w->currow > lastrow(w)) {
        scrollinterior(w, 1, true);
        w->currow = lastrow(w);
    }
}

void cleareol(WindowRecord* w) {
    blankrow(w, w->currow, w->curcol, mapattr(w->textattr));
}

void cleareos(WindowRecord* w) {
    cleareol(w);
    for (int r = w->currow + 1; r <= lastrow(w); ++r)
        blankrow(w, r, firstcol(w), mapattr(w->textattr));
}

void clearall(WindowRecord* w, int attr) {
    for (int r = firstrow(w); r <= lastrow(w); ++r)
        blankrow(w, r, firstcol(w), mapattr(attr));
    // Clearing also homes the window cursor to the top-left interior cell and moves the hardware
    // cursor there.
    w->currow = firstrow(w);
    w->curcol = firstcol(w);
    placecursor(w);
}

// Interprets the escape sequence after an ESC at s; returns the bytes it used.
size_t escape(WindowRecord* w, const unsigned char* s) {
    // A NUL right after ESC consumes nothing, so twputs stops at the string's end. The same test
    // on each argument byte stops a sequence that is cut short.
    unsigned char op = s[0];
    if (op == 0) return 0;
    auto arg = [&](int i) { return static_cast<int>(s[i]); };
    switch (op) {
    case 0x1B:
        putone(w, 0x1B);
        return 1;
    case '+':
        // + and - step the whole attribute byte, wrapping within 0 to 255.
        w->textattr = (w->textattr + 1) & 0xFF;
        return 1;
    case '-':
        w->textattr = (w->textattr - 1) & 0xFF;
        return 1;
    case 'I':
        w->textattr ^= 0x08;
        return 1;
    case 'L':
        w->textattr ^= 0x80;
        return 1;
    case 'X':
        w->textattr = twreverseattr(w->textattr) & 0xFF;
        return 1;
    case 'A':
        if (!s[1]) return 1;
        // Attributes set by A, B and F are raw byte values and do not pass through mapattr.
        w->textattr = arg(1);
        return 2;
    case 'B':
        if (!s[1]) return 1;
        // B replaces the 0x70 bits and keeps the rest, and F replaces the low three bits. Example:
        // textattr 0x1F with B 0x40 gives 0x4F.
        w->textattr = (arg(1) & 0x70) | (w->textattr & 0x8F);
        return 2;
    case 'F':
        if (!s[1]) return 1;
        w->textattr = (arg(1) & 0x07) | (w->textattr & 0xF8);
        return 2;
    case 'C':
        if (!s[1]) return 1;
        // A column outside the interior would put text on the frame or beyond; it is ignored.
        if (arg(1) < interiorcols(w)) w->curcol = firstcol(w) + arg(1);
        return 2;
    case 'R':
        if (!s[1]) return 1;
        // Arguments are interior-relative offsets taken from the byte value; an out-of-range row
        // is ignored, like a column.
        if (arg(1) < interiorrows(w)) w->currow = firstrow(w) + arg(1);
        return 2;
    case 'D':
        if (!s[1]) return 1;
        if (!s[2]) return 2;
        // Repeats character arg(1) arg(2) times through putone, so control codes act and text
        // wraps and scrolls. A count byte of 0 never reaches here, since it ends the string.
        for (int i = 0; i < arg(2); ++i)
            putone(w, arg(1));
        return 3;
    case 'E':
        if (!s[1]) return 1;
        if (s[1] == 'L')
            cleareol(w);
        else if (s[1] == 'S')
            cleareos(w);
        else if (s[1] == 'W')
            clearall(w, w->winattr);
        return 2;
    default:
        // Any other letter drops the ESC and shows the letter itself.
        putone(w, op);
        return 1;
    }
}

// Shared check for the calls that write at the window cursor; the positioned calls test only for
// an active window.
WindowRecord* outputwindow() {
    WindowRecord* w = twactivewin;
    if (!w) {
        fail(TW_NOWINDOW);
        return nullptr;
    }
    // A frame with nothing inside it has no cell that text could go to.
    if (!hasinterior(w)) {
        fail(TW_BADCOORDS);
        return nullptr;
    }
    return w;
}

} // namespace

int twtextattr(int attr) {
    if (!twactivewin) return fail(TW_NOWINDOW);
    twactivewin->textattr = mapattr(attr);
    return fail(TW_OK);
}

int twgoto(int row, int col) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (row < 0 || col < 0 || row >= interiorrows(w) || col >= interiorcols(w))
        return fail(TW_BADCOORDS);
    w->currow = firstrow(w) + row;
    w->curcol = firstcol(w) + col;
    placecursor(w);
    return fail(TW_OK);
}

int twwhere(int* row, int* col) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (row) *row = w->currow - firstrow(w);
    if (col) *col = w->curcol - firstcol(w);
    return fail(TW_OK);
}

int twputc(int ch) {
    WindowRecord* w = outputwindow();
    if (!w) return twerror;
    putone(w, ch);
    placecursor(w);
    return fail(TW_OK);
}

int twputs(const char* s) {
    WindowRecord* w = outputwindow();
    if (!w) return twerror;
    // A null string prints nothing but still places the hardware cursor and returns TW_OK.
    const auto* p = reinterpret_cast<const unsigned char*>(s ? s : "");
    while (*p) {
        if (*p == 0x1B) {
            ++p;
            // p moves past the ESC and then past the bytes escape used, which is 0 only at the
            // terminating NUL.
            p += escape(w, p);
        } else {
            putone(w, *p++);
        }
    }
    placecursor(w);
    return fail(TW_OK);
}

int twprintf(const char* format, ...) {
    if (!twactivewin) return fail(TW_NOWINDOW);
    if (!format) return fail(TW_BADFORMAT);
    char buffer[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return fail(TW_BADFORMAT);
    // Longer text would not have fitted the buffer; it is refused whole, not cut.
    if (n > 255) return fail(TW_TOOLONG);
    // The formatted text goes through twputs, so escape sequences in it are honoured.
    return twputs(buffer);
}

int twprintat(int row, int col, int attr, const char* s) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (row < 0 || col < 0 || row >= interiorrows(w) || col >= interiorcols(w))
        return fail(TW_BADCOORDS);
    if (!s) s = "";
    int len = static_cast<int>(std::strlen(s));
    int room = interiorcols(w) - col;
    // Text is cut at the interior's right edge: what fits is written, then TW_TOOLONG is returned.
    // Nothing wraps and the window cursor does not move.
    int n = len > room ? room : len;
    int a = mapattr(attr);
    for (int i = 0; i < n; ++i)
        setcell(firstrow(w) + row, firstcol(w) + col + i,
                makecell(static_cast<unsigned char>(s[i]), a));
    return fail(len > room ? TW_TOOLONG : TW_OK);
}

int twputcat(int row, int col, int attr, int ch) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (row < 0 || col < 0 || row >= interiorrows(w) || col >= interiorcols(w))
        return fail(TW_BADCOORDS);
    // ch is written as a plain character without control handling, and the window cursor stays
    // put.
    setcell(firstrow(w) + row, firstcol(w) + col, makecell(ch, mapattr(attr)));
    return fail(TW_OK);
}

int twcenter(int row, int attr, const char* s) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (row < 0 || row >= interiorrows(w)) return fail(TW_BADCOORDS);
    if (!s) s = "";
    int len = static_cast<int>(std::strlen(s));
    int width = interiorcols(w);
    if (len > width) return fail(TW_TOOLONG);
    // Example: width 20 and len 7 give start 10 - 3 = 7, so an odd leftover column ends up on the
    // left.
    int start = width / 2 - len / 2;
    int a = mapattr(attr);
    for (int i = 0; i < len; ++i)
        setcell(firstrow(w) + row, firstcol(w) + start + i,
                makecell(static_cast<unsigned char>(s[i]), a));
    return fail(TW_OK);
}

int twclear(int attr) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    // attr only colours the blanks; winattr and textattr keep their values.
    clearall(w, attr);
    return fail(TW_OK);
}

int twcleareol() {
    WindowRecord* w = outputwindow();
    if (!w) return twerror;
    cleareol(w);
    return fail(TW_OK);
}

int twcleareos() {
    WindowRecord* w = outputwindow();
    if (!w) return twerror;
    cleareos(w);
    return fail(TW_OK);
}

int twscroll(int lines, int up) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    // A count of zero or less does nothing, and the window cursor stays where it was.
    scrollinterior(w, lines, up != 0);
    return fail(TW_OK);
}
