#include "platform/cp437.h"

#include <array>

namespace platform {

namespace {

// The PC's glyphs for 0x00-0x1F; 0x20-0x7E are ASCII.
constexpr char32_t lowGlyphs[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// 0x80-0xFF: accented letters, box drawing, Greek and mathematical signs.
constexpr char32_t highGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Lower and upper case pairs above 0x7F. The Greek letters of 0xE0-0xEF are mathematical
// signs in this code page and keep their case.
constexpr struct {
    uint8_t lower, upper;
} casePairs[] = {
    {0x84, 0x8E}, // ä Ä
    {0x94, 0x99}, // ö Ö
    {0x81, 0x9A}, // ü Ü
    {0x82, 0x90}, // é É
    {0x86, 0x8F}, // å Å
    {0x91, 0x92}, // æ Æ
    {0xA4, 0xA5}, // ñ Ñ
    {0x87, 0x80}, // ç Ç
};

// The UTF-8 bytes of every glyph, built once so that drawing a cell is a copy.
struct GlyphBytes {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> length{};
    GlyphBytes() {
        for (int i = 0; i < 256; ++i)
            length[i] =
                static_cast<uint8_t>(utf8encode(cp437tounicode(uint8_t(i)), bytes[i].data()));
    }
};

const GlyphBytes& glyphbytes() {
    static const GlyphBytes table;
    return table;
}

} // namespace

char32_t cp437tounicode(uint8_t ch) {
    if (ch < 0x20) return lowGlyphs[ch];
    if (ch == 0x7F) return 0x2302;
    if (ch < 0x80) return ch;
    return highGlyphs[ch - 0x80];
}

int unicodetocp437(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return int(cp);
    if (cp < 0x80) return -1;
    for (int i = 0; i < 128; ++i)
        if (highGlyphs[i] == cp) return 0x80 + i;
    return -1;
}

uint8_t cp437upper(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z') return uint8_t(ch - 0x20);
    for (const auto& pair : casePairs)
        if (pair.lower == ch) return pair.upper;
    return ch;
}

uint8_t cp437lower(uint8_t ch) {
    if (ch >= 'A' && ch <= 'Z') return uint8_t(ch + 0x20);
    for (const auto& pair : casePairs)
        if (pair.upper == ch) return pair.lower;
    return ch;
}

bool cp437istext(uint8_t ch) {
    return ch >= 0x80 && ch <= 0xFE && !(ch >= 0xB0 && ch <= 0xDF);
}

int utf8encode(char32_t cp, char* out) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

void appendglyph(std::string& out, uint8_t ch) {
    const GlyphBytes& g = glyphbytes();
    out.append(g.bytes[ch].data(), g.length[ch]);
}

} // namespace platform
