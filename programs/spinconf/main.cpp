// spinconf: edits the settings stored inside the spinfile executable.
#include "configurator/startup.h"

int main(int argc, char** argv) {
    return cfgmain(argc, argv);
}
