// spintool: album databases checked, exported, imported and counted from the command line.
#include "spintool/spintool.h"

int main(int argc, char** argv) {
    return toolmain(argc, argv);
}
