// The line a PC shows for a critical (disk or device) error, shared by both programs'
// critical-error handlers.
#pragma once

#include <string>

namespace platform {

// The line for a DOS error code (low byte used) and device information word (low byte the
// drive, 0 for A:; negative for a device that is not a disk).
std::string criticalerrortext(int code, int devinfo);

} // namespace platform
