/*
 * rowsare compares each wanted text with what a reader gives for its row, starting at col and
 * covering as many cells as the text does, and collects every difference into one failure message.
 * The overload for a list of rows wraps those rows in such a reader, counting one byte a cell.
 */
#include "tests/support/screenrows.h"

namespace support {

namespace {

// Code page 437 counts one byte a cell. UTF-8 counts the bytes not of the form 10xxxxxx, so "é"
// (0xC3 0xA9) takes one cell.
int cellcount(const std::string& text, CellText kind) {
    if (kind == CellText::Cp437) return static_cast<int>(text.size());
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n; // continuation bytes share their character's cell
    return n;
}

} // namespace

::testing::AssertionResult rowsare(const RowReader& read, CellText kind, int top, int col,
                                   const std::vector<std::string>& want) {
    std::string differ;
    for (size_t i = 0; i < want.size(); ++i) {
        const int row = top + static_cast<int>(i);
        // Screen text past the wanted cells is not compared.
        const std::string shown = read(row, col, cellcount(want[i], kind));
        if (shown != want[i])
            differ += "\n  row " + std::to_string(row) + ": \"" + shown + "\"\n   want: \"" +
                      want[i] + "\"";
    }
    if (differ.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rows from " << top << ", column " << col << ":" << differ;
}

::testing::AssertionResult rowsare(const std::vector<std::string>& screen, int top, int col,
                                   const std::vector<std::string>& want) {
    auto read = [&](int r, int c, int n) -> std::string {
        // A row outside the screen reads as "", which differs from any non-empty want.
        if (r < 0 || static_cast<size_t>(r) >= screen.size()) return "";
        const std::string& row = screen[static_cast<size_t>(r)];
        // A column past the row's end gives "". substr stops at the row's end, so a short row
        // gives a shorter text.
        return static_cast<size_t>(c) < row.size()
                   ? row.substr(static_cast<size_t>(c), static_cast<size_t>(n))
                   : "";
    };
    return rowsare(read, CellText::Cp437, top, col, want);
}

} // namespace support
