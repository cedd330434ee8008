// Comparing a block of screen rows at once: row top + i from column col against want[i],
// over as many cells as want[i] covers. The failure lists every row that differs with what
// the screen shows there, so one look tells what moved.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace support {

// How the texts count their cells: one byte a cell (code page 437, as the console holds
// them) or one character a cell (UTF-8, as a terminal emulator gives them back).
enum class CellText { Cp437, Utf8 };

// n cells of a row from col, in the screen's own text.
using RowReader = std::function<std::string(int row, int col, int n)>;

::testing::AssertionResult rowsare(const RowReader& read, CellText kind, int top, int col,
                                   const std::vector<std::string>& want);

// A screen taken as its rows of code page 437 text (HeadlessConsole::rows()).
::testing::AssertionResult rowsare(const std::vector<std::string>& screen, int top, int col,
                                   const std::vector<std::string>& want);

// A live screen: one whose cells(row, col, n) gives UTF-8 (the end-to-end session), or whose
// text(row, col, n) gives code page 437 (the headless console).
template <class Screen>
::testing::AssertionResult rowsare(const Screen& screen, int top, int col,
                                   const std::vector<std::string>& want) {
    if constexpr (requires { screen.cells(top, col, 1); })
        return rowsare([&](int r, int c, int n) { return screen.cells(r, c, n); }, CellText::Utf8,
                       top, col, want);
    else
        return rowsare([&](int r, int c, int n) { return screen.text(r, c, n); }, CellText::Cp437,
                       top, col, want);
}

} // namespace support
