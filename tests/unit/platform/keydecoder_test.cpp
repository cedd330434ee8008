#include "platform/keydecoder.h"

#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using platform::InputEvent;
using platform::KeyDecoder;
using platform::MouseReport;

namespace {

// Keys from bytes fed in one piece, after the input has gone quiet (expire()).
std::vector<int> keysof(KeyDecoder& d, const std::string& bytes) {
    std::vector<int> keys;
    d.feed(bytes.data(), bytes.size());
    InputEvent ev;
    while (d.next(ev))
        if (ev.type == InputEvent::Type::Key) keys.push_back(ev.key);
    d.expire();
    while (d.next(ev))
        if (ev.type == InputEvent::Type::Key) keys.push_back(ev.key);
    return keys;
}

std::vector<int> keysof(const std::string& bytes) {
    KeyDecoder d;
    return keysof(d, bytes);
}

// Each row: what a terminal of the xterm family sends, and the PC key code.
struct Case {
    const char* bytes;
    int key;
};

const Case xtermKeys[] = {
    // Plain keys and the control characters.
    {"\x1b", 0x011B},
    {"\r", 0x1C0D},
    {"\n", 0x1C0A}, // Ctrl-Enter as ^J
    {"\t", 0x0F09},
    {"\x7f", 0x0E08},
    {"\x08", 0x0E7F}, // Ctrl-Backspace where Backspace sends DEL
    {" ", 0x3920},
    {".", 0x342E},
    {"a", 0x1E61},
    {"A", 0x1E41},
    {"1", 0x0231},
    {"!", 0x0221},
    {"~", 0x297E},
    {"\x12", 0x1312}, // Ctrl-R
    {"\x14", 0x1414}, // Ctrl-T
    {"\x15", 0x1615}, // Ctrl-U
    {"\x19", 0x1519}, // Ctrl-Y
    {"\x11", 0x1011}, // Ctrl-Q
    // Cursor and editing keys, normal and application cursor mode, rxvt and VT220 forms.
    {"\x1b[A", 0x4800},
    {"\x1b[B", 0x5000},
    {"\x1b[C", 0x4D00},
    {"\x1b[D", 0x4B00},
    {"\x1bOA", 0x4800},
    {"\x1bOD", 0x4B00},
    {"\x1b[H", 0x4700},
    {"\x1b[F", 0x4F00},
    {"\x1bOH", 0x4700},
    {"\x1bOF", 0x4F00},
    {"\x1b[1~", 0x4700},
    {"\x1b[4~", 0x4F00},
    {"\x1b[7~", 0x4700},
    {"\x1b[8~", 0x4F00},
    {"\x1b[2~", 0x5200},
    {"\x1b[3~", 0x5300},
    {"\x1b[5~", 0x4900},
    {"\x1b[6~", 0x5100},
    // Modified cursor keys.
    {"\x1b[1;5D", 0x7300}, // Ctrl-Left
    {"\x1b[1;5C", 0x7400}, // Ctrl-Right
    {"\x1b[1;5H", 0x7700}, // Ctrl-Home
    {"\x1b[1;5F", 0x7500}, // Ctrl-End
    {"\x1b[1;5A", 0x8D00},
    {"\x1b[5;5~", 0x8400}, // Ctrl-PgUp
    {"\x1b[6;5~", 0x7600}, // Ctrl-PgDn
    {"\x1b[1;3A", 0x9800}, // Alt-Up
    {"\x1b[1;2D", 0x4B00}, // Shift-Left is Left on the PC
    {"\x1b[1;9D", 0x9B00}, // Meta counts as Alt
    {"\x1bOd", 0x7300},    // rxvt Ctrl-Left
    {"\x1b[d", 0x4B00},    // rxvt Shift-Left
    {"\x1b[7^", 0x7700},   // rxvt Ctrl-Home
    {"\x1b[2$", 0x5200},   // rxvt Shift-Ins
    // Function keys in every form.
    {"\x1bOP", 0x3B00},
    {"\x1bOS", 0x3E00},
    {"\x1b[11~", 0x3B00},
    {"\x1b[15~", 0x3F00},
    {"\x1b[17~", 0x4000},
    {"\x1b[21~", 0x4400}, // F10
    {"\x1b[23~", 0x8500}, // F11
    {"\x1b[24~", 0x8600}, // F12
    {"\x1b[[A", 0x3B00},  // Linux console F1
    {"\x1b[[E", 0x3F00},
    {"\x1b[1;2P", 0x5400}, // Shift-F1
    {"\x1bO2P", 0x5400},   // Shift-F1, old xterm
    {"\x1b[P", 0x3B00},
    {"\x1b[1;5P", 0x5E00},  // Ctrl-F1
    {"\x1b[1;3P", 0x6800},  // Alt-F1
    {"\x1b[21;2~", 0x5D00}, // Shift-F10
    {"\x1b[25~", 0x5600},   // F13 is Shift-F3
    {"\x1b[34~", 0x5D00},   // F20 is Shift-F10
    // Shift-Tab.
    {"\x1b[Z", 0x0F00},
    // Alt as an Esc prefix.
    {"\x1bx", 0x2D00},
    {"\x1bX", 0x2D00},
    {"\x1bj", 0x2400},
    {"\x1bq", 0x1000},
    {"\x1b"
     "1",
     0x7800},
    {"\x1b"
     "0",
     0x8100},
    {"\x1b-", 0x8200},
    {"\x1b\r", 0x1C00},
    {"\x1b\x7f", 0x0E00},
    {"\x1b[", 0x1A00}, // Alt-[ typed alone
    {"\x1bO", 0x1800}, // Alt-O typed alone
    // Application keypad.
    {"\x1bOk", 0x4E2B},
    {"\x1bOm", 0x4A2D},
    {"\x1bOj", 0x372A},
    {"\x1bOo", 0x352F},
    {"\x1bOM", 0x1C0D},
    {"\x1bOn", 0x532E},
    {"\x1bOp", 0x5230},
    {"\x1bOy", 0x4939},
    // xterm modifyOtherKeys level 2.
    {"\x1b[27;5;13~", 0x1C0A},  // Ctrl-Enter
    {"\x1b[27;5;127~", 0x0E7F}, // Ctrl-Backspace
    {"\x1b[27;5;8~", 0x0E7F},
    {"\x1b[27;2;9~", 0x0F00},   // Shift-Tab
    {"\x1b[27;5;114~", 0x1312}, // Ctrl-R
    {"\x1b[27;5;116~", 0x1414}, // Ctrl-T
    {"\x1b[27;5;117~", 0x1615}, // Ctrl-U
    {"\x1b[27;5;121~", 0x1519}, // Ctrl-Y
    {"\x1b[27;3;120~", 0x2D00}, // Alt-X
    {"\x1b[27;6;114~", 0x1312}, // Ctrl-Shift-R
    // The CSI u forms (kitty "disambiguate" and xterm's formatOtherKeys).
    {"\x1b[27u", 0x011B},
    {"\x1b[13;5u", 0x1C0A},
    {"\x1b[127;5u", 0x0E7F},
    {"\x1b[9;2u", 0x0F00},
    {"\x1b[114;5u", 0x1312},
    {"\x1b[121;5u", 0x1519},
    {"\x1b[120;3u", 0x2D00},
    {"\x1b[106;3u", 0x2400},
    {"\x1b[113;3u", 0x1000},
    {"\x1b[97:65;6u", 0x1E01},   // Ctrl-Shift-A with its shifted key attached
    {"\x1b[57413u", 0x4E2B},     // keypad +
    {"\x1b[57412u", 0x4A2D},     // keypad -
    {"\x1b[57414u", 0x1C0D},     // keypad Enter
    {"\x1b[57409u", 0x532E},     // keypad .
    {"\x1b[57419u", 0x4800},     // keypad Up
    {"\x1b[57413;129u", 0x4E2B}, // keypad + with Num Lock on
    // UTF-8 text that code page 437 holds.
    {"\xc3\xa9", 0x82},     // é
    {"\xc3\x87", 0x80},     // Ç
    {"\xc2\xbd", 0xAB},     // ½
    {"\xe2\x96\x91", 0xB0}, // ░
};

TEST(KeyDecoder, XtermSequencesGiveTheirPcKeys) {
    for (const Case& c : xtermKeys) {
        std::vector<int> keys = keysof(c.bytes);
        ASSERT_EQ(keys.size(), 1u) << "bytes " << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(keys[0], c.key) << std::hex << "bytes "
                                  << testing::PrintToString(std::string(c.bytes)) << " gave 0x"
                                  << keys[0] << ", want 0x" << c.key;
    }
}

// Sequences cut at every byte boundary decode the same as when they come whole, and a
// sequence still being typed is not taken for a lone Esc before the input goes quiet.
TEST(KeyDecoder, SequencesSplitAcrossReads) {
    for (const Case& c : xtermKeys) {
        std::string s = c.bytes;
        if (s.size() < 3) continue; // the short ones are settled by the timeout by design
        KeyDecoder d;
        std::vector<int> keys;
        InputEvent ev;
        for (char ch : s) {
            d.feed(&ch, 1);
            while (d.next(ev))
                keys.push_back(ev.key);
        }
        EXPECT_EQ(keys, std::vector<int>{c.key}) << testing::PrintToString(s);
        EXPECT_FALSE(d.pending());
    }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
    KeyDecoder d;
    InputEvent ev;
    d.feed("\x1b", 1);
    EXPECT_FALSE(d.next(ev));
    EXPECT_TRUE(d.pending());
    d.feed("[", 1); // more came in time: still a sequence
    EXPECT_FALSE(d.next(ev));
    d.feed("A", 1);
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(ev.key, 0x4800);

    d.feed("\x1b", 1);
    EXPECT_FALSE(d.next(ev));
    d.expire(); // nothing more came: the Esc key
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(ev.key, 0x011B);
    EXPECT_FALSE(d.pending());
    EXPECT_FALSE(d.next(ev));
}

TEST(KeyDecoder, RunsOfKeysInOneRead) {
    EXPECT_EQ(keysof("ab\x1b[Ac"), (std::vector<int>{0x1E61, 0x3062, 0x4800, 0x2E63}));
    EXPECT_EQ(keysof("\x1b\x1b"), (std::vector<int>{0x011B, 0x011B}));
    EXPECT_EQ(keysof("\x1b\x1b[B"), (std::vector<int>{0x011B, 0x5000}));
    EXPECT_EQ(keysof("\x1bOk\x1bOm+-"), (std::vector<int>{0x4E2B, 0x4A2D, 0x0D2B, 0x0C2D}));
}

TEST(KeyDecoder, GarbageIsDroppedAndDecodingGoesOn) {
    const struct {
        std::string bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b[1;5\x01x", {0x1E01, 0x2D78}}, // control byte inside: sequence dropped
        {"\x1b[99999999999999999999999A"
         "a",
         {0x4800, 0x1E61}},
        {"\x1b[" + std::string(200, '1') + "~b", {0x3062}}, // far too long
        {"\x1b[?1;2cz", {0x2C7A}},                          // a reply to a query
        {"\x1b[I\x1b[Oq", {0x1071}},                        // focus in / out
        {"\x1b[200~", {}},                                  // unknown numbered key
        {"\x1b[1;5", {}},                                   // cut off for good
        {"\x80\xbf\xff\xfe"
         "d",
         {0x2064}}, // invalid UTF-8
        {"\xe2\x96"
         "e",
         {0x1265}},           // UTF-8 cut short
        {"\xe4\xb8\xad", {}}, // not in code page 437
        {"\x1b[[Zf", {0x2166}},
        {"\x1b[<0;1M"
         "g",
         {0x2267}}, // short mouse report
        {std::string("\0", 1), {0x0300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysof(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

// The UTF-8 of every character of the code page above 0x7F gives its byte with scan code 0,
// whole or cut across reads.
TEST(KeyDecoder, EveryHighCodePageCharacterGivesItsByte) {
    for (int b = 0x80; b < 0x100; ++b) {
        char utf8[4];
        const int n = platform::utf8encode(platform::cp437tounicode(uint8_t(b)), utf8);
        const std::string bytes(utf8, size_t(n));
        EXPECT_EQ(keysof(bytes), std::vector<int>{b}) << std::hex << "byte 0x" << b;
        KeyDecoder d;
        std::vector<int> keys;
        InputEvent ev;
        for (char ch : bytes) {
            d.feed(&ch, 1);
            while (d.next(ev))
                keys.push_back(ev.key);
        }
        EXPECT_EQ(keys, std::vector<int>{b}) << std::hex << "byte 0x" << b << " in pieces";
    }
}

// A character outside the code page is reported with its code point, so that the reader
// can refuse it audibly; malformed UTF-8 is no character at all.
TEST(KeyDecoder, CharactersOutsideTheCodePage) {
    const struct {
        std::string bytes;
        char32_t codepoint; // 0: nothing is reported
    } cases[] = {
        {"\xe2\x82\xac", 0x20AC},      // €
        {"\xe4\xb8\xad", 0x4E2D},      // CJK
        {"\xf0\x9f\x8e\xb5", 0x1F3B5}, // an emoji
        {"\xc2\x85", 0x85},            // a C1 control
        {"\xed\xa0\x80", 0},           // a surrogate
        {"\xf4\x90\x80\x80", 0},       // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        const std::string bytes = c.bytes + "z";
        d.feed(bytes.data(), bytes.size());
        InputEvent ev;
        if (c.codepoint) {
            ASSERT_TRUE(d.next(ev)) << testing::PrintToString(c.bytes);
            EXPECT_EQ(ev.type, InputEvent::Type::ForeignChar) << testing::PrintToString(c.bytes);
            EXPECT_EQ(ev.codepoint, c.codepoint) << testing::PrintToString(c.bytes);
        }
        ASSERT_TRUE(d.next(ev)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(ev.type, InputEvent::Type::Key);
        EXPECT_EQ(ev.key, 0x2C7A) << testing::PrintToString(c.bytes);
    }
}

// Pasted text arrives in one read and gives the keys typing it would.
TEST(KeyDecoder, PastedTextGivesItsKeys) {
    EXPECT_EQ(
        keysof("K\xc3\xb6ln Caf\xc3\xa9"),
        (std::vector<int>{0x254B, 0x94, 0x266C, 0x316E, 0x3920, 0x2E43, 0x1E61, 0x2166, 0x82}));
}

TEST(KeyDecoder, EraseCharacterDecidesBackspace) {
    KeyDecoder d;
    d.seterasebs(true);
    EXPECT_EQ(keysof(d, "\x08"), std::vector<int>{0x0E08});
    EXPECT_EQ(keysof(d, "\x7f"), std::vector<int>{0x0E7F});
}

TEST(KeyDecoder, LinuxConsoleModifiersFromTheConsole) {
    KeyDecoder d;
    d.setlinuxconsole(true);
    const struct {
        int held;
        const char* bytes;
        int key;
    } cases[] = {
        {platform::modCtrl, "\x1b[D", 0x7300},
        {platform::modCtrl, "\x1b[1~", 0x7700},
        {platform::modCtrl, "\x1b[4~", 0x7500},
        {platform::modCtrl, "\r", 0x1C0A},
        {platform::modShift, "\t", 0x0F00},
        {platform::modCtrl, "\x7f", 0x0E7F},
        {platform::modShift, "\x1b[23~", 0x5400},
        {0, "\x1b[23~", 0x8500},
        {platform::modShift, "\x1b[25~", 0x5600},
        {0, "\x1b[[A", 0x3B00},
        {0, "\x1bOl", 0x4E2B},
        {0, "\x1bOS", 0x4A2D},
        {0, "\x1bOR", 0x372A},
        {0, "\x1bOQ", 0x352F},
        {0, "\x1b[D", 0x4B00},
        {platform::modShift, "a", 0x1E61},
    };
    for (const auto& c : cases) {
        d.setheldmodifiers(c.held);
        EXPECT_EQ(keysof(d, c.bytes), std::vector<int>{c.key}) << testing::PrintToString(c.bytes);
    }
    // Other terminals carry the modifiers in the bytes; held state is ignored.
    KeyDecoder x;
    x.setheldmodifiers(platform::modCtrl);
    EXPECT_EQ(keysof(x, "\x1b[D"), std::vector<int>{0x4B00});
}

TEST(KeyDecoder, SgrMouseReports) {
    KeyDecoder d;
    const std::string bytes = "\x1b[<0;5;3M"    // left press at column 4, row 2
                              "\x1b[<32;6;3M"   // drag
                              "\x1b[<0;6;3m"    // left release
                              "\x1b[<2;80;25M"  // right press at the bottom right
                              "\x1b[<35;10;12M" // motion, no button
                              "\x1b[<64;1;1M"   // wheel up
                              "\x1b[<65;1;1M";  // wheel down
    d.feed(bytes.data(), bytes.size());
    using K = MouseReport::Kind;
    const struct {
        K kind;
        int button, row, col;
    } want[] = {{K::Press, 0, 2, 4},    {K::Move, 0, 2, 5},  {K::Release, 0, 2, 5},
                {K::Press, 2, 24, 79},  {K::Move, 3, 11, 9}, {K::WheelUp, 0, 0, 0},
                {K::WheelDown, 0, 0, 0}};
    InputEvent ev;
    for (const auto& w : want) {
        ASSERT_TRUE(d.next(ev));
        ASSERT_EQ(ev.type, InputEvent::Type::Mouse);
        EXPECT_EQ(ev.mouse.kind, w.kind);
        if (w.kind == K::Press || w.kind == K::Release) {
            EXPECT_EQ(ev.mouse.button, w.button);
        }
        EXPECT_EQ(ev.mouse.row, w.row);
        EXPECT_EQ(ev.mouse.col, w.col);
    }
    EXPECT_FALSE(d.next(ev));

    // The old encoding: button, column and row plus 32; a release names no button.
    const std::string old = "\x1b[M\x22\x25\x23"
                            "\x1b[M\x23\x25\x23"
                            "q";
    d.feed(old.data(), old.size());
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(ev.mouse.kind, K::Press);
    EXPECT_EQ(ev.mouse.button, 2);
    EXPECT_EQ(ev.mouse.row, 2);
    EXPECT_EQ(ev.mouse.col, 4);
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(ev.mouse.kind, K::Release);
    EXPECT_EQ(ev.mouse.button, 3);
    ASSERT_TRUE(d.next(ev)); // the key after it is not eaten
    EXPECT_EQ(ev.key, 0x1071);
}

// Random bytes, fed in random pieces, never crash, hang or leave the decoder stuck:
// a key typed afterwards still comes through.
TEST(KeyDecoder, RandomInputNeverSticks) {
    std::mt19937 rng(20261212);
    for (int round = 0; round < 300; ++round) {
        KeyDecoder d;
        std::string bytes(rng() % 64, '\0');
        const char alphabet[] = "\x1b[O;<~u0123456789AZmM\x7f\r\t\xc3\xe2\x80\x96";
        for (char& c : bytes)
            c = (rng() % 2) ? alphabet[rng() % (sizeof alphabet - 1)] : char(rng() % 256);
        size_t at = 0;
        InputEvent ev;
        while (at < bytes.size()) {
            size_t piece = 1 + rng() % 8;
            piece = std::min(piece, bytes.size() - at);
            d.feed(bytes.data() + at, piece);
            at += piece;
            for (int guard = 0; d.next(ev); ++guard)
                ASSERT_LT(guard, 1000);
        }
        d.expire();
        while (d.next(ev)) {
        }
        EXPECT_FALSE(d.pending());
        EXPECT_EQ(keysof(d, "z"), std::vector<int>{0x2C7A}) << "seed round " << round;
    }
}

TEST(KeyDecoder, AsciiScanCodes) {
    const struct {
        int ch, scan;
    } cases[] = {{'q', 0x10}, {'P', 0x19}, {'a', 0x1E}, {'l', 0x26}, {'z', 0x2C}, {'m', 0x32},
                 {'1', 0x02}, {'0', 0x0B}, {'@', 0x03}, {'(', 0x0A}, {')', 0x0B}, {'_', 0x0C},
                 {'+', 0x0D}, {'{', 0x1A}, {']', 0x1B}, {':', 0x27}, {'"', 0x28}, {'~', 0x29},
                 {'|', 0x2B}, {'<', 0x33}, {'.', 0x34}, {'?', 0x35}, {' ', 0x39}, {127, 0x0E},
                 {13, 0x32},  {27, 0x01},  {1, 0x1E},   {200, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::asciiscancode(c.ch), c.scan) << c.ch;
}

} // namespace
