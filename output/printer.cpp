// The printer output: every text followed by its NUL byte, one byte at a time with the
// port's status read before each, Esc looked for while it goes, and the Abort/Retry dialog
// while the printer is not ready.
#include "platform/printer.h"
#include "output/output_internal.h"
#include "output/report.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shell/app.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <string>

int rptrolodex = 0;

namespace {

using namespace platform;

// Looking at the keyboard costs a system call on a terminal, so during printer output it
// is looked at no more often than this (and at the first byte of a run); even the clock is
// read only every so many bytes.
constexpr int64_t keyspacingus = 10000;
constexpr int clockspacing = 256;
int64_t lastlook = 0;
int bytesleft = 0; // before the clock is read again
bool lookfirst = true;

// Set when the dialog's Abort gave the run up: what the port still holds is dropped.
bool abandoned = false;

bool keywaiting() {
    if (!lookfirst && --bytesleft > 0) return false;
    bytesleft = clockspacing;
    const int64_t now = monotonicus();
    if (!lookfirst && now - lastlook < keyspacingus) return false;
    lookfirst = false;
    lastlook = now;
    return twkeyready() != 0;
}

// A status the dialog is for: time-out, I/O error, not selected or out of paper.
bool notready(int status) {
    return (status & (LPT_TIMEOUT | LPT_IOERROR | LPT_NOPAPER)) || !(status & LPT_SELECTED);
}

// The dialog's text for a status byte. The bits are weighed so that a definite cause wins
// over the vaguer ones it implies.
const char* statusmessage(int status) {
    const bool t = status & LPT_TIMEOUT;
    bool i = status & LPT_IOERROR;
    bool s = !(status & LPT_SELECTED);
    const bool p = status & LPT_NOPAPER;
    const bool a = status & LPT_ACKNOWLEDGE;
    const bool b = status & LPT_NOTBUSY;
    if (p || a || b || t) s = i = false;
    if (i) s = false;
    if (t) return "  Time-Out or Device Write Error.";
    if (i) return "  Printer I/O Error.  [Is Cabling Connected?]";
    if (s) return "  Printer Select Error.  [Is Select Light On?]";
    if (p) return "  No Paper.";
    if (a) return "  Printer Acknowledge Error.  [Is Printer On?]";
    if (b) return "  Printer Busy.";
    return "";
}

long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | (low & 0xFFFF);
}

// Esc while printing: the page is ejected (or condensed print and Rolodex mode ended) at
// once, whatever the printer says.
void escabort(int port) {
    if (rptrolodex) {
        for (int byte : {0x1B, 0x12, 0x1B, 0x4E})
            lptprint(port, byte);
    } else {
        lptprint(port, 0x0C);
    }
    appmessage(rptescmessage);
}

} // namespace

int rptport() {
    return appconfig.printerPort;
}

void rptrunstart() {
    lookfirst = true;
    abandoned = false;
}

void rptdiscardkeys() {
    twflushkeys();
    Console& con = console();
    while (con.keywaiting())
        con.readkey(0);
}

bool rptescpressed() {
    if (!twkeyready()) return false;
    if (twgetkey() != KC_ESC) return false;
    rptdiscardkeys();
    return true;
}

int rptputs(std::string_view text, int port) {
    // The terminating NUL goes out as the last byte.
    for (size_t i = 0; i <= text.size();) {
        if (keywaiting()) {
            if (twgetkey() == KC_ESC) {
                escabort(port);
                return 0;
            }
            rptdiscardkeys();
        }
        int status = lptstatus(port);
        if (notready(status) && rptprinterror(port, &status)) {
            abandoned = true;
            return 0;
        }
        if (status & LPT_NOTBUSY) {
            lptprint(port, i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
            ++i;
        }
    }
    return 1;
}

bool rptready(int port, int* status) {
    *status = lptstatus(port);
    return (*status & LPT_NOTBUSY) && (*status & LPT_SELECTED);
}

int rptprinterror(int port, int* status) {
    twdelayms(1000);
    rptready(port, status);
    const std::string question = std::string("  \033A") + char(appanswerattr) + "A\033A" +
                                 char(appboxattr) + "bort, \033A" + char(appanswerattr) + "R\033A" +
                                 char(appboxattr) + "etry?";
    for (;;) {
        const std::string message = statusmessage(*status);
        const int len = static_cast<int>(message.size());
        const int left = twcols / 2 - (len + 19) / 2;
        if (!twopen(11, left, 13, left + len + 18, 0, pair(appboxattr, appboxattr)))
            appfatal(EXIT_WINDOWING);
        appshadow();
        twputs((message + question).c_str());
        twsound(500, 5);
        const int key = twgetkey() & 0xFF;
        const bool abort = key == 'A' || key == 'a';
        bool ready = false;
        if (key == 'R' || key == 'r') {
            lptretry(port);
            ready = rptready(port, status);
        }
        twclose();
        if (abort) return 1;
        if (ready) return 0;
    }
}

void rptportdone(int port) {
    if (abandoned) {
        abandoned = false;
        lptdiscard(port);
        return;
    }
    for (int status = lptfinish(port); notready(status); status = lptfinish(port)) {
        if (rptprinterror(port, &status)) {
            lptdiscard(port);
            return;
        }
    }
}
