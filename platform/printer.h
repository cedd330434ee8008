// The printer ports LPT1 and LPT2 as a PC's printer service offers them: read a port's
// status byte, print one byte on it. A port is the Linux printer device /dev/lp0 or /dev/lp1,
// or what the variable SPINFILE_LPT1 or SPINFILE_LPT2 names instead: another device, a file
// (the bytes are appended), or "|command", a spooler command that the shell starts once per
// run with the port as its standard input (for example "|lp -o raw").
//
// The printing logic reads the status before every byte, so a port answers from memory:
// bytes are collected and written in blocks, and a write that fails shows in the status at
// the next read. A file or a command is always ready unless a write failed (an I/O error,
// until a retry succeeds); a port that cannot be opened at all reads as a time-out. A run
// ends with lptfinish, which writes what is still held and lets a command finish.
#pragma once

#include <string>

namespace platform {

// Bits of the status byte.
enum : int {
    LPT_TIMEOUT = 0x01,
    LPT_IOERROR = 0x08,
    LPT_SELECTED = 0x10,
    LPT_NOPAPER = 0x20,
    LPT_ACKNOWLEDGE = 0x40,
    LPT_NOTBUSY = 0x80,
};
// What a port that takes bytes answers: not busy and selected.
constexpr int lptready = LPT_NOTBUSY | LPT_SELECTED;

// Ports are numbered as the configuration numbers them: 0 is LPT1, anything else LPT2.
int lptstatus(int port);
// Prints one byte; the status after it.
int lptprint(int port, int byte);
// The end of a run: the bytes still held are written, a file is closed, a command gets the
// end of its input and is waited for. lptready when everything went out (and a command
// ended with status 0); otherwise a failure status, and the next status read tries again.
int lptfinish(int port);
// The end of a run that was given up: bytes still held are dropped and the port closed.
void lptdiscard(int port);
// A retry asked for by the user: a port that failed tries again to write the bytes it
// holds; a command that stopped reading or ended badly is started again for them.
void lptretry(int port);

// What a port stands for: the variable's value when it is set and not empty, else the
// printer device.
std::string lpttarget(int port);

// Test seam: the device behind a port. A test sets its own to answer status bytes of its
// choosing and to see every byte printed; nullptr puts the port's own device back.
class PrinterDevice {
  public:
    virtual ~PrinterDevice() = default;
    virtual int status() = 0;
    virtual int print(unsigned char byte) = 0;
    virtual int finish() = 0;
    virtual void discard() = 0;
    virtual void retry() = 0;
};
void setprinterdevice(int port, PrinterDevice* device);

} // namespace platform
