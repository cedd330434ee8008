/*
 * Splits the one title string at its square into the name part and the notice after the square and
 * its blank. The whole line is also converted glyph by glyph for a terminal.
 */
#include "configurator/title.h"

#include "platform/cp437.h"

#include <cstring>

const char cfgtitle[] = "Opaltune Configuration v1.1 \xFE Free to use, copy, change";

const char cfgusage[] = "\n\n\tUsage: [d:][path]SpinConf\n\n"
                        "\t   /c - CGA snow elimination\n"
                        "\t   /b - BIOS screen writing\n"
                        "\t   /w - B/W text attributes\n"
                        "\t   /m - Monochrome text attributes\n";

std::string cfgtitlename() {
    // The name part runs up to the square and keeps the blank before it.
    return std::string(cfgtitle, std::strchr(cfgtitle, '\xFE'));
}

std::string cfgnotice() {
    return std::strchr(cfgtitle, '\xFE') + 2;
}

std::string cfgtitleline() {
    std::string out;
    for (const char* p = cfgtitle; *p; ++p)
        platform::appendglyph(out, static_cast<uint8_t>(*p));
    return out;
}
