#include "spintool/cp437text.h"

#include "platform/cp437.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// The UTF-8 forms of the 128 bytes above 0x7F, made once from the platform's table.
const std::array<std::string, 128>& upperhalf() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            char out[4];
            const int n = platform::utf8encode(platform::cp437tounicode(uint8_t(b)), out);
            t[size_t(b - 0x80)].assign(out, size_t(n));
        }
        return t;
    }();
    return table;
}

// The byte of a character above 0x7F, through a lookup made once from the platform's
// table (which it searches one entry at a time); -1 when the code page lacks it.
int tobyte(long cp) {
    constexpr long span = 0x2600; // every character of the code page lies below
    static const std::vector<int16_t> back = [] {
        std::vector<int16_t> t(span, -1);
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char32_t c = platform::cp437tounicode(uint8_t(b));
            if (c < span && platform::unicodetocp437(c) == b) t[c] = int16_t(b);
        }
        return t;
    }();
    if (cp < 0) return -1;
    if (cp < span) return back[size_t(cp)];
    return platform::unicodetocp437(char32_t(cp));
}

// Decodes one UTF-8 character at text[at]; advances at. -1 for a malformed sequence (one
// byte is consumed).
long decode(std::string_view text, size_t& at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    int extra = 0;
    long cp = 0;
    if (b0 < 0x80) {
        ++at;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++at;
        return -1;
    }
    if (at + size_t(extra) >= text.size()) {
        ++at;
        return -1;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(text[at + size_t(i)]);
        if ((b & 0xC0) != 0x80) {
            ++at;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    at += size_t(extra) + 1;
    return cp;
}

// The nearest plain letters of a character the code page lacks: Latin letters with their
// marks taken off, a few ligatures and punctuation; "?" for anything else.
std::string nearest(long cp) {
    // Latin-1 Supplement and Latin Extended-A, U+00C0 to U+017F: the base letter of each.
    static constexpr std::string_view latin =
        "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
        "aaaaaaaceeeeiiiidnooooo/ouuuuyty"
        "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkk"
        "LlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    static_assert(latin.size() == 0x180 - 0xC0);
    if (cp >= 0xC0 && cp <= 0x17F) {
        if (cp == 0xC6) return "AE";
        if (cp == 0xE6) return "ae";
        if (cp == 0xDF) return "ss";
        if (cp == 0x152) return "OE";
        if (cp == 0x153) return "oe";
        return std::string(1, latin[size_t(cp - 0xC0)]);
    }
    switch (cp) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032:
        return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033:
        return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return "-";
    case 0x2026:
        return "...";
    case 0x2022:
        return "*";
    default:
        return "?";
    }
}

} // namespace

void toolappendutf8(std::string& out, std::string_view cp437) {
    const auto& table = upperhalf();
    for (char c : cp437) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            out += table[b - 0x80];
    }
}

void toolcp437(std::string_view utf8, bool transliterate, ToolText& result) {
    result.bytes.clear();
    result.unmapped = false;
    result.changed = false;
    result.firstbad.clear();
    size_t at = 0;
    while (at < utf8.size()) {
        // A run of ASCII goes across as it is, in one piece.
        size_t plain = at;
        while (plain < utf8.size() && static_cast<unsigned char>(utf8[plain]) < 0x80)
            ++plain;
        if (plain > at) {
            result.bytes.append(utf8.data() + at, plain - at);
            at = plain;
            continue;
        }
        const size_t start = at;
        const long cp = decode(utf8, at);
        const int mapped = tobyte(cp);
        if (mapped >= 0x80) {
            result.bytes += static_cast<char>(mapped);
            continue;
        }
        if (!result.unmapped && !result.changed)
            result.firstbad.assign(utf8.substr(start, at - start));
        if (transliterate) {
            result.bytes += nearest(cp);
            result.changed = true;
        } else {
            result.unmapped = true;
        }
    }
}
