// A terminal emulator for the tests: the bytes our renderer writes are replayed through
// libvterm, and the cells are read back as the user would see them.
#pragma once

#include <vterm.h>

#include <string>

namespace testing_vt {

struct ShownCell {
    char32_t ch = 0;
    int fg = -1; // palette index, -1 for the terminal's default
    int bg = -1;
    bool bold = false, blink = false, reverse = false;
    bool operator==(const ShownCell&) const = default;
};

class VtScreen {
  public:
    VtScreen(int rows, int cols) : rows_(rows), cols_(cols) {
        vt_ = vterm_new(rows, cols);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks callbacks = {
            nullptr, nullptr, nullptr, &VtScreen::settermprop, nullptr, nullptr, nullptr, nullptr};
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~VtScreen() { vterm_free(vt_); }
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    ShownCell cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        ShownCell s;
        s.ch = c.chars[0] ? c.chars[0] : U' ';
        s.fg = colour(c.fg, true);
        s.bg = colour(c.bg, false);
        s.bold = c.attrs.bold;
        s.blink = c.attrs.blink;
        s.reverse = c.attrs.reverse;
        return s;
    }
    // A row's characters as UTF-8.
    std::string text(int row) const {
        std::string out;
        for (int c = 0; c < cols_; ++c) {
            char32_t ch = cell(row, c).ch;
            if (ch < 0x80) {
                out += char(ch);
            } else {
                char buf[4];
                int n = 0;
                if (ch < 0x800) {
                    buf[n++] = char(0xC0 | (ch >> 6));
                } else {
                    buf[n++] = char(0xE0 | (ch >> 12));
                    buf[n++] = char(0x80 | ((ch >> 6) & 0x3F));
                }
                buf[n++] = char(0x80 | (ch & 0x3F));
                out.append(buf, size_t(n));
            }
        }
        return out;
    }
    void cursor(int* row, int* col) const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        *row = pos.row;
        *col = pos.col;
    }
    bool cursorvisible() const { return visible_; }
    int cursorshape() const { return shape_; } // VTERM_PROP_CURSORSHAPE_*
    bool cursorblink() const { return blink_; }
    bool altscreen() const { return alt_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

  private:
    static int colour(const VTermColor& c, bool fg) {
        if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
        if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
        return -2; // an RGB colour: the renderer never sends one
    }
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* self = static_cast<VtScreen*>(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            self->visible_ = val->boolean;
            break;
        case VTERM_PROP_CURSORSHAPE:
            self->shape_ = val->number;
            break;
        case VTERM_PROP_CURSORBLINK:
            self->blink_ = val->boolean;
            break;
        case VTERM_PROP_ALTSCREEN:
            self->alt_ = val->boolean;
            break;
        default:
            break;
        }
        return 1;
    }

    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, cols_;
    bool visible_ = true, blink_ = true, alt_ = false;
    int shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

} // namespace testing_vt
