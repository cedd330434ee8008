/*
 * Holds the program's title and usage texts. apptitleline folds the three title lines into one
 * line.
 */
#include "shell/title.h"

#include <cctype>

const char apptitle[] = "\n    Opaltune Version 1.1"
                        "\n    A music album catalogue"
                        "\n    Free to use, copy, change";

const char appusage[] = "\n\n\tUsage: [d:][path]SpinFile <[d:][path]database>\n\n"
                        "\t   /c - CGA snow elimination\n"
                        "\t   /b - BIOS screen writing\n"
                        "\t   /w - B/W text attributes\n"
                        "\t   /m - Monochrome text attributes\n";

namespace {

void skipblank(const char*& p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
}

void copyline(const char*& p, std::string& out) {
    while (*p && *p != '\n')
        out += *p++;
}

} // namespace

std::string apptitleline(const char* title) {
    std::string out;
    const char* p = title;
    // Exactly one character is skipped, which is taken to be the leading newline.
    if (*p) ++p; // the leading newline
    skipblank(p);
    copyline(p, out);
    // Character 254 of the PC set, the small square, as the terminal shows it.
    out += " \u25A0 ";
    skipblank(p);
    copyline(p, out);
    out += ' ';
    skipblank(p);
    // Everything after the second line is appended as it stands. For apptitle the result is
    // "Opaltune Version 1.1 ■ A music album catalogue Free to use, copy, change".
    out += p;
    return out;
}
