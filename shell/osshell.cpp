#include "engine/isam/isam.h"
#include "platform/process.h"
#include "shell/app.h"
#include "shell/prompts.h"
#include "toolkit/screen.h"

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
    int status = platform::shellsession("Type EXIT to return to Opaltune...\n");
    twscreenrestore(screen);
    twcursoroff();
    if (status < 0) appmessage("The command interpreter could not be started.");
    appshowmouse();
}
