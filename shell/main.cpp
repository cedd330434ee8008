// spinfile: the music album catalogue.
#include "shell/app.h"
#include "shell/mainmenu.h"

int main(int argc, char** argv) {
    appstartup();
    appargs(argc, argv);
    appmainmenu();
    return 0;
}
