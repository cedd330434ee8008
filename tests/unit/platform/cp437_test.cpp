/*
 * Checks the code page 437 helpers: each byte's screen glyph as UTF-8, the map from typed
 * characters back to bytes, upper and lower case, which bytes count as text, and UTF-8 encoding
 * lengths.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using platform::appendglyph;
using platform::cp437tounicode;
using platform::unicodetocp437;

namespace {

// The glyph of one cell, appended to an empty string.
std::string glyph(uint8_t ch) {
    std::string s;
    appendglyph(s, ch);
    return s;
}

TEST(Cp437, KnownGlyphsAsUtf8) {
    const struct {
        uint8_t ch;
        const char* utf8;
    } cases[] = {
        {0x00, " "}, {0x01, "☺"},      {0x02, "☻"}, {0x07, "•"}, {0x08, "◘"}, {0x0A, "◙"},
        {0x0D, "♪"}, {0x1B, "←"},      {0x1F, "▼"}, {'A', "A"},  {0x7F, "⌂"}, {0x80, "Ç"},
        {0x9E, "₧"}, {0xB0, "░"},      {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"},
        {0xDA, "┌"}, {0xDB, "█"},      {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"}, {0xFA, "·"},
        {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glyph(c.ch), c.utf8) << "byte 0x" << std::hex << int(c.ch);
}

// No byte of a cell may come out as a control character or an escape.
TEST(Cp437, EveryByteIsAPrintableGlyph) {
    // Every byte from 1 to 255 must map to its own code point. Byte 0 is left out because it shows
    // as a space, the same as 0x20.
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        std::string s = glyph(uint8_t(b));
        ASSERT_FALSE(s.empty());
        for (unsigned char c : s) {
            // Bytes of a longer UTF-8 sequence are all 0x80 or above, so only a single-byte
            // control character can fail here.
            EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte 0x" << std::hex << b;
        }
        if (b != 0) {
            EXPECT_TRUE(seen.insert(cp437tounicode(uint8_t(b))).second) << b;
        }
    }
}

TEST(Cp437, TypedCharactersMapBackToTheirByte) {
    // Every byte of the upper half comes back through the round trip, and printable ASCII maps to
    // itself.
    for (int b = 0x80; b < 0x100; ++b)
        EXPECT_EQ(unicodetocp437(cp437tounicode(uint8_t(b))), b);
    for (int b = 0x20; b < 0x7F; ++b)
        EXPECT_EQ(unicodetocp437(char32_t(b)), b);
    // Control codes, their display glyphs and characters outside the code page.
    for (char32_t cp : {0x00u, 0x0Du, 0x1Bu, 0x7Fu, 0x263Au, 0x2302u, 0x20ACu, 0x4E2Du})
        EXPECT_EQ(unicodetocp437(cp), -1) << std::hex << uint32_t(cp);
}

// The accented letters the code page holds in both cases, ASCII letters, and characters
// that keep their case: letters without a capital, Greek signs, digits and box drawing.
TEST(Cp437, UpperAndLowerCase) {
    const struct {
        uint8_t lower, upper;
    } pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A},
                 {0x82, 0x90}, {0x86, 0x8F}, {0x91, 0x92}, {0xA4, 0xA5}, {0x87, 0x80}};
    // Each pair is checked four ways, so mapping a letter already in the target case leaves it
    // unchanged.
    for (const auto& p : pairs) {
        EXPECT_EQ(platform::cp437upper(p.lower), p.upper) << std::hex << int(p.lower);
        EXPECT_EQ(platform::cp437upper(p.upper), p.upper) << std::hex << int(p.upper);
        EXPECT_EQ(platform::cp437lower(p.upper), p.lower) << std::hex << int(p.upper);
        EXPECT_EQ(platform::cp437lower(p.lower), p.lower) << std::hex << int(p.lower);
    }
    // á, ÿ, ß, Σ, σ, Φ, £, a digit, '@', '[', '`', '{' and a box-drawing line stay.
    const std::string keep = "\xA0\x98\xE1\xE4\xE5\xE8\x9C"
                             "5@[`{\xC4";
    for (unsigned char ch : keep) {
        EXPECT_EQ(platform::cp437upper(ch), ch) << std::hex << int(ch);
        EXPECT_EQ(platform::cp437lower(ch), ch) << std::hex << int(ch);
    }
}

// In the bytes tested, ASCII and 0xFF are not text, 0x80 to 0xAF and 0xE0 to 0xFE are, and the
// 0xB0 to 0xDF block is not.
TEST(Cp437, TextCharactersLeaveOutBoxDrawing) {
    const struct {
        uint8_t ch;
        bool text;
    } cases[] = {{'a', false}, {0x7F, false}, {0x80, true},  {0x9B, true},
                 {0xAF, true}, {0xB0, false}, {0xC4, false}, {0xDF, false},
                 {0xE0, true}, {0xE1, true},  {0xFE, true},  {0xFF, false}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::cp437istext(c.ch), c.text) << std::hex << int(c.ch);
}

TEST(Cp437, Utf8EncodingLengthsAndInvalidCodePoints) {
    // Four bytes hold the longest UTF-8 sequence.
    char buf[4];
    EXPECT_EQ(platform::utf8encode(0x41, buf), 1);
    EXPECT_EQ(platform::utf8encode(0xE9, buf), 2);
    EXPECT_EQ(platform::utf8encode(0x2591, buf), 3);
    EXPECT_EQ(platform::utf8encode(0x1F3B5, buf), 4);
    EXPECT_EQ(std::string(buf, 4), "\xF0\x9F\x8E\xB5");
    // A lone surrogate (0xD800) and a value past the Unicode range (0x110000) each come out as
    // three bytes, EF BF BD, which is the UTF-8 for U+FFFD, the replacement character.
    EXPECT_EQ(platform::utf8encode(0xD800, buf), 3);
    EXPECT_EQ(std::string(buf, 3), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::utf8encode(0x110000, buf), 3);
}

} // namespace
