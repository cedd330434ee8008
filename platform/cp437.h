// Code page 437, the PC's character set, and the Unicode characters that show it on a
// UTF-8 terminal. Every byte has a printable glyph, the control codes included, so that
// no byte of screen content can ever reach the terminal as a control character.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The code point shown for a CP437 byte. 0x00 shows as a blank and 0xFF as a no-break
// space, as on the PC screen.
char32_t cp437tounicode(uint8_t ch);

// The CP437 byte of a typed character: 0x20-0x7E for ASCII, 0x80-0xFF for the rest of
// the code page, -1 when the character has no place in it. The glyphs of the control
// codes and of 0x7F are for display only and are never answered.
int unicodetocp437(char32_t cp);

// Upper and lower case of a CP437 byte: the ASCII letters, and the accented letters the
// code page holds in both cases (ä Ä, ö Ö, ü Ü, é É, å Å, æ Æ, ñ Ñ, ç Ç). Anything else,
// a letter without a capital included, comes back as it is.
uint8_t cp437upper(uint8_t ch);
uint8_t cp437lower(uint8_t ch);

// Whether a byte above 0x7F is one a user types as text: the letters, accented capitals,
// currency and other signs of 0x80-0xFE, but not the box-drawing and block characters
// 0xB0-0xDF.
bool cp437istext(uint8_t ch);

// Writes the UTF-8 form of cp (at most 4 bytes) to out and returns the byte count.
// Code points above U+10FFFF or in the surrogate range give U+FFFD.
int utf8encode(char32_t cp, char* out);

// Appends the UTF-8 glyph of a CP437 byte to out.
void appendglyph(std::string& out, uint8_t ch);

} // namespace platform
