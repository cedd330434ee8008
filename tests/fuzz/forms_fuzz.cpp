// Pictures and key strokes from the input: up to four fields with pictures, modes, kept
// texts and a validate function are defined in a window and edited with the keys that
// follow, until the keys run out and Esc ends the form.
//
// Layout: window byte, field count, then per field row, column, mode, keep, picture (to a
// NUL) and starting text (to a NUL); every further byte is a key: bytes below 32 pick an
// editing key, others are typed: ASCII with its scan code, 0x80-0xFE as the key decoder
// gives the code page's characters (scan code 0), 0xFF as a character it lacks.
#include "platform/headless_console.h"
#include "toolkit/toolkit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr int editkeys[32] = {
    KC_ESC,
    KC_ENTER,
    KC_CTRL_ENTER,
    KC_TAB,
    KC_SHIFT_TAB,
    KC_BACKSPACE,
    KC_CTRL_BACKSPACE,
    KC_UP,
    KC_DOWN,
    KC_LEFT,
    KC_RIGHT,
    KC_HOME,
    KC_END,
    KC_INS,
    KC_DEL,
    KC_CTRL_LEFT,
    KC_CTRL_RIGHT,
    KC_CTRL_END,
    KC_CTRL_HOME,
    KC_CTRL_R,
    KC_CTRL_T,
    KC_CTRL_U,
    KC_CTRL_Y,
    KC_PERIOD,
    KC_PAD_PERIOD,
    KC_PGDN,
    KC_F1,
    KC_LEFT,
    KC_RIGHT,
    KC_TAB,
    KC_BACKSPACE,
    KC_INS,
};
constexpr int modes[] = {0, FIELD_MIXED, FIELD_UPPER, FIELD_LOWER, FIELD_HIDDEN, FIELD_NUMERIC};

int rejectbang(char* text) {
    const char* bang = std::strchr(text, '!');
    return bang ? static_cast<int>(bang - text) + 3 : 0;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    int byte() { return at < size ? data[at++] : 0; }
    std::string text(size_t max) {
        std::string s;
        while (at < size && data[at] != 0) {
            if (s.size() < max) s += static_cast<char>(data[at]);
            ++at;
        }
        ++at;
        return s;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::HeadlessScope con;
    con->setdryhandler([](platform::HeadlessConsole& c) { c.pushkey(KC_ESC); });
    twvideoinit();
    twflushkeys();
    twesc = 1;
    Reader in{data, size};
    bool small = in.byte() & 1;
    if (!(small ? twopen(5, 10, 9, 30, 0, 0x1F0017L) : twopen(1, 0, 23, 79, 1, 0x1F0017L)))
        return 0;
    twformbegin(0x1E, 0x70);
    // The form keeps the caller's pictures and buffers until it ends.
    static char buffers[4][512];
    static std::string pictures[4];
    int fields = 1 + in.byte() % 4;
    for (int i = 0; i < fields; ++i) {
        int row = in.byte() % 24 - 1;
        int col = in.byte() % 82 - 1;
        int mode = modes[in.byte() % 6];
        int keep = in.byte() % 4;
        std::string& picture = pictures[i];
        picture = in.text(200);
        std::string start = in.text(300);
        std::strcpy(buffers[i], start.c_str());
        if (twfield(row, col, buffers[i], picture.c_str(), mode, keep,
                    i == 1 ? rejectbang : nullptr, i) == 0) {
            // The buffer must come back blank-padded to the field's inputs.
            if (std::strlen(buffers[i]) > 200) __builtin_trap();
        }
    }
    for (; in.at < size; ++in.at) {
        int b = in.data[in.at];
        if (b < 32)
            con->pushkey(editkeys[b]);
        else if (b < 0x80)
            con->pushkey((twasciiscan[b] << 8) | b);
        else
            con->pushkey(b == 0xFF ? KC_FOREIGN_CHAR : b);
    }
    int result = twformread();
    if (result != 0 && result != 1 && result != TW_NOFIELDS) __builtin_trap();
    if (twactivewin->form) __builtin_trap();
    twclose();
    return 0;
}
