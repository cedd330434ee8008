// The OS shell on Alt-J, and the red window that reports what went wrong there.
#pragma once

// Runs the command interpreter on the user's own screen and comes back to the program's.
void cfgshell();
// A message in a red window centred on rows 11-13, with a tone; closed by a key.
void cfgerrorbox(const char* message);
