/*
 * Runs a child program on a pseudo-terminal and feeds everything it prints into a libvterm
 * emulator, so tests can read the screen back. start builds the emulator and forks the child, with
 * standard error on its own pipe. waitfor then loops: it pumps both descriptors into output_, the
 * emulator and stderr_, and reaps the child without blocking, until a condition holds or time runs
 * out. Keys from tests and the emulator's replies to the program's queries go through the same
 * writer to the master side. cell folds each emulator cell back into a PC attribute byte, which
 * snapshot and samescreen compare.
 */
#include "harness.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern "C" {
#include <vterm.h>
}

namespace e2e {

namespace {

// xterm's colour numbers (red=1, blue=4) to the PC's (blue=1, red=4), and back.
constexpr uint8_t ansitopc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Encodes one code point in one to four bytes, with no check for surrogates or range; for example
// U+2550 (below 0x10000) gives 0xE2, 0x95, 0x90.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

// Static callbacks handed to libvterm with the Session as the user pointer; being a friend, they
// reach master_ and altscreen_ directly.
struct SessionCallbacks {
    // Replies the emulator makes to the program's queries go back as terminal input.
    static void answer(const char* bytes, size_t len, void* user) {
        auto* s = static_cast<Session*>(user);
        // Once the master is closed, replies and keys are dropped.
        if (s->master_ < 0) return;
        while (len > 0) {
            ssize_t n = ::write(s->master_, bytes, len);
            // Writes in a loop because the nonblocking master may take only part; EINTR retries,
            // while any other failure or a zero write drops the rest.
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                return;
            }
            bytes += n;
            len -= static_cast<size_t>(n);
        }
    }
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        // Records the switch to and from the alternate screen for altscreen(); returning 1 tells
        // libvterm the property was handled.
        if (prop == VTERM_PROP_ALTSCREEN) static_cast<Session*>(user)->altscreen_ = val->boolean;
        return 1;
    }
};

namespace {

// Only the terminal-property slot is filled; every other screen event is left null, so the session
// is told of nothing else.
const VTermScreenCallbacks screencallbacks = {
    nullptr, nullptr, nullptr, SessionCallbacks::settermprop, nullptr, nullptr, nullptr, nullptr,
};

// The PC colour (0-15) a cell colour stands for; dflt when the terminal default is used.
int pccolour(const VTermScreen* screen, VTermColor c, int dflt) {
    // cell passes 7 for the foreground and 0 for the background as dflt.
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return dflt;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        int idx = c.indexed.idx;
        // The low three bits are mapped through the table and the bright bit 8 is kept: xterm 9
        // (bright red) becomes ansitopc[1] | 8 = 12.
        if (idx < 16) return ansitopc[idx & 7] | (idx & 8);
    }
    // Anything else: the nearest of the emulator's sixteen palette colours.
    VTermColor want = c;
    vterm_screen_convert_color_to_rgb(screen, &want);
    int best = dflt;
    long bestd = -1;
    // Squared RGB distance to each of palette entries 0 to 15; on a tie the first entry wins.
    for (int i = 0; i < 16; ++i) {
        VTermColor p;
        vterm_color_indexed(&p, static_cast<uint8_t>(i));
        vterm_screen_convert_color_to_rgb(screen, &p);
        long dr = p.rgb.red - want.rgb.red, dg = p.rgb.green - want.rgb.green,
             db = p.rgb.blue - want.rgb.blue;
        long d = dr * dr + dg * dg + db * db;
        if (bestd < 0 || d < bestd) {
            bestd = d;
            best = ansitopc[i & 7] | (i & 8);
        }
    }
    return best;
}

} // namespace

// OPAL_E2E_KEEP keeps each session's directory, to look at what the program left there.
Session::Session() : dir_("opal-e2e", std::getenv("OPAL_E2E_KEEP") != nullptr) {}

Session::~Session() {
    // A child still running is killed and waited for, so no process outlives the test.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
    if (errfd_ >= 0) close(errfd_);
    if (vt_) vterm_free(vt_);
}

bool Session::start(const std::string& program, const std::vector<std::string>& args,
                    const SessionOptions& options) {
    // One program per session; a second start while one runs returns false.
    if (pid_ > 0) return false;
    rows_ = options.rows;
    cols_ = options.cols;
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, SessionCallbacks::answer, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &screencallbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    // These bytes go to the emulator only, never to the program, so they stand for what was
    // already on the screen.
    if (!options.before.empty())
        vterm_input_write(vt_, options.before.data(), options.before.size());

    int errpipe[2];
    // O_CLOEXEC keeps the pipe ends out of the executed program; dup2 makes a copy on descriptor 2
    // without that flag.
    if (pipe2(errpipe, O_CLOEXEC) != 0) return false;
    struct winsize ws = {};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    // The child gets the slave side as its controlling terminal, already at the session's size.
    pid_t pid = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid < 0) {
        close(errpipe[0]);
        close(errpipe[1]);
        return false;
    }
    if (pid == 0) {
        dup2(errpipe[1], 2);
        // A failed chdir exits with 126 and a failed execv with 127, and waitexit reports these
        // codes.
        if (chdir(dir_.path().c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        // Unset so the program takes its size from the terminal rather than the environment.
        unsetenv("COLUMNS");
        unsetenv("LINES");
        for (const std::string& e : options.env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent closes its write end, so reads reach end of file once the child's copies close.
    close(errpipe[1]);
    errfd_ = errpipe[0];
    // Nonblocking, so the read loops in pump stop at EAGAIN instead of hanging.
    fcntl(errfd_, F_SETFL, O_NONBLOCK);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    pid_ = pid;
    return true;
}

void Session::send(const std::string& bytes) {
    SessionCallbacks::answer(bytes.data(), bytes.size(), this);
}

void Session::signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

void Session::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    struct winsize ws = {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws); // the kernel sends SIGWINCH
}

void Session::pump(int waitMs) {
    struct pollfd fds[2] = {{master_, POLLIN, 0}, {errfd_, POLLIN, 0}};
    // Waits up to waitMs for either descriptor; on a timeout or an error nothing is read.
    if (poll(fds, 2, waitMs) <= 0) return;
    char buf[4096];
    if (master_ >= 0 && (fds[0].revents & (POLLIN | POLLHUP))) {
        ssize_t n;
        // Each byte is kept raw in output_ and also interpreted by the emulator.
        while ((n = ::read(master_, buf, sizeof buf)) > 0) {
            output_.append(buf, static_cast<size_t>(n));
            vterm_input_write(vt_, buf, static_cast<size_t>(n));
        }
        if (n < 0 && errno == EIO) { // every holder of the terminal has gone
            close(master_);
            master_ = -1;
        }
    }
    if (errfd_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
        ssize_t n;
        while ((n = ::read(errfd_, buf, sizeof buf)) > 0)
            stderr_.append(buf, static_cast<size_t>(n));
        // A zero read means every write end is closed, so the pipe is retired.
        if (n == 0) {
            close(errfd_);
            errfd_ = -1;
        }
    }
}

void Session::reap(bool block) {
    if (pid_ <= 0) return;
    int st = 0;
    pid_t r = waitpid(pid_, &st, block ? 0 : WNOHANG);
    if (r == pid_) {
        // Follows the shell's convention, so a SIGKILL gives 137.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        pid_ = -1;
    }
}

bool Session::waitfor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (cond()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Slices of at most 50 ms, so cond is rechecked and reap runs often.
        int slice = static_cast<int>(std::min<long>(left.count(), 50));
        if (master_ < 0 && errfd_ < 0)
            poll(nullptr, 0, std::min(slice, 10)); // only the exit is left to see
        else
            pump(slice);
        reap(false);
    }
}

bool Session::waitfortext(const std::string& utf8text, std::chrono::milliseconds timeout) {
    return waitfor([&] { return contains(utf8text); }, timeout);
}

int Session::waitexit(std::chrono::milliseconds timeout) {
    bool ended = waitfor([&] { return pid_ <= 0; }, timeout);
    if (!ended) return -1;
    // Drain what is still buffered in the terminal and the error pipe.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // Up to 500 ms of draining, because output may still be buffered after the exit is seen.
    while ((master_ >= 0 || errfd_ >= 0) && std::chrono::steady_clock::now() < end)
        pump(20);
    return status_;
}

ScreenCell Session::cell(int r, int c) const {
    ScreenCell out;
    VTermScreenCell vc;
    VTermPos pos = {r, c};
    if (!vterm_screen_get_cell(screen_, pos, &vc)) return out;
    // An empty cell has a zero first character and reads as a space.
    out.ch = vc.chars[0] ? vc.chars[0] : U' ';
    int fg = pccolour(screen_, vc.fg, 7);
    int bg = pccolour(screen_, vc.bg, 0);
    if (vc.attrs.reverse) std::swap(fg, bg);
    if (vc.attrs.bold && fg < 8) fg |= 8; // bold standing in for intensity
    // Foreground in bits 0-3, background in bits 4-6, blink in bit 7; for example bright white on
    // blue gives 0x1F, and any bright background loses its bit 8.
    out.attr = static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | (vc.attrs.blink ? 0x80 : 0));
    return out;
}

void Session::settle(int ms) {
    waitfor([] { return false; }, std::chrono::milliseconds(ms));
}

void Session::sendesc() {
    settle();
    send("\x1b");
    settle();
}

std::string Session::cells(int r, int col, int n) const {
    std::string out;
    // Stops at the right edge, so a request running past the last column returns fewer cells.
    for (int c = col; c < col + n && c < cols_; ++c)
        out += utf8(cell(r, c).ch);
    return out;
}

std::string Session::row(int r) const {
    return cells(r, 0, cols_);
}

std::string Session::text() const {
    std::string out;
    for (int r = 0; r < rows_; ++r) {
        if (r) out += '\n';
        out += row(r);
    }
    return out;
}

bool Session::contains(const std::string& utf8text) const {
    return text().find(utf8text) != std::string::npos;
}

void Session::cursor(int* r, int* c) const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    *r = pos.row;
    *c = pos.col;
}

std::vector<ScreenCell> snapshot(const Session& s, int rows, int cols) {
    std::vector<ScreenCell> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out.push_back(s.cell(r, c));
    return out;
}

bool samescreen(const std::vector<ScreenCell>& a, const std::vector<ScreenCell>& b, int cols) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Indices 72 to cols-1 lie in the first row; with 80 columns these are the eight clock
        // cells.
        bool clock = i < static_cast<size_t>(cols) && i >= 72;
        if (clock) continue;
        if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
    }
    return true;
}

} // namespace e2e
