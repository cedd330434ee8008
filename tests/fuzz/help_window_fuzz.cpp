// Hostile help files shown in the help window on the headless console: the first
// category, its pages turned and its references followed, then closed. Whatever the file
// holds, the window must show it and close again leaving the screen as it was.
#include "platform/headless_console.h"
#include "toolkit/toolkit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// One scratch file for the whole run, removed at exit.
struct ScratchFile {
    std::string path;
    ScratchFile() {
        char tmpl[] = "/tmp/opalHelpFuzzXXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        path = tmpl;
    }
    ~ScratchFile() { std::remove(path.c_str()); }
};

const std::string& helppath() {
    static ScratchFile file;
    return file.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = helppath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    platform::HeadlessScope con;
    // Once the script is spent every read gets Esc, which always ends the help window.
    con->setdryhandler([](platform::HeadlessConsole& c) { c.pushkey(KC_ESC); });
    con->pushkeys({KC_PGDN, KC_ENTER, KC_PGDN, KC_DOWN, KC_ENTER, KC_PGUP, 'a', KC_ENTER, KC_ESC});

    std::string name = path;
    twhelpinit(name.data(), KC_F1, 0x1E1F, 0x1A, 0x70, nullptr);
    // The category of the first index record, when there is one, else 1.
    int category = 1;
    const char* end = size ? static_cast<const char*>(std::memchr(data, '\n', size)) : nullptr;
    if (end) {
        size_t at = static_cast<size_t>(end - reinterpret_cast<const char*>(data)) + 1;
        if (at + 2 <= size) category = data[at] | data[at + 1] << 8;
    }
    twhelpcat(category);
    std::string before(reinterpret_cast<const char*>(con->cells()), 80 * 25 * 2);
    twhelpshow();
    std::string after(reinterpret_cast<const char*>(con->cells()), 80 * 25 * 2);
    if (before != after) std::abort();
    twhelpclear();
    twhelpinit(nullptr, 0, 0, 0, 0, nullptr);
    twflushkeys();
    return 0;
}
