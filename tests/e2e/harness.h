// Runs a program in a pseudo-terminal whose output is interpreted by a terminal emulator
// (libvterm), the way a user's xterm would show it. Tests type the bytes an xterm sends,
// read the screen back as text and PC attributes, and collect the exit code and whatever
// the program wrote to standard error. Each session runs in its own temporary directory.
#pragma once

#include "tests/support/tempdir.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

// One cell as the emulator shows it: the character as Unicode, and the colours and blink
// folded back into a PC text attribute.
struct ScreenCell {
    char32_t ch = U' ';
    uint8_t attr = 0x07;
};

struct SessionOptions {
    int rows = 25;
    int cols = 80;
    // Text put on the terminal before the program starts: the user's own screen.
    std::string before;
    std::vector<std::string> env; // extra NAME=value entries
};

class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session's temporary directory, the program's working directory.
    const std::string& dir() const { return dir_.path(); }

    // Starts program with args (argv[0] is added) in the pseudo-terminal.
    bool start(const std::string& program, const std::vector<std::string>& args,
               const SessionOptions& options = {});

    // Sends bytes as the keyboard would.
    void send(const std::string& bytes);
    // Delivers a signal to the program.
    void signal(int sig);
    // Changes the terminal's size, as a user dragging the window would.
    void resize(int rows, int cols);

    // Pumps the program's output into the emulator until cond holds or the time runs out.
    bool waitfor(const std::function<bool()>& cond,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Lets the program's output settle for ms milliseconds.
    void settle(int ms = 150);
    // A lone Esc, with a pause on each side so that it is not read as part of a sequence.
    void sendesc();
    bool waitfortext(const std::string& utf8,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the program to end; its exit code, 128 + signal when killed, -1 on timeout.
    int waitexit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool running() const { return pid_ > 0; }

    ScreenCell cell(int row, int col) const;
    // n cells of a row from col, as UTF-8.
    std::string cells(int r, int col, int n) const;
    // One screen row as UTF-8 (trailing blanks kept).
    std::string row(int r) const;
    // The whole screen, rows joined with '\n'.
    std::string text() const;
    bool contains(const std::string& utf8) const;
    void cursor(int* row, int* col) const;
    bool altscreen() const { return altscreen_; }

    // Everything the program wrote to standard error so far.
    const std::string& errors() const { return stderr_; }
    // Everything the program wrote to the terminal so far, raw.
    const std::string& output() const { return output_; }

  private:
    void pump(int waitMs);
    void reap(bool block);
    friend struct SessionCallbacks;

    support::TempDir dir_;
    pid_t pid_ = -1;
    int master_ = -1;
    int errfd_ = -1;
    int status_ = -1;
    bool altscreen_ = false;
    int rows_ = 25, cols_ = 80;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string stderr_, output_;
};

// True when two screens agree everywhere except the clock cells (row 0, columns 72-79).
bool samescreen(const std::vector<ScreenCell>& a, const std::vector<ScreenCell>& b, int cols = 80);
std::vector<ScreenCell> snapshot(const Session& s, int rows = 25, int cols = 80);

// Byte sequences an xterm sends for keys (normal cursor-key mode).
namespace keys {
inline const std::string enter = "\r";
inline const std::string esc = "\x1b";
inline const std::string tab = "\t";
inline const std::string shifttab = "\x1b[Z";
inline const std::string backspace = "\x7f";
inline const std::string up = "\x1b[A";
inline const std::string down = "\x1b[B";
inline const std::string right = "\x1b[C";
inline const std::string left = "\x1b[D";
inline const std::string home = "\x1b[H";
inline const std::string end = "\x1b[F";
inline const std::string ins = "\x1b[2~";
inline const std::string del = "\x1b[3~";
inline const std::string pgup = "\x1b[5~";
inline const std::string pgdn = "\x1b[6~";
inline const std::string f1 = "\x1bOP";
inline const std::string f10 = "\x1b[21~";
inline const std::string shiftf1 = "\x1b[1;2P";
inline const std::string ctrlc = "\x03";
// Alt with a letter: xterm sends Esc before the letter.
inline std::string alt(char c) {
    return std::string("\x1b") + c;
}
inline const std::string altx = alt('x');
} // namespace keys

} // namespace e2e
