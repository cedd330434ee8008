// Windows driven by arbitrary bytes: opened anywhere, written to with any text (help files
// reach twputs with whatever they hold), raised, hidden, shown and closed in any order.
// Nothing may be read or written outside the screen, and once every window is gone the
// screen must be exactly what it was before the first one opened.
#include "platform/headless_console.h"
#include "toolkit/toolkit.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A cursor over the fuzz bytes. Past the end every read gives 0 or "", so any case can take all
// its arguments even when the input runs out, and more() ends the loop.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool more() const { return pos < size; }
    int byte() { return pos < size ? data[pos++] : 0; }
    // The byte is taken as -128..127, so 0xF6 gives -10 and positions can be negative.
    int signedbyte() { return static_cast<int8_t>(byte()); }
    // Reads up to a zero byte or 300 characters and steps over the zero, so a text never holds a
    // NUL and its length stays bounded.
    std::string text() {
        std::string s;
        while (pos < size && data[pos] != 0 && s.size() < 300)
            s.push_back(static_cast<char>(data[pos++]));
        if (pos < size) ++pos;
        return s;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::HeadlessScope con;
    for (int i = 0; i < 25 * 80; ++i)
        con->cells()[i] = static_cast<uint16_t>(0x1700 + (i % 200) + 32);
    std::vector<uint16_t> before(con->cells(), con->cells() + 25 * 80);
    std::vector<int> handles;
    std::vector<std::string> titles; // texts the windows point at must outlive them
    // Case 10 stops at the capacity, so push_back never reallocates and the pointers already given
    // to twtitle stay valid.
    titles.reserve(64);

    Input in{data, size};
    // At most 200 operations; the low four bits of a byte pick each one.
    for (int steps = 0; in.more() && steps < 200; ++steps) {
        switch (in.byte() % 16) {
        case 0:
        case 1: {
            // The remainders give -29..29 and -89..89, so windows can reach off the screen or have
            // their edges in either order.
            int top = in.signedbyte() % 30, left = in.signedbyte() % 90;
            int bottom = in.signedbyte() % 30, right = in.signedbyte() % 90;
            // The border style runs from -1 to 6.
            int box = in.byte() % 8 - 1;
            // Two input bytes make the attributes, one in bits 16..23 and one in the low byte.
            long attrs = (static_cast<long>(in.byte()) << 16) | in.byte();
            // Only nonzero handles are kept; those of windows closed later stay in the list.
            if (int h = twopen(top, left, bottom, right, box, attrs)) handles.push_back(h);
            break;
        }
        case 2:
            twputs(in.text().c_str());
            break;
        case 3: {
            int r = in.signedbyte(), c = in.signedbyte(), a = in.byte();
            twprintat(r, c, a, in.text().c_str());
            break;
        }
        case 4:
            twclose();
            break;
        case 5:
            twhide();
            break;
        case 6:
            // With no handles 0 is passed.
            twunhide(handles.empty() ? 0 : handles[in.byte() % handles.size()]);
            break;
        case 7:
            twactivate(handles.empty() ? 0 : handles[in.byte() % handles.size()]);
            break;
        case 8:
            twshadow(in.byte());
            break;
        case 9:
            twunshadow();
            break;
        case 10:
            if (titles.size() < titles.capacity()) {
                titles.push_back(in.text());
                twtitle(titles.back().c_str(), in.byte() % 4, in.byte());
            }
            break;
        case 11: {
            int r = in.signedbyte(), c = in.signedbyte(), len = in.signedbyte();
            int box = in.byte() % 8 - 1, a = in.byte();
            if (in.byte() & 1)
                twhline(r, c, len, box, a);
            else
                twvline(r, c, len, box, a);
            break;
        }
        case 12:
            twscroll(in.signedbyte(), in.byte() & 1);
            break;
        case 13:
            twclearlower(handles.empty() ? 0 : handles[in.byte() % handles.size()]);
            break;
        case 14: {
            int side = in.signedbyte() % 5, pos = in.signedbyte(), a = in.byte(), ch = in.byte();
            twborderchar(side, pos, a, ch);
            twbordertext(in.text().c_str(), in.byte() & 1, in.signedbyte(), a);
            break;
        }
        case 15: {
            int t = in.signedbyte(), l = in.signedbyte(), b = in.signedbyte(), r = in.signedbyte();
            twfill(t, l, b, r, in.byte(), in.byte());
            twbox(t, l, b, r, in.byte() % 8 - 1, in.byte());
            twgoto(in.signedbyte(), in.signedbyte());
            break;
        }
        }
    }
    // twunhide(0) is called until it no longer returns 0; then, if a window is active, twcloseall
    // closes everything left.
    while (twunhide(0) == 0) {
    }
    if (twactivewin) twcloseall();
    // The cells must match the snapshot taken before any window opened.
    if (!std::equal(before.begin(), before.end(), con->cells())) std::abort();
    return 0;
}
