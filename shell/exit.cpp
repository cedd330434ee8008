#include "engine/cbt/cbt.h"
#include "engine/isam/isam.h"
#include "platform/console.h"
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
    // A fatal exit can come before the screen exists (or in a tool without one); then there
    // is no screen to clear or restore, only the message to write.
    const bool screen = platform::hasconsole();
    AppFatalTexts texts;
    texts.usagenote = appusagenote;
    std::string message;
    switch (code) {
    case EXIT_WINDOWING:
        texts.toolkit = twerrmsg();
        std::fflush(nullptr);
        isamexit();
        if (screen) twcls(savedattr);
        break;
    case EXIT_USAGE:
        if (screen) restoreuserscreen();
        break;
    case EXIT_MEMORY:
        if (screen) twcloseall();
        std::fflush(nullptr);
        isamexit();
        if (screen) twcls(savedattr);
        break;
    case EXIT_DATABASE:
        if (screen) twcloseall();
        std::fflush(nullptr);
        if (screen) twcls(savedattr);
        // The texts are taken before the engine is shut down, which resets the codes.
        texts.isamerror = isamerror;
        texts.isamtext = isamerrstr(isamerror);
        texts.cberror = cberrorstr(cberror);
        texts.cbfunction = cbfunctionstr(cbfunction);
        texts.cbcontext = cbcontextstr(cbcontext);
        texts.database = appconfig.defaultDatabase;
        message = appfatalmessage(code, texts);
        isamexit();
        break;
    default:
        break;
    }
    if (screen) {
        if (code >= 1 && code <= 4 && mousepresent) twmousehide();
        twcursoron();
    }
    if (code != EXIT_DATABASE) message = appfatalmessage(code, texts);
    leave(code, message);
}

void appexit() {
    // A database that cannot be closed may have lost data: that is a fatal exit.
    if (curdb && isamclose(curdb) == ISAM_FAILED) appfatal(EXIT_DATABASE);
    curdb = nullptr;
    std::fflush(nullptr);
    isamexit();
    twcloseall();
    twidlehook = nullptr;
    if (mousepresent) twmousehide();
    restoreuserscreen();
    twcursoron();
    leave(0, "");
}
