#include "platform/buserror.h"

#include <csignal>
#include <cstring>

namespace platform {

namespace {

void (*volatile recovery)() = nullptr;
void (*volatile crashPath)() = nullptr;
struct sigaction previous; // what handled the signal before this module
bool installed = false;
volatile sig_atomic_t passingOn = 0;

void onbus(int sig, siginfo_t* info, void* context) {
    if (auto recover = recovery) recover();       // does not return when the fault was a copy's
    const bool sent = info && info->si_code <= 0; // by a program, not by an instruction
    if (passingOn) {
        // Back here while passing it on (a handler installed after this one hands it back):
        // the system's own action ends it.
        ::signal(SIGBUS, SIG_DFL);
        if (sent) ::raise(sig);
        return;
    }
    passingOn = 1;
    if (auto crash = crashPath) crash();
    // Put back what was there and let the fault happen again under it.
    sigaction(SIGBUS, &previous, nullptr);
    installed = false;
    if (sent) {
        // A sent signal does not come again by itself: pass it on now.
        if (previous.sa_flags & SA_SIGINFO) {
            if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
        } else if (previous.sa_handler != SIG_IGN) {
            ::raise(sig);
        }
    }
}

// The handler is in place while anything is registered. Someone who installed a handler
// of their own meanwhile is put behind it, as what the signal then goes on to.
void update() {
    const bool wanted = recovery || crashPath;
    struct sigaction current;
    if (sigaction(SIGBUS, nullptr, &current) != 0) return;
    const bool ours = (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onbus;
    if (!wanted) {
        // A handler installed over this one stays.
        if (installed && ours) sigaction(SIGBUS, &previous, nullptr);
        installed = false;
        return;
    }
    if (ours) return;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onbus;
    sigemptyset(&sa.sa_mask);
    // Not blocked while it runs, so jumping out of it leaves the signal mask as it was.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    passingOn = 0;
    sigaction(SIGBUS, &sa, &previous);
    installed = true;
}

} // namespace

void setbusrecovery(void (*recover)()) {
    recovery = recover;
    update();
}

void setbuscrash(void (*crash)()) {
    crashPath = crash;
    update();
}

} // namespace platform
