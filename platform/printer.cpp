/*
 * Routes each printer call to the device behind a port: a test device set through setprinterdevice
 * when there is one, else a device made on demand by makeprinterport from lpttarget. The two-slot
 * table lives for the whole program, and every port number other than 0 shares the LPT2 slot.
 */
#include "platform/printer.h"

#include "platform/printer_ports.h"

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

struct Port {
    PrinterDevice* seam = nullptr;
    std::unique_ptr<PrinterDevice> own; // made at the first use after a run ended
};
Port ports[2];

Port& slot(int port) {
    return ports[port ? 1 : 0];
}

const char* variable(int port) {
    return port ? "SPINFILE_LPT2" : "SPINFILE_LPT1";
}

PrinterDevice& device(int port) {
    Port& p = slot(port);
    if (p.seam) return *p.seam;
    if (!p.own) {
        const char* set = std::getenv(variable(port));
        // The flag is true when the variable is unset or empty, that is when the target is the
        // default printer device.
        p.own = makeprinterport(lpttarget(port), !(set && *set));
    }
    return *p.own;
}

} // namespace

std::string lpttarget(int port) {
    const char* set = std::getenv(variable(port));
    if (set && *set) return set;
    return port ? "/dev/lp1" : "/dev/lp0";
}

int lptstatus(int port) {
    return device(port).status();
}

int lptprint(int port, int byte) {
    return device(port).print(static_cast<unsigned char>(byte));
}

int lptfinish(int port) {
    Port& p = slot(port);
    const int status = device(port).finish();
    // The next run looks at the variable afresh.
    if (!p.seam && status == lptready) p.own.reset();
    return status;
}

void lptdiscard(int port) {
    Port& p = slot(port);
    device(port).discard();
    // The own device is always dropped here, so the next use reads the variable again.
    if (!p.seam) p.own.reset();
}

void lptretry(int port) {
    device(port).retry();
}

void setprinterdevice(int port, PrinterDevice* device) {
    // The table only stores the pointer and never deletes it, so the caller keeps the device
    // alive; any own device stays in place for when the slot is reset to nullptr.
    slot(port).seam = device;
}

} // namespace platform
