// What the machine says about itself, in the terms of a PC's equipment list: the firmware
// date, a floating-point unit, and the printer and serial ports present.
#pragma once

#include <string>

namespace platform {

// The firmware date as mm/dd/yy, or an empty text when the system does not give one.
std::string biosdate();
// Turns a firmware date as the kernel reports it (mm/dd/yyyy) into mm/dd/yy; empty when
// the text is not such a date.
std::string shortdate(const std::string& text);
bool hasfpu();
// Printer devices (/dev/lp0...) and serial ports with hardware behind them.
int parallelports();
int serialports();

} // namespace platform
