// The headless console: the same 80x25 grid as the terminal, with no terminal behind it.
// Tests drive it: keys come from a script (a queue of PC key codes), the mouse state is
// set directly, and the screen, cursor, bell and flushes are read back.
#pragma once

#include "platform/console.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

class HeadlessConsole : public Console {
  public:
    // A blank screen (spaces in light grey on black), cursor at 0,0 as an underline.
    explicit HeadlessConsole(bool colour = true);

    Cell* cells() override { return grid_.data(); }
    void flush() override { ++flushes_; }
    void invalidate() override { ++invalidates_; }

    void setcursor(int row, int col) override;
    void getcursor(int* row, int* col) const override;
    void setcursorshape(CursorShape shape) override { shape_ = shape; }
    CursorShape cursorshape() const override { return shape_; }

    // Takes the next entry of the script. A key entry returns its code; an action entry
    // runs (it may change the mouse, push keys...) and returns 0, as mouse input does.
    // An empty script calls the dry handler when one is set (it may push more keys, which
    // are then read, or fail the test) and otherwise returns 0.
    int readkey(int timeoutMs) override;
    bool keywaiting() override;

    MouseState& mouse() override { return mouse_; }
    void enablemouse(bool on) override { mouseEnabled_ = on; }

    bool colour() const override { return colour_; }
    void bell() override { ++bells_; }

    void suspend() override { ++suspends_; }
    void resume() override { ++resumes_; }

    // --- the script ---
    void pushkey(int key);
    void pushkeys(std::initializer_list<int> keys);
    // An entry that runs when readkey reaches it, e.g. to move or click the mouse.
    void pushaction(std::function<void(HeadlessConsole&)> action);
    void clearscript() { script_.clear(); }
    size_t scriptleft() const { return script_.size(); }
    // Called by readkey when the script is empty, so blocking code under test can be
    // stopped (push an Esc, throw, or record a failure) instead of spinning for ever.
    void setdryhandler(std::function<void(HeadlessConsole&)> handler) { dry_ = std::move(handler); }
    // How many times readkey found the script empty.
    int dryreads() const { return dryReads_; }

    // --- reading the screen back ---
    Cell cell(int row, int col) const;
    unsigned char ch(int row, int col) const { return cell(row, col) & 0xFF; }
    unsigned char attr(int row, int col) const { return cell(row, col) >> 8; }
    // A row as its 80 CP437 bytes.
    std::string row(int r) const;
    // len characters of a row from col (clipped at the right edge).
    std::string text(int row, int col, int len) const;
    // The attributes of a row as bytes, one per cell.
    std::string attrs(int r) const;
    std::vector<std::string> rows() const;
    // Where text first appears on one row (reading order); false when it is nowhere.
    bool find(const std::string& text, int* row = nullptr, int* col = nullptr) const;
    // Fills every cell with one value.
    void fill(Cell value);

    // --- other state the tests look at ---
    void setcolour(bool on) { colour_ = on; }
    bool mouseenabled() const { return mouseEnabled_; }
    int bells() const { return bells_; }
    int flushes() const { return flushes_; }
    int invalidates() const { return invalidates_; }
    int suspends() const { return suspends_; }
    int resumes() const { return resumes_; }

  private:
    struct Entry {
        int key = 0;
        std::function<void(HeadlessConsole&)> action;
    };

    std::vector<Cell> grid_;
    int curRow_ = 0, curCol_ = 0;
    CursorShape shape_ = CursorShape::Underline;
    std::deque<Entry> script_;
    std::function<void(HeadlessConsole&)> dry_;
    MouseState mouse_;
    bool colour_;
    bool mouseEnabled_ = false;
    int dryReads_ = 0;
    int bells_ = 0, flushes_ = 0, invalidates_ = 0, suspends_ = 0, resumes_ = 0;
};

// Installs a headless console as console() for the life of the object and puts back
// the one that was there before.
class HeadlessScope {
  public:
    explicit HeadlessScope(bool colour = true);
    ~HeadlessScope();
    HeadlessScope(const HeadlessScope&) = delete;
    HeadlessScope& operator=(const HeadlessScope&) = delete;
    HeadlessConsole& operator*() { return con_; }
    HeadlessConsole* operator->() { return &con_; }

  private:
    HeadlessConsole con_;
    Console* previous_;
};

} // namespace platform
