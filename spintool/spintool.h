// spintool: album databases checked, exported, imported and counted from the command line,
// for people who keep their catalogue in scripts and other programs too. It works on the
// engine and the album record library only, never on the terminal.
#pragma once

// Runs the command line of spintool and gives the exit status: 0 on success, 1 when the
// data has problems, 2 on a usage error.
int toolmain(int argc, char** argv);
