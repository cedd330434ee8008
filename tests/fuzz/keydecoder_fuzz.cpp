// Terminal input of any kind, in any pieces, must decode without crashing, reading out of
// bounds or getting stuck. The first byte picks the decoder's settings and how the rest
// is cut into reads.
#include "platform/keydecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    platform::KeyDecoder d;
    d.seterasebs(data[0] & 1);
    d.setlinuxconsole(data[0] & 2);
    d.setheldmodifiers((data[0] >> 2) & 7);
    const size_t piece = 1 + (data[0] >> 5);
    platform::InputEvent ev;
    for (size_t at = 1; at < size; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        d.feed(data + at, n);
        size_t events = 0;
        while (d.next(ev))
            if (++events > size) std::abort(); // more events than bytes: a loop
        if (data[0] & 0x10) d.expire();
    }
    d.expire();
    while (d.next(ev)) {
    }
    if (d.pending()) std::abort(); // expire() must settle everything
    return 0;
}
