// Hostile help files through the help reader: every category the index names, every page
// of it, every cross-reference on those pages followed by name.
#include "toolkit/helpfile.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HelpReader reader([=](int64_t at, void* buf, size_t n) -> long {
        if (at < 0 || static_cast<uint64_t>(at) >= size) return 0;
        size_t k = n < size - static_cast<size_t>(at) ? n : size - static_cast<size_t>(at);
        std::memcpy(buf, data + at, k);
        return static_cast<long>(k);
    });
    // A handful of category numbers: the first records' numbers would be found anyway.
    for (int category : {0, 1, 2, 5, 0xFFFF, 12345}) {
        uint32_t offset = 0;
        if (!reader.findcategory(category, &offset)) continue;
        for (int page = 0; page < 4; ++page) {
            int shown = 0;
            HelpPage p = reader.readpage(offset, page, &shown);
            for (const HelpTextLine& line : p.lines)
                for (const HelpSegment& seg : helpsplitline(line.text))
                    if (seg.reference) {
                        uint32_t found = 0;
                        reader.findname(seg.text, &found);
                    }
            if (shown < page) break;
        }
    }
    return 0;
}
