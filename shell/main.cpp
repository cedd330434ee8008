// spinfile: the music album catalogue.
#include "shell/app.h"

int main(int argc, char** argv) {
    appstartup();
    appargs(argc, argv);
    appdesktop();
    return 0;
}
