#include "engine/isam/isam.h"
#include "platform/console.h"
#include "platform/process.h"
#include "shell/app.h"
#include "shell/prompts.h"
#include "toolkit/screen.h"

#include <cstdio>

void appshell() {
    apphidemouse();
    ScreenImage screen = twscreensave();
    if (!screen) {
        appmessage("Insufficient Memory!");
        appshowmouse();
        return;
    }
    // Whatever the user does in the shell, the albums already saved are on the disk.
    if (curdb) isamflush(curdb);
    twcursoron();
    // The terminal goes back to its normal mode with the user's own screen on it.
    platform::console().suspend();
    std::fputs("Type EXIT to return to Opaltune...\n", stderr);
    std::fflush(stderr);
    int status = platform::runinterpreter();
    platform::console().resume();
    twscreenrestore(screen);
    twcursoroff();
    if (status < 0) appmessage("The command interpreter could not be started.");
    appshowmouse();
}
