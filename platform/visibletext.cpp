#include "platform/visibletext.h"

namespace platform {

namespace {

void escape(std::string& out, unsigned char c) {
    constexpr char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 0x0F];
}

// Length of the well-formed UTF-8 sequence starting at text[i] (lead byte 0xC2 or above),
// or 0 when it is not one.
size_t sequence(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead > 0xF4 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

} // namespace

std::string visibletext(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            escape(out, c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += text[i++];
            continue;
        }
        const size_t n = c >= 0xC2 ? sequence(text, i) : 0;
        if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            escape(out, static_cast<unsigned char>(text[i + 1])); // a C1 control in UTF-8
            i += 2;
        } else if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += text[i++]; // a lone byte of another character set: shown as it is
        }
    }
    return out;
}

} // namespace platform
