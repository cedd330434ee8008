/*
 * Writes single CSV fields and reads CSV records, either from a file through a one-megabyte buffer
 * or from a text already in memory. get and peek read through at_ and end_ and refill only from a
 * file. next builds one record at a time into the caller's vector, reusing its strings, and notes
 * an unclosed quote and read errors as it goes.
 */
#include "spintool/csv.h"

#include <cstring>

void toolcsvfield(std::string& out, std::string_view text, bool first) {
    if (!first) out += ',';
    // A field is quoted only if it holds a comma, quote, CR or LF, with its quotes doubled: a"b is
    // written as "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

CsvReader::CsvReader(std::FILE* file) : file_(file), buffer_(size_t(1) << 20) {
    // Starting with at_ equal to end_ makes the first get or peek fill the buffer.
    at_ = end_ = buffer_.data();
}

CsvReader::CsvReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

bool CsvReader::refill() {
    if (!file_) return false;
    const size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (n == 0) {
        // Sets failed_ only on a read error; a plain end of file returns false without it.
        if (std::ferror(file_)) failed_ = true;
        return false;
    }
    at_ = buffer_.data();
    end_ = at_ + n;
    return true;
}

int CsvReader::get() {
    if (at_ == end_ && !refill()) return EOF;
    return static_cast<unsigned char>(*at_++);
}

int CsvReader::peek() {
    if (at_ == end_ && !refill()) return EOF;
    return static_cast<unsigned char>(*at_);
}

bool CsvReader::next(std::vector<std::string>& fields) {
    if (record_ == 0) {
        // A byte order mark is no part of the first field.
        static constexpr unsigned char bom[] = {0xEF, 0xBB, 0xBF};
        // The mark is looked for only before the first record. A partial mark's matching bytes are
        // consumed and dropped.
        if (peek() == bom[0]) {
            get();
            if (peek() == bom[1]) {
                get();
                if (peek() == bom[2]) get();
            }
        }
    }
    int c = peek();
    // At the end of input the fields are cleared and next returns false; an empty line instead
    // gives one empty field.
    if (c == EOF) {
        fields.clear();
        return false;
    }
    ++record_;
    // The strings of the last record are filled again, keeping their memory.
    size_t count = 0;
    auto field = [&]() -> std::string& {
        if (count == fields.size()) fields.emplace_back();
        std::string& f = fields[count];
        f.clear();
        return f;
    };
    std::string* f = &field();
    for (;;) {
        c = get();
        // A quote opens a quoted field only at the start of a field. Later in the field it is kept
        // as data, and any text after a closing quote is joined to the same field.
        if (c == '"' && f->empty()) {
            // A quoted field: everything up to the lone closing quote.
            for (;;) {
                c = get();
                if (c == EOF) {
                    unterminated_ = true;
                    break;
                }
                if (c == '"') {
                    if (peek() != '"') break;
                    get();
                }
                *f += static_cast<char>(c);
                // The rest of the buffer up to the next quote in one piece.
                const void* quote = std::memchr(at_, '"', size_t(end_ - at_));
                const char* stop = quote ? static_cast<const char*>(quote) : end_;
                f->append(at_, stop);
                at_ = stop;
            }
            if (c == EOF) break;
            continue;
        }
        if (c == ',') {
            ++count;
            f = &field();
            continue;
        }
        // A CR not followed by LF is kept as data in the field.
        if (c == '\r' && peek() == '\n') c = get();
        if (c == '\n' || c == EOF) break;
        *f += static_cast<char>(c);
        // The plain bytes that follow in one piece.
        const char* stop = at_;
        while (stop != end_ && *stop != ',' && *stop != '\n' && *stop != '\r' && *stop != '"')
            ++stop;
        f->append(at_, stop);
        at_ = stop;
    }
    // Drops the strings left over from a longer earlier record.
    fields.resize(count + 1);
    return true;
}
