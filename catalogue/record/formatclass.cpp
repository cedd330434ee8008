// The format of an album decides how the two halves of its song list are named.
#include "catalogue/record/album.h"

#include <cstring>
#include <strings.h>

CatFormatClass catformatclass(const char* format) {
    if (format == nullptr) return CAT_SIDES;
    auto begins = [format](const char* prefix) {
        return strncasecmp(format, prefix, std::strlen(prefix)) == 0;
    };
    if (begins("CD")) return CAT_DISK;
    if (begins("Tape") || begins("DAT") || begins("Video")) return CAT_NUMBERED;
    return CAT_SIDES;
}
