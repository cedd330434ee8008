#include "spintool/csv.h"

#include <cstring>

void toolcsvfield(std::string& out, std::string_view text, bool first) {
    if (!first) out += ',';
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
    at_ = end_ = buffer_.data();
}

CsvReader::CsvReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

bool CsvReader::refill() {
    if (!file_) return false;
    const size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (n == 0) {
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
    fields.clear();
    if (record_ == 0) {
        // A byte order mark is no part of the first field.
        static constexpr unsigned char bom[] = {0xEF, 0xBB, 0xBF};
        if (peek() == bom[0]) {
            get();
            if (peek() == bom[1]) {
                get();
                if (peek() == bom[2]) get();
            }
        }
    }
    int c = peek();
    if (c == EOF) return false;
    ++record_;
    std::string field;
    for (;;) {
        c = get();
        if (c == '"' && field.empty()) {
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
                // Plain bytes in a run, the common case.
                field += static_cast<char>(c);
            }
            if (c == EOF) {
                fields.push_back(std::move(field));
                return true;
            }
            continue;
        }
        if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
            continue;
        }
        if (c == '\r' && peek() == '\n') c = get();
        if (c == '\n' || c == EOF) {
            fields.push_back(std::move(field));
            return true;
        }
        field += static_cast<char>(c);
    }
}
