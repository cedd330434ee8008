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

// Every character of the code page lies below this.
constexpr long backSpan = 0x2600;

// The byte of each character below backSpan, -1 where the code page lacks it: made once
// from the platform's table, which it searches one entry at a time.
const std::vector<int16_t>& backtable() {
    static const std::vector<int16_t> back = [] {
        std::vector<int16_t> t(backSpan, -1);
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char32_t c = platform::cp437tounicode(uint8_t(b));
            if (c < backSpan && platform::unicodetocp437(c) == b) t[c] = int16_t(b);
        }
        return t;
    }();
    return back;
}

// The byte of a character above 0x7F; -1 when the code page lacks it.
int tobyte(const std::vector<int16_t>& back, long cp) {
    if (cp < 0) return -1;
    if (cp < backSpan) return back[size_t(cp)];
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
    result.unmapped = false;
    result.changed = false;
    result.firstbad.clear();
    // No character comes out longer than its UTF-8 form (the nearest letters of one included),
    // so the stored form is written into room of the text's own length.
    result.bytes.resize(utf8.size());
    char* out = result.bytes.data();
    const std::vector<int16_t>& back = backtable();
    const size_t size = utf8.size();
    size_t at = 0;
    while (at < size) {
        const auto b0 = static_cast<unsigned char>(utf8[at]);
        if (b0 < 0x80) {
            *out++ = static_cast<char>(b0);
            ++at;
            continue;
        }
        // Two-byte characters (the accented letters) decoded on the spot.
        if (b0 >= 0xC2 && b0 <= 0xDF && at + 1 < size &&
            (static_cast<unsigned char>(utf8[at + 1]) & 0xC0) == 0x80) {
            const long cp =
                long(b0 & 0x1F) << 6 | (static_cast<unsigned char>(utf8[at + 1]) & 0x3F);
            const int mapped = back[size_t(cp)];
            if (mapped >= 0x80) {
                *out++ = static_cast<char>(mapped);
                at += 2;
                continue;
            }
        }
        const size_t start = at;
        const long cp = decode(utf8, at);
        const int mapped = tobyte(back, cp);
        if (mapped >= 0x80) {
            *out++ = static_cast<char>(mapped);
            continue;
        }
        if (!result.unmapped && !result.changed)
            result.firstbad.assign(utf8.substr(start, at - start));
        if (transliterate) {
            const std::string near = nearest(cp);
            const size_t done = size_t(out - result.bytes.data());
            if (done + near.size() + (size - at) > result.bytes.size()) {
                result.bytes.resize(done + near.size() + (size - at)); // never, but kept safe
                out = result.bytes.data() + done;
            }
            for (char c : near)
                *out++ = c;
            result.changed = true;
        } else {
            result.unmapped = true;
        }
    }
    result.bytes.resize(size_t(out - result.bytes.data()));
}
