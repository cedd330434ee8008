/*
 * Turns a help file, reached only through the caller's read function, into index lookups, pages
 * and line segments. Both lookups share one index scan. readpage then cuts the pieces of lines
 * that readline gives from a found offset into pages, and helpsplitline splits each piece into
 * text and references. No state survives between calls except the read function.
 */
#include "toolkit/helpfile.h"

namespace {

bool startswith(const std::string& s, const char* marker) {
    return s.size() >= 2 && s[0] == marker[0] && s[1] == marker[1];
}

} // namespace

bool HelpReader::readline(int64_t* pos, HelpTextLine& line) {
    line.text.clear();
    line.ended = false;
    // Reads up to 81 bytes, enough for a piece of at most 79 characters plus its line end. A line
    // of exactly 79 characters comes back as a full unended piece, then an empty ended one.
    char buf[helpLineMax + 2];
    long n = read_(*pos, buf, sizeof buf);
    if (n <= 0) return false;
    size_t i = 0;
    for (; i < static_cast<size_t>(n) && line.text.size() < helpLineMax; ++i) {
        if (buf[i] == '\n') {
            line.ended = true;
            ++i;
            break;
        }
        // CR LF ends a line as LF does; a CR elsewhere is text.
        if (buf[i] == '\r' && i + 1 < static_cast<size_t>(n) && buf[i + 1] == '\n') {
            line.ended = true;
            i += 2;
            break;
        }
        line.text += buf[i];
    }
    // A read shorter than the buffer means the file ended here: a last line "abc" gives n 3 and i
    // 3, so it counts as ended.
    if (!line.ended && i == static_cast<size_t>(n) && n < static_cast<long>(sizeof buf))
        line.ended = true; // the file's last line needs no line end
    *pos += static_cast<int64_t>(i);
    return true;
}

bool HelpReader::indexstart(int64_t* pos) {
    char mark[2];
    if (read_(0, mark, 2) != 2 || mark[0] != '*' || mark[1] != 'I') return false;
    // The rest of the first line is ignored however long it is.
    int64_t at = 0;
    char buf[256];
    for (;;) {
        // With no line end at all, the index starts at the end of the file, so the first record
        // read fails and no entry is found.
        long n = read_(at, buf, sizeof buf);
        if (n <= 0) {
            *pos = at;
            return true;
        }
        for (long i = 0; i < n; ++i)
            if (buf[i] == '\n') {
                *pos = at + i + 1;
                return true;
            }
        at += n;
    }
}

template <class Match> bool HelpReader::findentry(Match match, uint32_t* offset) {
    int64_t pos = 0;
    if (!indexstart(&pos)) return false;
    unsigned char rec[helpRecordSize];
    for (;; pos += helpRecordSize) {
        if (read_(pos, rec, helpRecordSize) != static_cast<long>(helpRecordSize)) return false;
        uint32_t off =
            rec[32] | rec[33] << 8 | rec[34] << 16 | static_cast<uint32_t>(rec[35]) << 24;
        if (off == helpIndexEnd) return false;
        int number = rec[0] | rec[1] << 8;
        const char* name = reinterpret_cast<const char*>(rec + 2);
        size_t len = 0;
        while (len < helpNameSize && name[len])
            ++len;
        if (match(number, std::string_view(name, len))) {
            *offset = off;
            return true;
        }
    }
}

bool HelpReader::findcategory(int category, uint32_t* offset) {
    // Records hold 16 bits, so only the low 16 bits of category are compared: 0x10005 finds entry
    // 5.
    int want = category & 0xFFFF;
    return findentry([want](int number, std::string_view) { return number == want; }, offset);
}

bool HelpReader::findname(std::string_view name, uint32_t* offset) {
    return findentry([name](int, std::string_view n) { return n == name; }, offset);
}

HelpPage HelpReader::readpage(int64_t catstart, int page, int* shown) {
    HelpPage cur;
    int64_t pos = catstart;
    int at = 0;
    bool linestart = true; // markers count only at the start of a line
    for (;;) {
        HelpTextLine line;
        if (!readline(&pos, line)) break; // the end of the file ends the category
        if (!linestart || (!startswith(line.text, "*P") && !startswith(line.text, "*E"))) {
            cur.lines.push_back(line);
            linestart = line.ended;
            continue;
        }
        HelpTextLine rest = line; // the tail of a long marker line belongs to it
        while (!rest.ended && readline(&pos, rest)) {
        }
        // Past the last page the count stops. With one "*P" then "*E", asking for page 5 clears
        // page 0 at the "*P", stops at "*E" and returns page 1 with *shown 1.
        if (line.text[1] == 'E') break;
        if (at == page) {
            cur.more = true;
            break;
        }
        ++at;
        cur.lines.clear();
    }
    if (shown) *shown = at;
    return cur;
}

std::vector<HelpSegment> helpsplitline(std::string_view line) {
    std::vector<HelpSegment> out;
    HelpSegment cur;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '^') {
            cur.text += line[i];
            continue;
        }
        // Inside a reference "^^" is no escape: it closes one reference and opens the next. "see
        // ^Keys^ now" gives "see ", reference "Keys", " now".
        if (!cur.reference && i + 1 < line.size() && line[i + 1] == '^') {
            cur.text += '^';
            ++i;
            continue;
        }
        if (!cur.text.empty()) out.push_back(cur);
        cur.text.clear();
        cur.reference = !cur.reference;
    }
    // An unclosed reference at the end is still returned as a reference, and empty segments never
    // are.
    if (!cur.text.empty()) out.push_back(cur);
    return out;
}
