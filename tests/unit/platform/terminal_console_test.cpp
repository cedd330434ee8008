// The terminal console on a pseudo-terminal: what it writes goes through a terminal
// emulator, keys are typed into the other side.
#include "platform/clock.h"
#include "platform/filemap.h"
#include "platform/terminal_console.h"

#include "unit/platform/vterm_screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using platform::consoleCols;
using platform::CursorShape;
using platform::TerminalConsole;
using testing_vt::VtScreen;

namespace {

class Pty {
  public:
    Pty(int rows = 25, int cols = 80) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
        tcgetattr(slave_, &original_);
        setenv("TERM", "xterm-256color", 1);
    }
    ~Pty() {
        stopreading();
        close(master_);
        close(slave_);
    }
    int slave() const { return slave_; }
    const termios& original() const { return original_; }

    // Collects everything the console writes, on a thread so that a big redraw never
    // blocks on a full pty buffer.
    void startreading() {
        running_ = true;
        reader_ = std::thread([this] {
            char buf[4096];
            while (running_) {
                pollfd pfd{master_, POLLIN, 0};
                if (poll(&pfd, 1, 20) <= 0) continue;
                ssize_t n = read(master_, buf, sizeof buf);
                if (n <= 0) continue;
                std::lock_guard<std::mutex> lock(mu_);
                out_.append(buf, size_t(n));
            }
        });
    }
    void stopreading() {
        running_ = false;
        if (reader_.joinable()) reader_.join();
    }
    // Waits (up to two seconds) until the output holds text, then takes all of it.
    std::string waitfor(const std::string& text) {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard<std::mutex> lock(mu_);
                if (out_.find(text) != std::string::npos) return std::exchange(out_, {});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard<std::mutex> lock(mu_);
        ADD_FAILURE() << "no " << testing::PrintToString(text) << " in output "
                      << testing::PrintToString(out_);
        return std::exchange(out_, {});
    }
    // What the reader thread has collected so far, taken.
    std::string taken() {
        std::lock_guard<std::mutex> lock(mu_);
        return std::exchange(out_, {});
    }
    // Everything written so far, without a reader thread.
    std::string readnow() {
        std::string out;
        char buf[4096];
        pollfd pfd{master_, POLLIN, 0};
        while (poll(&pfd, 1, 50) > 0) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, size_t(n));
        }
        return out;
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void resize(int rows, int cols) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    bool modesrestored() const {
        termios now;
        tcgetattr(slave_, &now);
        return now.c_lflag == original_.c_lflag && now.c_iflag == original_.c_iflag &&
               now.c_oflag == original_.c_oflag;
    }

  private:
    int master_ = -1, slave_ = -1;
    termios original_{};
    std::thread reader_;
    std::atomic<bool> running_{false};
    std::mutex mu_;
    std::string out_;
};

TEST(TerminalConsole, RefusesWhatIsNotATerminal) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(TerminalConsole::open(fds[0], fds[1]), nullptr);
    Pty pty;
    EXPECT_EQ(TerminalConsole::open(fds[0], pty.slave()), nullptr);
    EXPECT_EQ(TerminalConsole::open(pty.slave(), fds[1]), nullptr);
    close(fds[0]);
    close(fds[1]);
    EXPECT_TRUE(pty.modesrestored());
}

TEST(TerminalConsole, TakesTheTerminalAndGivesItBack) {
    Pty pty;
    pty.startreading();
    VtScreen vt(25, 80);
    {
        auto con = TerminalConsole::open(pty.slave(), pty.slave());
        ASSERT_NE(con, nullptr);
        termios raw;
        tcgetattr(pty.slave(), &raw);
        EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON));
        EXPECT_TRUE(raw.c_lflag & ISIG); // Ctrl-C still raises SIGINT
        EXPECT_FALSE(raw.c_iflag & ICRNL);
        EXPECT_TRUE(con->colour());

        con->cells()[0] = 0x1E48; // 'H' yellow on blue
        con->cells()[1] = 0x1E01; // the smiling face
        con->setcursor(3, 7);
        con->setcursorshape(CursorShape::Block);
        con->flush();
        std::string out = pty.waitfor("\x1b[?25h");
        EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos); // alternate screen
        EXPECT_NE(out.find("\x1b[>4;2m"), std::string::npos);  // modifyOtherKeys
        EXPECT_NE(out.find("\x1b[>1u"), std::string::npos);    // kitty disambiguate
        EXPECT_NE(out.find("\x1b="), std::string::npos);       // application keypad
        vt.write(out);
        EXPECT_TRUE(vt.altscreen());
        EXPECT_EQ(vt.text(0).substr(0, 6), "H☺  ");
        EXPECT_EQ(vt.cell(0, 0).fg, 11);
        EXPECT_EQ(vt.cell(0, 0).bg, 4);
        int row, col;
        vt.cursor(&row, &col);
        EXPECT_EQ(row, 3);
        EXPECT_EQ(col, 7);

        con->enablemouse(true);
        vt.write(pty.waitfor("\x1b[?1006h"));
    }
    std::string out = pty.waitfor("\x1b[?1049l");
    for (const char* off : {"\x1b[?1003l", "\x1b[?1006l", "\x1b[<u", "\x1b[>4m", "\x1b>"})
        EXPECT_NE(out.find(off), std::string::npos) << testing::PrintToString(off);
    vt.write(out);
    EXPECT_FALSE(vt.altscreen());
    EXPECT_TRUE(vt.cursorvisible());
    EXPECT_TRUE(pty.modesrestored());
}

TEST(TerminalConsole, DecodesTypedKeysAndTellsALoneEsc) {
    Pty pty;
    pty.startreading();
    auto con = TerminalConsole::open(pty.slave(), pty.slave());
    ASSERT_NE(con, nullptr);
    EXPECT_EQ(con->readkey(0), 0); // nothing typed, no wait
    EXPECT_FALSE(con->keywaiting());

    pty.type("\x1b[1;5Dq\x1bx\n\x1b[57413u\xc3\xb6\xe2\x82\xac");
    // ö is its code page byte; the euro sign, which the code page lacks, has a code of its own.
    const int want[] = {0x7300, 0x1071, 0x2D00, 0x1C0A, 0x4E2B, 0x94, platform::keyForeignChar};
    for (int key : want)
        EXPECT_EQ(con->readkey(2000), key);

    pty.type("\x1b");
    EXPECT_EQ(con->readkey(2000), 0x011B); // settled by the escape timeout

    pty.type("\r");
    EXPECT_TRUE(con->keywaiting());
    EXPECT_EQ(con->readkey(-1), 0x1C0D);
}

TEST(TerminalConsole, MouseReportsUpdateTheMouseState) {
    Pty pty;
    pty.startreading();
    auto con = TerminalConsole::open(pty.slave(), pty.slave());
    ASSERT_NE(con, nullptr);
    ASSERT_TRUE(con->mouse().present);
    con->enablemouse(true);

    pty.type("\x1b[<0;11;6M");
    EXPECT_EQ(con->readkey(2000), 0);
    EXPECT_EQ(con->mouse().buttons, 1);
    EXPECT_EQ(con->mouse().presses[0], 1);
    EXPECT_EQ(con->mouse().row, 5);
    EXPECT_EQ(con->mouse().col, 10);

    pty.type("\x1b[<0;13;7m\x1b[<2;1;1M\x1b[<2;200;90m");
    EXPECT_EQ(con->readkey(2000), 0); // one return for the whole burst
    EXPECT_EQ(con->mouse().buttons, 0);
    EXPECT_EQ(con->mouse().releases[0], 1);
    EXPECT_EQ(con->mouse().releaseRow[0], 6);
    EXPECT_EQ(con->mouse().releaseCol[0], 12);
    EXPECT_EQ(con->mouse().releases[1], 1);
    EXPECT_EQ(con->mouse().releaseRow[1], 24); // clamped to the grid
    EXPECT_EQ(con->mouse().releaseCol[1], 79);

    pty.type("\x1b[M\x22\x21\x21"); // old encoding: right press, then a release
    EXPECT_EQ(con->readkey(2000), 0);
    EXPECT_EQ(con->mouse().buttons, 2);
    pty.type("\x1b[M\x23\x22\x21");
    EXPECT_EQ(con->readkey(2000), 0);
    EXPECT_EQ(con->mouse().buttons, 0);
    EXPECT_EQ(con->mouse().releases[1], 2);
    EXPECT_EQ(con->mouse().releaseCol[1], 1);
    EXPECT_EQ(con->mouse().releases[0], 1); // the left button was not held

    pty.type("\x1b[<65;1;1M"); // the wheel scrolls like the cursor keys
    EXPECT_EQ(con->readkey(2000), 0x5000);
}

std::atomic<int> breaks{0};
void countbreak() {
    ++breaks;
}

TEST(TerminalConsole, CtrlCSetsTheBreakAndDoesNotKill) {
    Pty pty;
    pty.startreading();
    auto con = TerminalConsole::open(pty.slave(), pty.slave());
    ASSERT_NE(con, nullptr);
    TerminalConsole::setbreakhandler(countbreak);
    breaks = 0;
    raise(SIGINT);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(con->readkey(-1), 0); // the wait ends so that the flag can be seen
    // A terminal in modifyOtherKeys or kitty mode sends Ctrl-C as a key instead.
    pty.type("\x1b[99;5u\x1b[27;5;99~a");
    EXPECT_EQ(con->readkey(2000), 0x1E61);
    EXPECT_EQ(breaks, 3);
    // While the OS shell has the terminal, Ctrl-C is meant for the commands run there.
    con->suspend();
    raise(SIGINT);
    EXPECT_EQ(breaks, 3);
    con->resume();
    raise(SIGINT);
    EXPECT_EQ(breaks, 4);
    TerminalConsole::setbreakhandler(nullptr);
}

TEST(TerminalConsole, ResizeRedrawsAndTooSmallShowsAMessage) {
    Pty pty;
    pty.startreading();
    auto con = TerminalConsole::open(pty.slave(), pty.slave());
    ASSERT_NE(con, nullptr);
    for (int c = 0; c < consoleCols; ++c)
        con->cells()[24 * consoleCols + c] = 0x7053; // 'S'
    con->flush();
    pty.waitfor("SSSS");

    pty.resize(20, 70);
    raise(SIGWINCH);
    EXPECT_EQ(con->readkey(0), 0);
    VtScreen small(20, 70);
    small.write(pty.waitfor("this one is 70x20."));
    EXPECT_EQ(small.text(0).substr(0, 40), "Opaltune needs a terminal of at least 80");

    pty.resize(25, 80);
    raise(SIGWINCH);
    EXPECT_EQ(con->readkey(0), 0);
    VtScreen vt(25, 80);
    vt.write(pty.waitfor(std::string(consoleCols, 'S')));
    EXPECT_EQ(vt.text(24), std::string(consoleCols, 'S'));
}

TEST(TerminalConsole, SuspendHandsBackTheScreenAndResumeRedraws) {
    Pty pty;
    pty.startreading();
    auto con = TerminalConsole::open(pty.slave(), pty.slave());
    ASSERT_NE(con, nullptr);
    con->cells()[0] = 0x0741;
    con->flush();
    pty.waitfor("A");
    con->suspend();
    pty.waitfor("\x1b[?1049l");
    EXPECT_TRUE(pty.modesrestored());
    con->resume();
    std::string out = pty.waitfor("\x1b[?25h");
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(out.find("A"), std::string::npos); // the grid drawn again
}

TEST(TerminalConsole, ColoursFromTheTerminalDescription) {
    const struct {
        const char* term;
        bool colour;
    } cases[] = {{"xterm-256color", true},  {"xterm", true}, {"linux", true},
                 {"vt100", false},          {"dumb", false}, {"", false},
                 {"no-such-terminal", true}};
    for (const auto& c : cases) {
        Pty pty;
        setenv("TERM", c.term, 1);
        pty.startreading();
        auto con = TerminalConsole::open(pty.slave(), pty.slave());
        ASSERT_NE(con, nullptr);
        EXPECT_EQ(con->colour(), c.colour) << c.term;
    }
}

TEST(TerminalConsole, ThrottledFlushShowsTheFirstChangeAtOnce) {
    Pty pty;
    pty.startreading();
    auto con = TerminalConsole::open(pty.slave(), pty.slave());
    ASSERT_NE(con, nullptr);
    con->flush();
    pty.waitfor("\x1b[?25h");
    std::this_thread::sleep_for(std::chrono::milliseconds(60)); // a quiet spell
    con->cells()[0] = 0x0751;
    con->flushthrottled();
    pty.waitfor("Q");
}

// Long work draws without waiting for keys: the first change after a quiet spell shows at
// once, a change right after it waits, and the next file transfer (a pulse) shows it.
TEST(TerminalConsole, DrawingDuringLongWorkReachesTheScreen) {
    static int64_t now = 1'000'000;
    platform::ClockHooks hooks;
    hooks.monotonicus = [] { return now; };
    platform::setclockhooks(&hooks);
    Pty pty;
    pty.startreading();
    auto con = TerminalConsole::open(pty.slave(), pty.slave());
    ASSERT_NE(con, nullptr);
    con->flush();
    pty.waitfor("\x1b[?25h");
    now += 60'000;            // a quiet spell
    con->cells()[0] = 0x0751; // Q
    con->drawn();
    pty.waitfor("Q");
    now += 10'000;
    con->cells()[1] = 0x0752; // R, too soon after the last flush
    con->drawn();
    con->pulse();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(pty.taken().find('R'), std::string::npos);
    now += 30'000;
    con->pulse(); // the next file transfer after the spacing shows it
    pty.waitfor("R");
    now += 60'000;
    con->pulse(); // nothing new: nothing written
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(pty.taken(), "");
    platform::setclockhooks(nullptr);
}

// How a child that took the terminal ended, and whether the terminal came back.
struct Ending {
    int status = 0;
    std::string output;
};

template <typename F> Ending runchild(Pty& pty, F body) {
    std::fflush(stdout); // the child must not print the parent's buffered output again
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_WRONLY); // keep crash reports out of the test log
        if (devnull >= 0) dup2(devnull, 2);
        auto con = TerminalConsole::open(pty.slave(), pty.slave());
        if (!con) _exit(99);
        con->flush();
        body(*con);
        _exit(98);
    }
    Ending e;
    waitpid(pid, &e.status, 0);
    e.output = pty.readnow();
    return e;
}

void exitseven() {
    std::exit(7);
}

// A mapped file of two pages whose second page can be cut away behind the mapping's back.
class MappedFile {
  public:
    MappedFile() {
        char tmpl[] = "/tmp/opal-bus-XXXXXX";
        fd_ = mkstemp(tmpl);
        if (fd_ < 0) std::abort();
        ::unlink(tmpl); // the open file lives on until the process ends
        const std::string bytes(8192, 'x');
        if (::write(fd_, bytes.data(), bytes.size()) != 8192) std::abort();
    }
    void map() { map_ = platform::filemapopen(fd_); }
    // Reads the second page after cutting it away: true when the fault was caught.
    bool lostpagecaught() {
        const uint8_t* view = platform::filemapview(map_, 4096, 8);
        if (!view || ::ftruncate(fd_, 4096) != 0) std::abort();
        struct Work {
            const uint8_t* from;
            char got[8];
        } work{view, {}};
        return !platform::filemapguard(
            [](void* w) {
                auto* k = static_cast<Work*>(w);
                std::memcpy(k->got, k->from, sizeof k->got);
            },
            &work);
    }

  private:
    int fd_ = -1;
    platform::FileMap* map_ = nullptr;
};

TEST(TerminalConsole, EveryWayOutRestoresTheTerminal) {
    const struct {
        const char* name;
        void (*body)(TerminalConsole&);
        bool signalled;
        int code;
    } ways[] = {
        {"exit", [](TerminalConsole&) { std::exit(3); }, false, 3},
        {"abort", [](TerminalConsole&) { std::abort(); }, true, SIGABRT},
        {"segv", [](TerminalConsole&) { raise(SIGSEGV); }, true, SIGSEGV},
        {"sigterm, no hook",
         [](TerminalConsole& c) {
             raise(SIGTERM);
             c.readkey(0);
         },
         true, SIGTERM},
        {"bus error outside a mapped copy",
         [](TerminalConsole&) {
             MappedFile file;
             file.map();
             raise(SIGBUS);
         },
         true, SIGBUS},
        {"sighup, hook exits",
         [](TerminalConsole& c) {
             TerminalConsole::setterminatehook(exitseven);
             raise(SIGHUP);
             c.readkey(-1); // the hook runs here, in the program's own flow
         },
         false, 7},
    };
    for (const auto& way : ways) {
        Pty pty;
        Ending e = runchild(pty, way.body);
        if (way.code == SIGSEGV || way.code == SIGBUS) {
            // The crash goes on to whoever handled it before: the default action, or a
            // sanitizer that reports it and then aborts or exits non-zero.
            EXPECT_TRUE(
                WIFSIGNALED(e.status) ||
                (WIFEXITED(e.status) && WEXITSTATUS(e.status) != 0 && WEXITSTATUS(e.status) != 98))
                << way.name << " status " << e.status;
        } else if (way.signalled) {
            ASSERT_TRUE(WIFSIGNALED(e.status)) << way.name << " status " << e.status;
            EXPECT_EQ(WTERMSIG(e.status), way.code) << way.name;
        } else {
            ASSERT_TRUE(WIFEXITED(e.status)) << way.name << " status " << e.status;
            EXPECT_EQ(WEXITSTATUS(e.status), way.code) << way.name;
        }
        EXPECT_NE(e.output.find("\x1b[?1049l"), std::string::npos) << way.name;
        EXPECT_NE(e.output.find("\x1b[>4m"), std::string::npos) << way.name;
        EXPECT_TRUE(pty.modesrestored()) << way.name;
    }
}

// The console and the file mappings share the bus-error signal: whenever the terminal is
// restored, a fault in a mapped copy is still caught, and such a fault never restores the
// terminal.
TEST(TerminalConsole, MappedFilesKeepTheirFaultRecoveryWhateverTheConsoleDoes) {
    const struct {
        const char* name;
        bool mapFirst;
        bool restore; // the console is closed before the fault
    } orders[] = {
        {"mapped under the open console, then restored", false, true},
        {"mapped before the console opens, then restored", true, true},
        {"mapped before the console opens, which stays", true, false},
        {"mapped under the open console, which stays", false, false},
    };
    for (const auto& o : orders) {
        Pty pty;
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            MappedFile file;
            if (o.mapFirst) file.map();
            auto con = TerminalConsole::open(pty.slave(), pty.slave());
            if (!con) _exit(99);
            if (!o.mapFirst) file.map();
            if (o.restore) con.reset();
            if (!file.lostpagecaught()) _exit(1);
            termios modes;
            tcgetattr(pty.slave(), &modes);
            const bool consolemodes = !(modes.c_lflag & ICANON);
            _exit(consolemodes == !o.restore ? 0 : 2);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // 1: the fault was not caught; 2: the terminal was restored, or not, wrongly.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << o.name << " status " << status;
    }
}

} // namespace
