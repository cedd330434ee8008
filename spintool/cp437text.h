// Whole texts between code page 437, as the database stores them, and UTF-8, as files
// outside the program hold them.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 form of a stored text to out. ASCII stays as it is; every byte above
// 0x7F becomes the character the code page shows for it.
void toolappendutf8(std::string& out, std::string_view cp437);

// What converting a UTF-8 text to code page 437 met.
struct ToolText {
    std::string bytes;     // the stored form
    bool unmapped = false; // a character had no code page 437 form (or the UTF-8 was bad)
    bool changed = false;  // such a character was written as its nearest letters
    std::string firstbad;  // the first character without a form, as UTF-8
};

// Converts text into result, whose memory is used again. A character without a code page
// 437 form is written as its nearest plain letters when transliterate is set (an accent
// dropped, "ß" as "ss", curly quotes as straight ones, anything else as "?"), else it is left
// out and unmapped is set.
void toolcp437(std::string_view utf8, bool transliterate, ToolText& result);
inline ToolText toolcp437(std::string_view utf8, bool transliterate) {
    ToolText result;
    toolcp437(utf8, transliterate, result);
    return result;
}
