#include "platform/terminal_console.h"
#include "shell/app.h"
#include "shell/appstate.h"
#include "shell/fatalmsg.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Puts the user's screen back with the cursor one row above where it stood at start-up.
void restoreuserscreen() {
    if (savedscreen) {
        twscreenrestore(savedscreen);
        savedscreen = nullptr;
    }
    twsetpos(savedrow - 2 < 0 ? 0 : savedrow - 2, savedcol - 1);
}

void writeerr(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(2, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Hands the terminal back (the user's own screen returns, so a message written now stays
// on it) and ends the process.
[[noreturn]] void leave(int code, const std::string& message) {
    platform::terminalrestore();
    writeerr(message);
    std::fflush(nullptr);
    std::exit(code);
}

} // namespace

void appfatal(int code) {
    AppFatalTexts texts;
    texts.usagenote = appusagenote;
    texts.toolkit = twerrmsg();
    switch (code) {
    case EXIT_USAGE:
        restoreuserscreen();
        break;
    case EXIT_MEMORY:
        std::fflush(nullptr);
        twcls(savedattr);
        break;
    default:
        break;
    }
    if (code >= 1 && code <= 4 && mousepresent) twmousehide();
    twcursoron();
    leave(code, appfatalmessage(code, texts));
}

void appexit() {
    std::fflush(nullptr);
    twidlehook = nullptr;
    if (mousepresent) twmousehide();
    restoreuserscreen();
    twcursoron();
    leave(0, "");
}
