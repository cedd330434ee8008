/*
 * Builds the message line for a DOS critical-error code and device word: the code picks one of
 * thirteen texts, and each %c in it becomes the drive letter, so devinfo 2 gives 'C'.
 */
#include "platform/criterrtext.h"

#include <cstdint>

namespace platform {

namespace {

const char* const criterrtexts[13] = {
    "Write protect error writing drive %c",
    "Unknown unit (source of error not known)",
    "Not ready error reading drive %c",
    "Unknown command",
    "CRC Error",
    "Length of \"drive request structure\" is bad",
    "Seek error",
    "Unknown media type",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General Failure error reading drive %c",
};

} // namespace

std::string criticalerrortext(int code, int devinfo) {
    int c = code & 0xFF;
    // Codes above 12 fall outside the table; the device word, read as a signed 16-bit value, picks
    // the fallback, so 0x8000 gives "Device error" and 0x0002 gives "Unknown error".
    if (c > 12) return static_cast<int16_t>(devinfo) < 0 ? "Device error" : "Unknown error";
    std::string out;
    char drive = static_cast<char>((devinfo & 0xFF) + 65);
    for (const char* p = criterrtexts[c]; *p; ++p) {
        if (p[0] == '%' && p[1] == 'c') {
            out += drive;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace platform
