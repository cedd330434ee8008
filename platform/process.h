// The OS shell's child process: the command interpreter the user asked for, run on the
// terminal as it is, waited for.
#pragma once

#include <string>

namespace platform {

// The interpreter to run: the program named by COMSPEC, else by SHELL, else /bin/sh. An
// empty variable counts as unset.
std::string interpreterpath();
// Runs the interpreter (no arguments; the value is a program path, never a command line
// for another shell) and waits until it ends. Its exit status, or -1 when it could not
// be started.
int runinterpreter();
// The OS shell as the programs run it: the terminal handed back in its normal mode with
// the user's own screen, banner written on standard error, the interpreter run and waited
// for, and the terminal taken again with the program's screen redrawn. The interpreter's
// exit status, or -1 when it could not be started.
int shellsession(const char* banner);

} // namespace platform
