#include "platform/keydecoder.h"

#include "platform/cp437.h"

#include <array>

namespace platform {

namespace {

// Keys with a code of their own for each modifier, as the PC BIOS reports them.
enum Base {
    BASE_UP,
    BASE_DOWN,
    BASE_LEFT,
    BASE_RIGHT,
    BASE_HOME,
    BASE_END,
    BASE_PGUP,
    BASE_PGDN,
    BASE_INS,
    BASE_DEL,
    BASE_F1,
    BASE_F2,
    BASE_F3,
    BASE_F4,
    BASE_F5,
    BASE_F6,
    BASE_F7,
    BASE_F8,
    BASE_F9,
    BASE_F10,
    BASE_F11,
    BASE_F12,
    BASE_TAB,
    BASE_ENTER,
    BASE_BACKSPACE,
    BASE_ESC,
    BASE_KP_PLUS,
    BASE_KP_MINUS,
    BASE_KP_STAR,
    BASE_KP_SLASH,
    BASE_KP_ENTER,
    BASE_KP_DOT,
    BASE_KP_0,
    BASE_KP_1,
    BASE_KP_2,
    BASE_KP_3,
    BASE_KP_4,
    BASE_KP_5,
    BASE_KP_6,
    BASE_KP_7,
    BASE_KP_8,
    BASE_KP_9,
    BASE_KP_EQUAL,
    BASE_NONE
};

struct BaseCodes {
    uint16_t plain, shift, ctrl, alt;
};

// 0 where the PC keyboard gives nothing for that combination.
constexpr BaseCodes baseCodes[BASE_NONE] = {
    {0x4800, 0x4800, 0x8D00, 0x9800}, // Up
    {0x5000, 0x5000, 0x9100, 0xA000}, // Down
    {0x4B00, 0x4B00, 0x7300, 0x9B00}, // Left
    {0x4D00, 0x4D00, 0x7400, 0x9D00}, // Right
    {0x4700, 0x4700, 0x7700, 0x9700}, // Home
    {0x4F00, 0x4F00, 0x7500, 0x9F00}, // End
    {0x4900, 0x4900, 0x8400, 0x9900}, // PgUp
    {0x5100, 0x5100, 0x7600, 0xA100}, // PgDn
    {0x5200, 0x5200, 0x9200, 0xA200}, // Ins
    {0x5300, 0x5300, 0x9300, 0xA300}, // Del
    {0x3B00, 0x5400, 0x5E00, 0x6800}, // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900}, // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00}, // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00}, // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00}, // F5
    {0x4000, 0x5900, 0x6300, 0x6D00}, // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00}, // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00}, // F8
    {0x4300, 0x5C00, 0x6600, 0x7000}, // F9
    {0x4400, 0x5D00, 0x6700, 0x7100}, // F10
    {0x8500, 0x8700, 0x8900, 0x8B00}, // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00}, // F12
    {0x0F09, 0x0F00, 0x9400, 0xA500}, // Tab
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}, // Enter
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00}, // Backspace
    {0x011B, 0x011B, 0x011B, 0x0100}, // Esc
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00}, // keypad +
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00}, // keypad -
    {0x372A, 0x372A, 0x9600, 0x3700}, // keypad *
    {0x352F, 0x352F, 0x9500, 0xA400}, // keypad /
    {0x1C0D, 0x1C0D, 0x1C0A, 0xA600}, // keypad Enter
    {0x532E, 0x532E, 0x9300, 0x0000}, // keypad .
    {0x5230, 0x5230, 0x9200, 0x0000}, // keypad 0
    {0x4F31, 0x4F31, 0x7500, 0x0000}, // keypad 1
    {0x5032, 0x5032, 0x9100, 0x0000}, // keypad 2
    {0x5133, 0x5133, 0x7600, 0x0000}, // keypad 3
    {0x4B34, 0x4B34, 0x7300, 0x0000}, // keypad 4
    {0x4C35, 0x4C35, 0x8F00, 0x0000}, // keypad 5
    {0x4D36, 0x4D36, 0x7400, 0x0000}, // keypad 6
    {0x4737, 0x4737, 0x7700, 0x0000}, // keypad 7
    {0x4838, 0x4838, 0x8D00, 0x0000}, // keypad 8
    {0x4939, 0x4939, 0x8400, 0x0000}, // keypad 9
    {0x0D3D, 0x0D3D, 0x0000, 0x0000}, // keypad =
};

int basekey(int base, int mods) {
    if (base < 0 || base >= BASE_NONE) return 0;
    const BaseCodes& c = baseCodes[base];
    if (mods & modCtrl) return c.ctrl;
    if (mods & modAlt) return c.alt;
    if (mods & modShift) return c.shift;
    return c.plain;
}

// US keyboard scan codes of ASCII 0x20-0x7F.
constexpr uint8_t printableScan[96] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,
};

bool isletter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A printable ASCII character typed with modifiers.
int charkey(int ch, int mods) {
    int scan = asciiscancode(ch);
    if (mods & modCtrl) {
        if (isletter(ch)) return scan << 8 | (ch & 0x1F);
        switch (ch) {
        case '@':
        case '2':
        case ' ':
            return 0x0300;
        case '^':
        case '6':
            return 0x071E;
        case '_':
        case '-':
            return 0x0C1F;
        case '[':
        case '{':
            return 0x1A1B;
        case ']':
        case '}':
            return 0x1B1D;
        case '\\':
        case '|':
            return 0x2B1C;
        default:
            return 0;
        }
    }
    if (mods & modAlt) {
        if (ch == ' ') return 0x3920;
        if (scan >= 0x02 && scan <= 0x0D) return (scan + 0x76) << 8; // Alt-1 .. Alt-=
        return scan << 8;
    }
    if ((mods & modShift) && ch >= 'a' && ch <= 'z') ch -= 0x20;
    return scan << 8 | ch;
}

// Kitty's numbers for the keypad keys, KP_0 (57399) to KP_BEGIN (57427).
constexpr int kittyKeypadFirst = 57399;
constexpr int kittyKeypad[] = {
    BASE_KP_0,    BASE_KP_1,     BASE_KP_2,    BASE_KP_3,     BASE_KP_4,     BASE_KP_5,
    BASE_KP_6,    BASE_KP_7,     BASE_KP_8,    BASE_KP_9,     BASE_KP_DOT,   BASE_KP_SLASH,
    BASE_KP_STAR, BASE_KP_MINUS, BASE_KP_PLUS, BASE_KP_ENTER, BASE_KP_EQUAL, BASE_NONE,
    BASE_LEFT,    BASE_RIGHT,    BASE_UP,      BASE_DOWN,     BASE_PGUP,     BASE_PGDN,
    BASE_HOME,    BASE_END,      BASE_INS,     BASE_DEL,      BASE_NONE,
};

// The key of a CSI ~ sequence number.
int tildebase(int n) {
    switch (n) {
    case 1:
    case 7:
        return BASE_HOME;
    case 2:
        return BASE_INS;
    case 3:
        return BASE_DEL;
    case 4:
    case 8:
        return BASE_END;
    case 5:
        return BASE_PGUP;
    case 6:
        return BASE_PGDN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return BASE_F1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return BASE_F6 + (n - 17);
    case 23:
        return BASE_F11;
    case 24:
        return BASE_F12;
    default:
        return BASE_NONE;
    }
}

// F13..F20 (Shift-F3..Shift-F10 on the Linux console and in VT220 mode).
int shiftedfkey(int n) {
    switch (n) {
    case 25:
    case 26:
        return BASE_F3 + (n - 25);
    case 28:
    case 29:
        return BASE_F5 + (n - 28);
    case 31:
    case 32:
    case 33:
    case 34:
        return BASE_F7 + (n - 31);
    default:
        return BASE_NONE;
    }
}

int ss3base(uint8_t f) {
    switch (f) {
    case 'A':
        return BASE_UP;
    case 'B':
        return BASE_DOWN;
    case 'C':
        return BASE_RIGHT;
    case 'D':
        return BASE_LEFT;
    case 'H':
        return BASE_HOME;
    case 'F':
        return BASE_END;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return BASE_F1 + (f - 'P');
    case 'j':
        return BASE_KP_STAR;
    case 'k':
    case 'l': // the keypad's comma key, where the PC has +; the Linux console's +
        return BASE_KP_PLUS;
    case 'm':
        return BASE_KP_MINUS;
    case 'M':
        return BASE_KP_ENTER;
    case 'n':
        return BASE_KP_DOT;
    case 'o':
        return BASE_KP_SLASH;
    case 'X':
        return BASE_KP_EQUAL;
    default:
        if (f >= 'p' && f <= 'y') return BASE_KP_0 + (f - 'p');
        return BASE_NONE;
    }
}

// The terminal's modifier parameter (1 + bits) as decoder bits; Meta counts as Alt.
int modsfromparam(int p) {
    if (p < 1) return 0;
    int bits = p - 1;
    int mods = bits & (modShift | modAlt | modCtrl);
    if (bits & 8) mods |= modAlt;
    return mods;
}

} // namespace

int asciiscancode(int ch) {
    if (ch < 0 || ch > 127) return 0;
    if (ch == 0x1B) return 0x01;
    if (ch < 0x20) return printableScan[ch + 0x40 - 0x20];
    return printableScan[ch - 0x20];
}

void KeyDecoder::feed(const void* data, size_t n) {
    if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    } else if (pos_ > 4096) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    buf_.append(static_cast<const char*>(data), n);
}

void KeyDecoder::clear() {
    discarding_ = false;
    buf_.clear();
    pos_ = 0;
    ready_.clear();
}

bool KeyDecoder::next(InputEvent& ev) {
    if (!ready_.empty()) {
        ev = ready_.front();
        ready_.pop_front();
        return true;
    }
    while (pos_ < buf_.size()) {
        bool produced = false;
        const auto* p = reinterpret_cast<const uint8_t*>(buf_.data()) + pos_;
        size_t used = decode(p, buf_.size() - pos_, false, ev, produced);
        if (used == 0) return false;
        pos_ += used;
        if (produced) return true;
    }
    return false;
}

void KeyDecoder::expire() {
    while (pos_ < buf_.size()) {
        InputEvent ev;
        bool produced = false;
        const auto* p = reinterpret_cast<const uint8_t*>(buf_.data()) + pos_;
        size_t used = decode(p, buf_.size() - pos_, true, ev, produced);
        if (used == 0) used = buf_.size() - pos_; // cannot happen when final; never loop
        pos_ += used;
        if (produced) ready_.push_back(ev);
    }
}

int KeyDecoder::controlkey(uint8_t b, int mods) const {
    switch (b) {
    case 0x09:
        return basekey(BASE_TAB, mods);
    case 0x0D:
        return basekey(BASE_ENTER, mods);
    case 0x0A: // ^J: what xterm and most terminals send for Ctrl-Enter
        return basekey(BASE_ENTER, mods | modCtrl);
    case 0x1B:
        return basekey(BASE_ESC, mods);
    case 0x08:
        return basekey(BASE_BACKSPACE, eraseIsBS_ ? mods : mods | modCtrl);
    case 0x7F:
        return basekey(BASE_BACKSPACE, eraseIsBS_ ? mods | modCtrl : mods);
    case 0x00:
        return 0x0300;
    case 0x1C:
        return 0x2B1C;
    case 0x1D:
        return 0x1B1D;
    case 0x1E:
        return 0x071E;
    case 0x1F:
        return 0x0C1F;
    default:
        if (b >= 0x01 && b <= 0x1A) return asciiscancode(b) << 8 | b;
        return 0;
    }
}

namespace {

void setkey(InputEvent& ev, bool& produced, int key) {
    if (key == 0) return;
    ev = InputEvent{};
    ev.type = InputEvent::Type::Key;
    ev.key = key;
    produced = true;
}

} // namespace

size_t KeyDecoder::decode(const uint8_t* p, size_t n, bool final, InputEvent& ev, bool& produced) {
    uint8_t b = p[0];
    int held = linux_ ? held_ : 0;
    if (discarding_) {
        if (b >= 0x20 && b <= 0x3F) return 1;
        discarding_ = false;
        if (b >= 0x40 && b <= 0x7E) return 1;
    }
    if (b == 0x1B) {
        if (n == 1) {
            if (!final) return 0;
            setkey(ev, produced, basekey(BASE_ESC, held & modAlt));
            return 1;
        }
        uint8_t c = p[1];
        if (c == '[' || c == 'O') {
            if (n == 2) {
                if (!final) return 0;
                setkey(ev, produced, charkey(c, modAlt)); // Alt-[ or Alt-O typed alone
                return 2;
            }
            return decodecsi(p, n, final, ev, produced);
        }
        if (c == 0x1B || c >= 0x80) { // Esc twice, or Esc before a non-ASCII character
            setkey(ev, produced, basekey(BASE_ESC, 0));
            return 1;
        }
        if (c < 0x20 || c == 0x7F)
            setkey(ev, produced, controlkey(c, held | modAlt));
        else
            setkey(ev, produced, charkey(c, modAlt));
        return 2;
    }
    if (b < 0x20 || b == 0x7F) {
        setkey(ev, produced, controlkey(b, held));
        return 1;
    }
    if (b < 0x80) {
        setkey(ev, produced, charkey(b, 0));
        return 1;
    }
    return decodeutf8(p, n, final, ev, produced);
}

size_t KeyDecoder::decodeutf8(const uint8_t* p, size_t n, bool final, InputEvent& ev,
                              bool& produced) {
    uint8_t b = p[0];
    size_t len;
    char32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
    } else {
        return 1; // a stray continuation byte or an invalid lead byte
    }
    for (size_t k = 1; k < len; ++k) {
        if (k >= n) return final ? k : 0;
        if ((p[k] & 0xC0) != 0x80) return k; // cut short: drop it, go on from p[k]
        cp = cp << 6 | (p[k] & 0x3F);
    }
    int ch = unicodetocp437(cp);
    if (ch >= 0x80) {
        setkey(ev, produced, ch); // no PC scan code for these characters
    } else if (ch < 0 && cp >= 0x80 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        ev = InputEvent{};
        ev.type = InputEvent::Type::ForeignChar;
        ev.codepoint = cp;
        produced = true;
    }
    return len;
}

// A CSI or SS3 sequence split into its parts.
struct CsiSequence {
    static constexpr size_t maxParams = 8;
    static constexpr size_t maxLength = 48;
    enum class Scan { Complete, Unfinished, Invalid, Overlong };

    bool ss3 = false;
    uint8_t prefix = 0; // '<', '=', '>' or '?' right after ESC [
    uint8_t intermediate = 0;
    uint8_t fin = 0;                     // the final byte; '$' for rxvt's Shift with an editing key
    std::array<int, maxParams> params{}; // -1 where a parameter is left out
    size_t count = 0;
    size_t used = 0; // the whole sequence; for an invalid or overlong one, the bytes to drop

    int param(size_t k) const { return k < count ? params[k] : -1; }

    // Reads the sequence at p, which starts ESC [ or ESC O and has at least one more byte.
    Scan scan(const uint8_t* p, size_t n) {
        ss3 = p[1] == 'O';
        size_t i = 2;
        if (!ss3 && (p[i] == '<' || p[i] == '=' || p[i] == '>' || p[i] == '?')) prefix = p[i++];
        int cur = -1;
        bool sub = false;
        for (; i < n; ++i) {
            const uint8_t c = p[i];
            if (i >= maxLength) { // far too long to be a key: drop it to its final byte
                used = i;
                return Scan::Overlong;
            }
            if (c >= '0' && c <= '9') {
                int v = cur < 0 ? 0 : cur;
                if (!sub) cur = v > 99999 ? v : v * 10 + (c - '0'); // huge numbers stop growing
            } else if (c == ';') {
                if (count < maxParams) params[count++] = cur;
                cur = -1;
                sub = false;
            } else if (c == ':') {
                sub = true; // sub-parameters (kitty's alternate keys) are not needed
            } else if (c >= 0x3C && c <= 0x3F) {
                // a private marker in the middle: keep scanning to the final byte
            } else if (c == '$' && !prefix && !ss3) {
                fin = c; // rxvt: Shift with an editing key (CSI 2 $)
                break;
            } else if (c >= 0x20 && c <= 0x2F) {
                intermediate = c;
            } else if (c >= 0x40 && c <= 0x7E) {
                fin = c;
                break;
            } else {
                used = i; // a byte that cannot be inside a sequence: drop what came before it
                return Scan::Invalid;
            }
        }
        if (i >= n) return Scan::Unfinished;
        if (cur >= 0 || count > 0) {
            if (count < maxParams) params[count++] = cur;
        }
        used = i + 1;
        return Scan::Complete;
    }
};

namespace {

void setmouse(InputEvent& ev, bool& produced, const MouseReport& m) {
    ev = InputEvent{};
    ev.type = InputEvent::Type::Mouse;
    ev.mouse = m;
    produced = true;
}

enum class MouseEncoding { Sgr, X10 };

// The button value both report forms carry: bits 0-1 the button, 32 motion, 64 the wheel.
// The SGR form tells a release by its final byte and sends button 3 for motion with no
// button held; the old form reports every release as button 3. False for a sideways wheel.
bool mousebutton(int b, MouseEncoding encoding, bool released, MouseReport& m) {
    m.button = b & 3;
    if (b & 64) {
        if (m.button > 1) return false;
        m.kind = m.button == 0 ? MouseReport::Kind::WheelUp : MouseReport::Kind::WheelDown;
        m.button = 0;
    } else if (b & 32) {
        m.kind = MouseReport::Kind::Move;
    } else if (m.button == 3) {
        m.kind =
            encoding == MouseEncoding::X10 ? MouseReport::Kind::Release : MouseReport::Kind::Move;
    } else {
        m.kind = released ? MouseReport::Kind::Release : MouseReport::Kind::Press;
    }
    return true;
}

// ESC [ < button ; column ; row, ending M for a press or motion and m for a release.
size_t sgrmouse(const CsiSequence& s, InputEvent& ev, bool& produced) {
    if ((s.fin != 'M' && s.fin != 'm') || s.count < 3 || s.intermediate) return s.used;
    const int b = s.param(0), x = s.param(1), y = s.param(2);
    if (b < 0 || x < 1 || y < 1) return s.used;
    MouseReport m;
    m.row = y > 10000 ? 9999 : y - 1;
    m.col = x > 10000 ? 9999 : x - 1;
    if (mousebutton(b, MouseEncoding::Sgr, s.fin == 'm', m)) setmouse(ev, produced, m);
    return s.used;
}

// A terminal without SGR mouse reports sends the old form: ESC [ M and three bytes, each
// value plus 32. used is the length of the ESC [ M.
size_t x10mouse(const uint8_t* p, size_t n, bool final, size_t used, InputEvent& ev,
                bool& produced) {
    if (n < used + 3) return final ? n : 0;
    const int b = p[used] - 32, x = p[used + 1] - 32, y = p[used + 2] - 32;
    if (b < 0 || x < 1 || y < 1) return used + 3;
    MouseReport m;
    m.row = y - 1;
    m.col = x - 1;
    if (mousebutton(b, MouseEncoding::X10, false, m)) setmouse(ev, produced, m);
    return used + 3;
}

// The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
size_t linuxfkey(const uint8_t* p, size_t n, bool final, int held, InputEvent& ev, bool& produced) {
    if (n < 4) return final ? n : 0;
    if (p[3] >= 'A' && p[3] <= 'E') {
        setkey(ev, produced, basekey(BASE_F1 + (p[3] - 'A'), held));
        return 4;
    }
    return (p[3] >= 0x40 && p[3] <= 0x7E) ? 4 : 3;
}

} // namespace

size_t KeyDecoder::decodecsi(const uint8_t* p, size_t n, bool final, InputEvent& ev,
                             bool& produced) {
    const int held = linux_ ? held_ : 0;
    if (p[1] == '[' && p[2] == '[') return linuxfkey(p, n, final, held, ev, produced);

    CsiSequence s;
    switch (s.scan(p, n)) {
    case CsiSequence::Scan::Unfinished:
        return final ? n : 0;
    case CsiSequence::Scan::Overlong:
        discarding_ = true;
        return s.used;
    case CsiSequence::Scan::Invalid:
        return s.used;
    case CsiSequence::Scan::Complete:
        break;
    }
    if (s.prefix == '<') return sgrmouse(s, ev, produced);
    if (s.prefix || s.intermediate) return s.used; // replies to queries, not keys
    if (!s.ss3 && s.fin == 'M' && s.count == 0) return x10mouse(p, n, final, s.used, ev, produced);
    setkey(ev, produced, s.ss3 ? ss3key(s, held) : csikey(s, held));
    return s.used;
}

int KeyDecoder::ss3key(const CsiSequence& s, int held) const {
    // Old xterms put the modifier first: ESC O 5 A.
    int mods = s.count ? modsfromparam(s.param(s.count - 1)) : held;
    int base = ss3base(s.fin);
    if (linux_ && s.fin >= 'P' && s.fin <= 'S') {
        // The Linux console's application keypad: its F1-F4 are ESC [ [ A-D.
        const int keypad[] = {BASE_NONE, BASE_KP_SLASH, BASE_KP_STAR, BASE_KP_MINUS};
        base = keypad[s.fin - 'P'];
    }
    if (base == BASE_NONE && s.fin >= 'a' && s.fin <= 'd') { // rxvt's Ctrl with the arrows
        const int arrows[] = {BASE_UP, BASE_DOWN, BASE_RIGHT, BASE_LEFT};
        base = arrows[s.fin - 'a'];
        mods |= modCtrl;
    }
    return basekey(base, mods);
}

int KeyDecoder::csikey(const CsiSequence& s, int held) const {
    int mods = s.count >= 2 ? modsfromparam(s.param(1)) : held;
    switch (s.fin) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
        return basekey(ss3base(s.fin), mods);
    case 'a':
    case 'b':
    case 'c':
    case 'd': { // rxvt's Shift with the arrows
        const int arrows[] = {BASE_UP, BASE_DOWN, BASE_RIGHT, BASE_LEFT};
        return basekey(arrows[s.fin - 'a'], mods | modShift);
    }
    case 'Z':
        return basekey(BASE_TAB, mods | modShift);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        // CSI row ; col R is a cursor report, not F3.
        if (s.count == 0 || s.param(0) == 1 || s.param(0) < 0)
            return basekey(BASE_F1 + (s.fin - 'P'), mods);
        return 0;
    case '~':
    case '$':
    case '^':
    case '@': {
        int num = s.param(0);
        if (s.fin == '$') mods |= modShift;
        if (s.fin == '^') mods |= modCtrl;
        if (s.fin == '@') mods |= modCtrl | modShift;
        if (num == 27 && s.fin == '~') // xterm modifyOtherKeys: CSI 27 ; mods ; char ~
            return keyforcodepoint(s.param(2), modsfromparam(s.param(1)));
        int base = tildebase(num);
        if (linux_ && (held & modShift) && (num == 23 || num == 24)) base = BASE_F1 + (num - 23);
        if (base == BASE_NONE) {
            base = shiftedfkey(num);
            if (base != BASE_NONE) mods |= modShift;
        }
        return basekey(base, mods);
    }
    case 'u':
        return keyforcodepoint(s.param(0), s.count >= 2 ? modsfromparam(s.param(1)) : 0);
    default:
        return 0; // focus reports and the like
    }
}

int KeyDecoder::keyforcodepoint(int cp, int mods) const {
    switch (cp) {
    case 27:
        return basekey(BASE_ESC, mods);
    case 13:
        return basekey(BASE_ENTER, mods);
    case 9:
        return basekey(BASE_TAB, mods);
    case 8:
    case 127:
        return basekey(BASE_BACKSPACE, mods);
    default:
        break;
    }
    if (cp >= kittyKeypadFirst &&
        cp < kittyKeypadFirst + int(sizeof kittyKeypad / sizeof kittyKeypad[0]))
        return basekey(kittyKeypad[cp - kittyKeypadFirst], mods);
    if (cp >= 0x20 && cp < 0x7F) return charkey(cp, mods);
    if (cp >= 0 && cp < 0x20) return controlkey(uint8_t(cp), mods);
    if (cp >= 0x80) {
        int ch = unicodetocp437(char32_t(cp));
        if (ch >= 0x80 && !(mods & (modCtrl | modAlt))) return ch;
    }
    return 0;
}

} // namespace platform
