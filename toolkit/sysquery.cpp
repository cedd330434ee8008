#include "toolkit/screen.h"

#include "platform/machine.h"

#include <algorithm>
#include <cstring>

const char* twbiosdate() {
    static char date[9];
    std::string d = platform::biosdate();
    std::memset(date, 0, sizeof date);
    std::memcpy(date, d.data(), std::min(d.size(), sizeof date - 1));
    return date;
}

int twhasfpu() {
    return platform::hasfpu() ? 1 : 0;
}

// The equipment list has two bits for printers and three for serial ports.
int twparports() {
    return std::min(platform::parallelports(), 3);
}

int twserports() {
    return std::min(platform::serialports(), 7);
}

// There is no expanded memory on this system: every query answers "none".
int twemsfound() {
    return 0;
}

int twemsfree() {
    return 0;
}

int twemspages() {
    return 0;
}

const char* twemsversion() {
    return nullptr;
}

int twemskb() {
    return twemsfound() ? twemspages() * 16 : 0;
}
