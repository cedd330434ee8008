// The kinds of printer port behind LPT1 and LPT2: a device, a file, a spooler command.
#pragma once

#include "platform/printer.h"

#include <memory>
#include <string>

namespace platform {

// The port for a target as lpttarget gives it: "|command" starts the command; a path names
// a device when it is a character device or a pipe (and always when it is the printer
// device itself, which is never created), and otherwise a file that bytes are appended to.
// The port opens at its first status read.
std::unique_ptr<PrinterDevice> makeprinterport(const std::string& target, bool printerdevice);

} // namespace platform
