#include "platform/terminal_console.h"

#include "platform/buserror.h"
#include "platform/clock.h"

#include "platform/terminfo.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
// Flushes during long work are at least this far apart (about 30 a second).
constexpr int64_t flushSpacingUs = 33000;

// What the terminal is asked for at start: the alternate screen, no autowrap (the last
// cell must not scroll the screen), meta sends escape, the application keypad, xterm's
// modifyOtherKeys level 2 and kitty's "disambiguate" flag, so that the keys the PC tells
// apart (Ctrl-Enter, Ctrl-Backspace, keypad +/-) arrive distinct.
constexpr char enterXterm[] = "\x1b[?1049h\x1b[?7l\x1b[?1036h\x1b=\x1b[>4;2m\x1b[>1u";
// The Linux console knows neither of the keyboard extensions and may have no alternate
// screen; it would misread the former, and the screen is cleared on the way out.
constexpr char enterLinux[] = "\x1b[?1049h\x1b[?7l\x1b=";
constexpr char mouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr char mouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Everything above switched off again, the user's screen and cursor back.
constexpr char restoreXterm[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[<u\x1b[>4m"
                                "\x1b>\x1b[?1036l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr char restoreLinux[] = "\x1b>\x1b[0m\x1b[?25h\x1b[?7h\x1b[H\x1b[2J\x1b[?1049l";

// State the signal handlers and the exit path use: plain data only.
struct termios savedModes;
int termIn = -1, termOut = -1;
volatile sig_atomic_t active = 0;      // the terminal is in our modes
volatile sig_atomic_t linuxTerm = 0;   // which restore sequence applies
volatile sig_atomic_t resized = 1;     // SIGWINCH seen (1: size not read yet)
volatile sig_atomic_t terminating = 0; // SIGTERM or SIGHUP seen, the signal number
volatile sig_atomic_t breakSeen = 0;   // Ctrl-C since the last key wait ended
volatile sig_atomic_t handedOver = 0;  // suspended: Ctrl-C belongs to the OS shell
void (*volatile breakHandler)() = nullptr;
void (*terminateHook)() = nullptr;
int wakePipe[2] = {-1, -1}; // handlers write a byte so that a key wait wakes up
bool atexitDone = false;

// A bus error takes the same way through the signal's owner (buserror.h), which first lets
// the file mappings recover from it.
constexpr int crashSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS};
constexpr int otherSignals[] = {SIGINT, SIGWINCH, SIGTERM, SIGHUP};
constexpr int signalCount = std::size(crashSignals) + std::size(otherSignals);
struct sigaction previous[signalCount];
bool handlersInstalled = false;

void writeall(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd pfd{fd, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                continue;
            }
            return; // the terminal has gone: nothing more to do
        }
        p += w;
        n -= size_t(w);
    }
}

void wake() {
    if (wakePipe[1] >= 0) {
        int saved = errno;
        [[maybe_unused]] ssize_t w = ::write(wakePipe[1], "", 1);
        errno = saved;
    }
}

void onbreak(int) {
    if (handedOver) return;
    if (auto h = breakHandler) h();
    breakSeen = 1;
    wake();
}

void onresize(int) {
    resized = 1;
    wake();
}

void onterminate(int sig) {
    terminating = sig;
    wake();
}

void oncrash(int sig) {
    terminalrestore();
    // Hand the signal on to whoever had it before (the default action, or a sanitizer's
    // report), now that the terminal is back.
    bool handedOn = false;
    for (size_t k = 0; k < std::size(crashSignals); ++k)
        if (crashSignals[k] == sig) handedOn = sigaction(sig, &previous[k], nullptr) == 0;
    if (!handedOn) ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void installhandlers() {
    if (handlersInstalled) return;
    int k = 0;
    auto install = [&](int sig, void (*fn)(int), int flags) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = fn;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = flags;
        sigaction(sig, &sa, &previous[k++]);
    };
    for (int sig : crashSignals)
        install(sig, oncrash, 0);
    install(SIGINT, onbreak, SA_RESTART);
    install(SIGWINCH, onresize, SA_RESTART);
    install(SIGTERM, onterminate, SA_RESTART);
    install(SIGHUP, onterminate, SA_RESTART);
    setbuscrash(terminalrestore);
    handlersInstalled = true;
}

void removehandlers() {
    if (!handlersInstalled) return;
    int k = 0;
    for (int sig : crashSignals)
        sigaction(sig, &previous[k++], nullptr);
    for (int sig : otherSignals)
        sigaction(sig, &previous[k++], nullptr);
    setbuscrash(nullptr);
    handlersInstalled = false;
}

void restoreatexit() {
    terminalrestore();
}

bool startswith(const char* s, const char* prefix) {
    return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// How many colours the terminal shows, from its terminfo entry.
ColourMode detectcolours(int fd, const char* term) {
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return ColourMode::Mono;
    int colours = terminfocolours(fd, term);
    if (colours < 0) colours = 8; // no entry: any terminal of today has colours
    if (colours < 8) return ColourMode::Mono;
    // The Linux console shows bright foregrounds only as bold.
    if (startswith(term, "linux")) return ColourMode::Eight;
    return ColourMode::Sixteen;
}

// The Linux console's shift state (TIOCLINUX subcode 6): bit 0 Shift, 2 Ctrl, 3 Alt.
int linuxmodifiers(int fd) {
    char arg = 6;
    if (::ioctl(fd, TIOCLINUX, &arg) != 0) return -1;
    int mods = 0;
    if (arg & 0x01) mods |= modShift;
    if (arg & 0x04) mods |= modCtrl;
    if (arg & 0x08) mods |= modAlt;
    return mods;
}

} // namespace

void terminalrestore() {
    if (!active) return;
    active = 0;
    if (linuxTerm)
        writeall(termOut, restoreLinux, sizeof restoreLinux - 1);
    else
        writeall(termOut, restoreXterm, sizeof restoreXterm - 1);
    // Unread input (mouse reports still on their way) must not spill into the shell.
    ::tcsetattr(termIn, TCSAFLUSH, &savedModes);
}

void TerminalConsole::setbreakhandler(void (*handler)()) {
    breakHandler = handler;
}

void TerminalConsole::setterminatehook(void (*hook)()) {
    terminateHook = hook;
}

std::unique_ptr<TerminalConsole> TerminalConsole::open(int inFd, int outFd) {
    if (active || !::isatty(inFd) || !::isatty(outFd)) return nullptr;
    struct termios modes;
    if (::tcgetattr(inFd, &modes) != 0) return nullptr;
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) return nullptr;
    savedModes = modes;
    termIn = inFd;
    termOut = outFd;
    std::unique_ptr<TerminalConsole> con(new TerminalConsole(inFd, outFd));
    if (!con->enter()) {
        con.reset(); // the destructor finds nothing to restore
        return nullptr;
    }
    return con;
}

TerminalConsole::TerminalConsole(int inFd, int outFd) : in_(inFd), out_(outFd) {
    grid_.fill(0x0720);
    const char* term = std::getenv("TERM");
    linuxConsole_ = startswith(term, "linux") && linuxmodifiers(inFd) >= 0;
    linuxTerm = startswith(term, "linux");
    renderer_.setcolourmode(detectcolours(outFd, term));
    decoder_.seterasebs(savedModes.c_cc[VERASE] == 0x08);
    decoder_.setlinuxconsole(linuxConsole_);
    // xterm mouse reporting; the Linux console has none.
    mouse_.present = !linuxTerm && !(term && std::strcmp(term, "dumb") == 0);
}

TerminalConsole::~TerminalConsole() {
    terminalrestore();
    removehandlers();
}

bool TerminalConsole::enter() {
    struct termios raw = savedModes;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_cflag |= CS8;
    // ISIG stays on so that Ctrl-C raises SIGINT; suspend and quit keys are switched off.
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (!atexitDone) {
        std::atexit(restoreatexit); // registered before the terminal changes
        atexitDone = true;
    }
    installhandlers();
    if (::tcsetattr(in_, TCSADRAIN, &raw) != 0) {
        removehandlers();
        return false;
    }
    active = 1;
    handedOver = 0;
    if (linuxTerm)
        writeall(out_, enterLinux, sizeof enterLinux - 1);
    else
        writeall(out_, enterXterm, sizeof enterXterm - 1);
    if (mouseOn_) writeall(out_, mouseOn, sizeof mouseOn - 1);
    renderer_.invalidate();
    resized = 1;
    return true;
}

void TerminalConsole::writeout(const std::string& bytes) {
    if (!bytes.empty() && active) writeall(out_, bytes.data(), bytes.size());
}

void TerminalConsole::checksize() {
    if (!resized) return;
    resized = 0;
    struct winsize ws;
    if (::ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        renderer_.setsize(ws.ws_row, ws.ws_col);
    else
        renderer_.setsize(consoleRows, consoleCols);
    renderer_.invalidate(); // a resize may have scrambled what the terminal shows
}

void TerminalConsole::flush() {
    if (suspended_) return;
    checksize();
    out_buf_.clear();
    renderer_.render(grid_.data(), row_, col_, shape_, out_buf_);
    writeout(out_buf_);
    lastFlushUs_ = monotonicus();
    drawnSinceFlush_ = false;
}

void TerminalConsole::flushthrottled() {
    if (monotonicus() - lastFlushUs_ >= flushSpacingUs) flush();
}

void TerminalConsole::drawn() {
    drawnSinceFlush_ = true;
    flushthrottled();
}

void TerminalConsole::pulse() {
    if (drawnSinceFlush_) flushthrottled();
}

void TerminalConsole::setcursor(int row, int col) {
    row_ = row; // kept as set; the renderer keeps the terminal's cursor on the grid
    col_ = col;
}

void TerminalConsole::getcursor(int* row, int* col) const {
    if (row) *row = row_;
    if (col) *col = col_;
}

void TerminalConsole::enablemouse(bool on) {
    if (!mouse_.present || on == mouseOn_) return;
    mouseOn_ = on;
    if (!suspended_) {
        if (on)
            writeall(out_, mouseOn, sizeof mouseOn - 1);
        else
            writeall(out_, mouseOff, sizeof mouseOff - 1);
    }
}

void TerminalConsole::bell() {
    if (!suspended_) writeout("\a");
}

void TerminalConsole::suspend() {
    if (suspended_) return;
    flush();
    terminalrestore();
    suspended_ = true;
    handedOver = 1;
}

void TerminalConsole::resume() {
    if (!suspended_) return;
    suspended_ = false;
    if (!enter()) return;
    flush();
}

void TerminalConsole::checksignals() {
    const int sig = terminating;
    if (!sig) return;
    terminating = 0;
    if (auto hook = terminateHook) {
        terminateHook = nullptr; // the hook's own key waits must not call it again
        hook();
    }
    terminalrestore();
    removehandlers();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    std::_Exit(128 + sig);
}

bool TerminalConsole::fill(int waitMs) {
    pollfd fds[2] = {{in_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int n = ::poll(fds, 2, waitMs);
    if (n <= 0) return false;
    if (fds[1].revents & POLLIN) {
        char junk[64];
        while (::read(wakePipe[0], junk, sizeof junk) > 0) {
        }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        ssize_t got = ::read(in_, buf, sizeof buf);
        if (got > 0) {
            if (linuxConsole_) decoder_.setheldmodifiers(std::max(0, linuxmodifiers(in_)));
            decoder_.feed(buf, size_t(got));
            lastInput_ = Clock::now();
            return true;
        }
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal is gone (hang-up): end the way SIGHUP does.
            if (!terminating) terminating = SIGHUP;
        }
    }
    return false;
}

void TerminalConsole::handle(const InputEvent& ev) {
    if (ev.type == InputEvent::Type::Key) {
        // A terminal that reports Ctrl-C as a key sends no SIGINT: it breaks all the same.
        if (ev.key == 0x2E03) {
            if (auto h = breakHandler) h();
            breakSeen = 1;
            return;
        }
        keys_.push_back(ev.key);
        return;
    }
    if (ev.type == InputEvent::Type::ForeignChar) {
        keys_.push_back(keyForeignChar);
        return;
    }
    if (!mouseOn_) return;
    const MouseReport& m = ev.mouse;
    mouse_.row = std::clamp(m.row, 0, consoleRows - 1);
    mouse_.col = std::clamp(m.col, 0, consoleCols - 1);
    mouseEvent_ = true;
    int b = m.button == 0 ? 0 : m.button == 2 ? 1 : -1; // the PC mouse has two buttons
    switch (m.kind) {
    case MouseReport::Kind::Press:
        if (b < 0) break;
        mouse_.buttons |= 1 << b;
        ++mouse_.presses[b];
        break;
    case MouseReport::Kind::Release:
        for (int k = 0; k < 2; ++k) {
            if (k != b && !(m.button == 3 && (mouse_.buttons & (1 << k)))) continue;
            mouse_.buttons &= ~(1 << k);
            ++mouse_.releases[k];
            mouse_.releaseRow[k] = mouse_.row;
            mouse_.releaseCol[k] = mouse_.col;
        }
        break;
    case MouseReport::Kind::WheelUp:
        keys_.push_back(0x4800);
        break;
    case MouseReport::Kind::WheelDown:
        keys_.push_back(0x5000);
        break;
    case MouseReport::Kind::Move:
        break;
    }
}

void TerminalConsole::drain(int waitMs) {
    fill(waitMs);
    InputEvent ev;
    for (;;) {
        while (decoder_.next(ev))
            handle(ev);
        if (!decoder_.pending()) return;
        if (Clock::now() - lastInput_ < std::chrono::milliseconds(KeyDecoder::escapeTimeoutMs))
            return;
        decoder_.expire(); // nothing more came: a lone Esc, or Alt and a key
    }
}

int TerminalConsole::readkey(int timeoutMs) {
    flush();
    const auto start = Clock::now();
    for (;;) {
        checksignals();
        if (resized) flush();
        drain(0);
        if (!keys_.empty()) {
            int key = keys_.front();
            keys_.pop_front();
            mouseEvent_ = false;
            return key;
        }
        if (mouseEvent_ || breakSeen) {
            // Mouse input, or Ctrl-C: the caller gets the chance to look at either.
            mouseEvent_ = false;
            breakSeen = 0;
            return 0;
        }
        int wait = -1;
        const auto now = Clock::now();
        if (timeoutMs >= 0) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
            wait = std::max<int>(0, timeoutMs - int(spent.count()));
        }
        if (decoder_.pending()) {
            auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastInput_);
            int esc = std::max<int>(0, KeyDecoder::escapeTimeoutMs - int(since.count()) + 1);
            wait = wait < 0 ? esc : std::min(wait, esc);
            if (wait == 0 && timeoutMs >= 0 && esc > 0) return 0; // out of time
            if (wait == 0) continue; // the escape timeout ran out: drain() settles it
        } else if (wait == 0) {
            return 0;
        }
        fill(wait);
    }
}

bool TerminalConsole::keywaiting() {
    checksignals();
    drain(0);
    return !keys_.empty();
}

} // namespace platform
