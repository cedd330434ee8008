// Comma-separated values as RFC 4180 writes them: fields quoted when they hold a comma, a
// quote or a line break, quotes inside doubled, records ended by CR LF. The reader takes LF
// alone as well, and a UTF-8 byte order mark before the first record.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Appends one field to a record being written; first says whether it opens the record.
void toolcsvfield(std::string& out, std::string_view text, bool first);
// Ends the record being written.
inline void toolcsvend(std::string& out) {
    out += "\r\n";
}

class CsvReader {
  public:
    // Reads from file, which stays the caller's.
    explicit CsvReader(std::FILE* file);
    // Reads from a text held in memory.
    explicit CsvReader(std::string_view text);

    // The next record's fields; false at the end of the input. A blank line is a record of
    // one empty field.
    bool next(std::vector<std::string>& fields);
    // Set when the input ended inside a quoted field (the last record holds what was read).
    bool unterminated() const { return unterminated_; }
    // Set when the file could not be read.
    bool failed() const { return failed_; }
    // The number of the record next returned last, the first being 1.
    long record() const { return record_; }

  private:
    int get();
    int peek();
    bool refill();

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    bool unterminated_ = false;
    bool failed_ = false;
    long record_ = 0;
};
