// The one owner of the bus-error signal (SIGBUS) in the program. Two parts care about it:
// the file mappings, which turn a fault on a page the disk cannot deliver into a failed
// copy, and the terminal console, which puts the user's terminal back before a crash ends
// the program. Each registers its part here and nobody else installs or removes a handler
// for the signal, so neither can drop the other's. On a bus error the mappings' recovery
// runs first; a fault that is not in a mapped copy takes the crash path and then goes on
// to what handled the signal before (the system's action, or a sanitizer's report).
#pragma once

namespace platform {

// The recovery of mapped copies: it jumps back into the copy when the fault is its own and
// returns when it is not. Null removes it.
void setbusrecovery(void (*recover)());
// The crash path, for a bus error nothing recovered from; it must be safe inside a signal
// handler. Null removes it.
void setbuscrash(void (*crash)());

} // namespace platform
