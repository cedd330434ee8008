// spinconf: edits the settings stored inside the spinfile executable.
#include "configurator/startup.h"

#include <cstdio>
#include <cstring>

namespace {

// The Linux-style summary of --help, beside the classic switches' own usage text.
constexpr const char* summary =
    "Usage: spinconf [/b] [/c] [/m] [/w]\n"
    "Edits the settings stored inside the spinfile program in the current directory:\n"
    "colours, video, printer, database and lists.\n"
    "\n"
    "  /b        BIOS screen writing\n"
    "  /c        CGA snow elimination\n"
    "  /m        monochrome text attributes\n"
    "  /w        black and white text attributes\n"
    "            (a switch may start with - as well as /)\n"
    "  /?, /h    the classic usage text\n"
    "  --help    print this summary\n"
    "  --version print the version\n"
    "\n"
    "spinconf takes no database argument: the database spinfile opens by default is one\n"
    "of the settings. SPINFILE_LPT1 and SPINFILE_LPT2 are read by spinfile, not here.\n"
    "\n"
    "Files:\n"
    "  spinfile  the program whose settings are edited, in the current directory; it is\n"
    "            saved by writing a patched copy beside it and renaming it over it\n"
    "\n"
    "See spinconf(1) and spinfile(1).\n";

} // namespace

int main(int argc, char** argv) {
    // Answered before the terminal is taken, so they work without one.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return std::fputs(summary, stdout) < 0;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return std::fputs("spinconf (Opaltune) 1.10\n", stdout) < 0;
    return cfgmain(argc, argv);
}
