/*
 * Implements the headless console on a flat grid of cells stored row by row, plus a queue of
 * script entries that readkey consumes and counters that the overridden Console calls bump. The
 * read-back helpers all go through cell(), which bounds-checks. HeadlessScope installs the console
 * for its lifetime and restores whichever console was installed before.
 */
#include "platform/headless_console.h"

#include <algorithm>

namespace platform {

namespace {
// Low byte is the character and high byte the attribute, which is how ch() and attr() split a
// cell.
constexpr Cell blankCell = 0x0720;

bool inside(int row, int col) {
    return row >= 0 && row < consoleRows && col >= 0 && col < consoleCols;
}
} // namespace

HeadlessConsole::HeadlessConsole(bool colour)
    : grid_(consoleRows * consoleCols, blankCell), colour_(colour) {}

void HeadlessConsole::setcursor(int row, int col) {
    curRow_ = row;
    curCol_ = col;
}

void HeadlessConsole::getcursor(int* row, int* col) const {
    if (row) *row = curRow_;
    if (col) *col = curCol_;
}

int HeadlessConsole::readkey(int /*timeoutMs*/) {
    // Each read adds one to flushes() before the script is checked.
    flush();
    if (script_.empty()) {
        // Counted even when the dry handler then refills the script.
        ++dryReads_;
        if (!dry_) return 0;
        dry_(*this);
        if (script_.empty()) return 0;
    }
    Entry e = std::move(script_.front());
    // The entry is popped before its action runs, so an action can push new entries without
    // meeting itself again.
    script_.pop_front();
    if (e.action) {
        e.action(*this);
        return 0;
    }
    return e.key;
}

bool HeadlessConsole::keywaiting() {
    // False while an action is at the front, even if keys follow it.
    return !script_.empty() && !script_.front().action;
}

void HeadlessConsole::pushkey(int key) {
    // Only the low 16 bits are kept.
    script_.push_back(Entry{key & 0xFFFF, {}});
}

void HeadlessConsole::pushkeys(std::initializer_list<int> keys) {
    for (int k : keys)
        pushkey(k);
}

void HeadlessConsole::pushaction(std::function<void(HeadlessConsole&)> action) {
    script_.push_back(Entry{0, std::move(action)});
}

Cell HeadlessConsole::cell(int row, int col) const {
    // Out-of-grid positions read as 0, so ch() and attr() give 0 there too.
    return inside(row, col) ? grid_[row * consoleCols + col] : 0;
}

std::string HeadlessConsole::row(int r) const {
    return text(r, 0, consoleCols);
}

std::string HeadlessConsole::text(int row, int col, int len) const {
    std::string s;
    if (row < 0 || row >= consoleRows || col < 0 || col >= consoleCols || len <= 0) return s;
    // Clipped at the right edge: col 75 and len 10 give 5 characters.
    len = std::min(len, consoleCols - col);
    for (int i = 0; i < len; ++i)
        s.push_back(static_cast<char>(ch(row, col + i)));
    return s;
}

std::string HeadlessConsole::attrs(int r) const {
    std::string s;
    if (r < 0 || r >= consoleRows) return s;
    for (int c = 0; c < consoleCols; ++c)
        s.push_back(static_cast<char>(attr(r, c)));
    return s;
}

std::vector<std::string> HeadlessConsole::rows() const {
    std::vector<std::string> v;
    for (int r = 0; r < consoleRows; ++r)
        v.push_back(row(r));
    return v;
}

bool HeadlessConsole::find(const std::string& needle, int* row, int* col) const {
    for (int r = 0; r < consoleRows; ++r) {
        // Each row is searched on its own, so text wrapping across rows is never found.
        size_t at = this->row(r).find(needle);
        if (at == std::string::npos) continue;
        if (row) *row = r;
        if (col) *col = static_cast<int>(at);
        return true;
    }
    return false;
}

void HeadlessConsole::fill(Cell value) {
    std::fill(grid_.begin(), grid_.end(), value);
}

HeadlessScope::HeadlessScope(bool colour)
    : con_(colour), previous_(hasconsole() ? &console() : nullptr) {
    setconsole(&con_);
}

HeadlessScope::~HeadlessScope() {
    setconsole(previous_);
}

} // namespace platform
