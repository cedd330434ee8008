#include "platform/console.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
Console* current = nullptr;
}

Console& console() {
    if (!current) {
        // A programming error: the toolkit was used before start-up chose a console.
        std::fputs("\aconsole used before it was set up\n", stderr);
        std::abort();
    }
    return *current;
}

void setconsole(Console* c) {
    current = c;
}

bool hasconsole() {
    return current != nullptr;
}

void consolepulse() {
    if (current) current->pulse();
}

} // namespace platform
