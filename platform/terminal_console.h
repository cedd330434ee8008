// The console on a real terminal: raw mode, the alternate screen, the grid flushed as a
// diff, keys decoded from the xterm family, xterm mouse reporting. Every mode it asks
// the terminal for is switched off again on every way out: normal exit, exit(), SIGTERM,
// SIGHUP and crash signals.
#pragma once

#include "platform/console.h"
#include "platform/keydecoder.h"
#include "platform/screenrenderer.h"

#include <array>
#include <chrono>
#include <deque>
#include <memory>

namespace platform {

class TerminalConsole : public Console {
  public:
    // Takes over the terminal on inFd/outFd (standard input and output by default).
    // Returns null, changing nothing, when either is not a terminal or the terminal's
    // modes cannot be read or set.
    static std::unique_ptr<TerminalConsole> open(int inFd = 0, int outFd = 1);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    Cell* cells() override { return grid_.data(); }
    void flush() override;
    void flushthrottled() override;
    void drawn() override;
    void pulse() override;
    void invalidate() override { renderer_.invalidate(); }

    void setcursor(int row, int col) override;
    void getcursor(int* row, int* col) const override;
    void setcursorshape(CursorShape shape) override { shape_ = shape; }
    CursorShape cursorshape() const override { return shape_; }

    int readkey(int timeoutMs) override;
    bool keywaiting() override;

    MouseState& mouse() override { return mouse_; }
    void enablemouse(bool on) override;

    bool colour() const override { return renderer_.colourmode() != ColourMode::Mono; }
    void bell() override;

    void suspend() override;
    void resume() override;

    // Ctrl-C (SIGINT, or the key itself where the terminal reports it as a key) calls
    // handler. It may run inside a signal handler: it must only set a flag. While the
    // terminal is suspended for the OS shell, Ctrl-C is the shell's own. Without a
    // handler Ctrl-C does nothing; it never ends the program. A key wait that Ctrl-C
    // interrupts returns 0, so that the caller can look at its flag.
    static void setbreakhandler(void (*handler)());
    // SIGTERM and SIGHUP (and the terminal going away) call hook from the program's own
    // flow, at its next key wait, so that it can take its normal exit. Without a hook, or
    // when the hook returns, the terminal is restored and the signal's default action ends
    // the program.
    static void setterminatehook(void (*hook)());

  private:
    TerminalConsole(int inFd, int outFd);
    bool enter();
    void leave();
    void writeout(const std::string& bytes);
    void checksize();
    void checksignals();
    bool fill(int waitMs);
    void drain(int timeoutMs);
    void handle(const InputEvent& ev);

    int in_, out_;
    std::array<Cell, consoleRows * consoleCols> grid_;
    int row_ = 0, col_ = 0;
    CursorShape shape_ = CursorShape::Underline;
    ScreenRenderer renderer_;
    KeyDecoder decoder_;
    std::deque<int> keys_;
    MouseState mouse_;
    bool mouseOn_ = false;
    bool mouseEvent_ = false; // mouse input came since readkey last returned
    bool linuxConsole_ = false;
    bool suspended_ = false;
    int64_t lastFlushUs_ = 0;      // platform::monotonicus() of the last flush
    bool drawnSinceFlush_ = false; // the grid changed after the last flush
    std::chrono::steady_clock::time_point lastInput_{};
    std::string out_buf_;
};

// Puts the terminal back as it was before the console took it: modes off, the user's own
// screen, the saved termios. Safe to call more than once and from a signal handler. A
// fatal exit calls it before it writes its message, so the message stays on the user's
// screen.
void terminalrestore();

} // namespace platform
