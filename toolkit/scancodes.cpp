/*
 * Builds, at compile time, the 128-entry table twasciiscan that gives each ASCII character the
 * scan code of the key that types it. Letters take consecutive codes along three keyboard rows,
 * each row starting at its listed code; digits and their shifted symbols share codes from 0x02;
 * punctuation pairs take listed codes. Control characters are filled in last, by copying. Entries
 * nothing sets stay 0.
 */
#include "toolkit/keyboard.h"

#include <array>

namespace {

// Characters 0x20..0x7F on the US keyboard; control characters take the key of the
// character 0x40 above them (Ctrl-M is the M key), except Esc, which has its own key.
constexpr std::array<unsigned char, 128> buildscan() {
    std::array<unsigned char, 128> t{};
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const unsigned char firsts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            t[static_cast<unsigned char>(rows[r][i])] = static_cast<unsigned char>(firsts[r] + i);
            // rows[r][i] - 32 is the capital letter, which shares the small letter's code.
            t[static_cast<unsigned char>(rows[r][i] - 32)] =
                static_cast<unsigned char>(firsts[r] + i);
        }
    const char* digits = "1234567890";
    const char* shifted = "!@#$%^&*()";
    for (int i = 0; i < 10; ++i) {
        t[static_cast<unsigned char>(digits[i])] = static_cast<unsigned char>(0x02 + i);
        t[static_cast<unsigned char>(shifted[i])] = static_cast<unsigned char>(0x02 + i);
    }
    struct Pair {
        char a, b;
        unsigned char scan;
    };
    const Pair pairs[] = {{'-', '_', 0x0C}, {'=', '+', 0x0D},  {'[', '{', 0x1A}, {']', '}', 0x1B},
                          {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B},
                          {',', '<', 0x33}, {'.', '>', 0x34},  {'/', '?', 0x35}};
    for (const Pair& p : pairs) {
        t[static_cast<unsigned char>(p.a)] = p.scan;
        t[static_cast<unsigned char>(p.b)] = p.scan;
    }
    t[' '] = 0x39;
    t[0x7F] = 0x0E;
    // This must run after every printable entry is set, since it copies from 0x40..0x5F: Ctrl-@
    // (0) takes '@', which is 0x02 + 1 = 0x03.
    for (int c = 0; c < 0x20; ++c)
        t[c] = t[c + 0x40];
    // This comes after the loop because the copy would otherwise give 0x1B the code of '['.
    t[0x1B] = 0x01;
    return t;
}

} // namespace

const std::array<unsigned char, 128> twasciiscan = buildscan();
