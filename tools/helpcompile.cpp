/*
 * Parses the help source line by line into topics, each holding its number, its name, its pages of
 * text lines and its cross-references with their source lines, and stops at the first error with
 * that line's number. Once the whole source is read, it checks that every reference names an
 * existing topic and then serialises the result. The output is a header line, then a table of
 * 36-byte records (number, name, text offset) closed by an end record, then each topic's text with
 * "*P" between pages and "*E" at its end. All lines end in CRLF.
 */
#include "tools/helpcompile.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr size_t lineMax = 79;
constexpr size_t nameMax = 29; // 30 bytes with the NUL
constexpr size_t refsMax = 30;
constexpr int numberMax = 32767;
// 2-byte number + 30-byte NUL-padded name + 4-byte offset, as written by put16, name.resize(30)
// and put32.
constexpr size_t recordSize = 36;
constexpr const char* header = "*I Opaltune help file";
constexpr const char* eol = "\r\n";

struct Topic {
    int number = 0;
    std::string name;
    // Starts with one empty page, so text right after ".topic" has a page to go into.
    std::vector<std::vector<std::string>> pages{1};
    std::vector<std::pair<std::string, int>> refs; // name, source line
};

bool fail(std::string& error, int line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// The references of a text line; false when a '^' is left open.
bool references(const std::string& text, std::vector<std::string>& refs) {
    // cur gathers every byte, but it is cleared when a reference opens, so only the reference's
    // own text is pushed. For "see ^Adding albums^." the result is "Adding albums". Inside a
    // reference, the first '^' closes it.
    std::string cur;
    bool inref = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '^') {
            cur += text[i];
        } else if (!inref && i + 1 < text.size() && text[i + 1] == '^') {
            ++i;
        } else if (inref) {
            refs.push_back(cur);
            inref = false;
        } else {
            cur.clear();
            inref = true;
        }
    }
    return !inref;
}

void trimpage(std::vector<std::string>& page) {
    // A line of only spaces and tabs counts as blank.
    while (!page.empty() && page.back().find_first_not_of(" \t") == std::string::npos)
        page.pop_back();
}

// A topic ends: blank lines at the end of its last page go, and a page break right before
// its end would only make an empty page.
bool finishtopic(Topic& t, int lineno, std::string& error) {
    trimpage(t.pages.back());
    // For example, ".page" directly followed by the next ".topic" or by the end of the source.
    if (t.pages.size() > 1 && t.pages.back().empty())
        return fail(error, lineno,
                    "topic " + std::to_string(t.number) + " ends with an empty page");
    return true;
}

void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Little-endian: low 16 bits first.
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

bool helpcompile(std::string_view source, std::string& out, std::string& error) {
    std::vector<Topic> topics;
    std::set<int> numbers;
    std::set<std::string> names;
    size_t pagerefs = 0;
    int lineno = 0;
    while (!source.empty()) {
        ++lineno;
        // Without a '\n', end is npos: substr takes the rest and the whole view is consumed. A
        // final '\n' therefore adds no empty line.
        size_t end = source.find('\n');
        std::string line(source.substr(0, end));
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();

        // Only ".rem" alone or followed by a space; ".remark" falls through to the
        // unknown-directive error.
        if (line.rfind(".rem", 0) == 0 && (line.size() == 4 || line[4] == ' ')) continue;
        if (line.rfind(".topic ", 0) == 0) {
            // The previous topic is checked here, so its errors are reported at the new ".topic"
            // line.
            if (!topics.empty() && !finishtopic(topics.back(), lineno, error)) return false;
            std::string rest = line.substr(7);
            size_t digits = rest.find_first_not_of("0123456789");
            // npos means digits with nothing after them; a name must follow a space.
            if (digits == 0 || digits == std::string::npos || rest[digits] != ' ')
                return fail(error, lineno, "a topic needs a number and a name");
            // The length test comes first so stoi never sees more than five digits; "40000" passes
            // it and fails the range test.
            if (digits > 5 || std::stoi(rest.substr(0, digits)) < 1 ||
                std::stoi(rest.substr(0, digits)) > numberMax)
                return fail(error, lineno, "topic numbers run from 1 to 32767");
            Topic t;
            t.number = std::stoi(rest.substr(0, digits));
            t.name = rest.substr(rest.find_first_not_of(' ', digits));
            while (!t.name.empty() && t.name.back() == ' ')
                t.name.pop_back();
            if (t.name.size() > nameMax)
                return fail(error, lineno, "a topic name has at most 29 characters");
            // insert reports false for a number already taken.
            if (!numbers.insert(t.number).second)
                return fail(error, lineno,
                            "topic number " + std::to_string(t.number) + " is used twice");
            if (!names.insert(t.name).second)
                return fail(error, lineno, "topic name \"" + t.name + "\" is used twice");
            topics.push_back(std::move(t));
            pagerefs = 0;
            continue;
        }
        if (line == ".page") {
            if (topics.empty()) return fail(error, lineno, "a page break before the first topic");
            // Blank lines before the break are dropped from the page being left.
            trimpage(topics.back().pages.back());
            topics.back().pages.emplace_back();
            pagerefs = 0;
            continue;
        }
        // "..text" is stored as ".text".
        if (line.rfind("..", 0) == 0)
            line.erase(0, 1);
        else if (!line.empty() && line[0] == '.')
            return fail(error, lineno,
                        "unknown directive (write \"..\" for a text line starting with '.')");
        if (topics.empty()) {
            // Blank lines before the first topic are skipped.
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            return fail(error, lineno, "text before the first topic");
        }
        if (line.size() > lineMax)
            return fail(error, lineno, "a text line has at most 79 characters");
        // These prefixes mark page breaks, topic ends and the header in the output.
        if (line.size() >= 2 && line[0] == '*' &&
            (line[1] == 'P' || line[1] == 'E' || line[1] == 'I'))
            return fail(error, lineno, "a text line may not start with *P, *E or *I");
        std::vector<std::string> refs;
        if (!references(line, refs))
            return fail(error, lineno,
                        "a cross-reference is not closed with '^' (write \"^^\" for '^')");
        // The count runs across all lines of the current page and is reset at each topic and page.
        pagerefs += refs.size();
        if (pagerefs > refsMax)
            return fail(error, lineno, "a page holds at most 30 cross-references");
        // Checked only after the whole source, so a reference may name a later topic.
        for (const std::string& r : refs)
            topics.back().refs.emplace_back(r, lineno);
        topics.back().pages.back().push_back(line);
    }
    if (topics.empty()) return fail(error, lineno, "no topics");
    // The last topic has no following ".topic" to finish it.
    if (!finishtopic(topics.back(), lineno, error)) return false;
    for (const Topic& t : topics)
        for (const auto& [name, at] : t.refs)
            if (!names.count(name)) return fail(error, at, "no topic is named \"" + name + "\"");

    // Texts first, to know where each starts.
    std::vector<std::string> texts;
    for (const Topic& t : topics) {
        std::string text;
        for (size_t p = 0; p < t.pages.size(); ++p) {
            if (p) text += std::string("*P") + eol;
            for (const std::string& l : t.pages[p])
                text += l + eol;
        }
        text += std::string("*E") + eol;
        texts.push_back(text);
    }
    std::string result = std::string(header) + eol;
    // The first text follows the header line and the table including its end record. With two
    // topics: 21+2 + 36×3 = 131.
    uint32_t offset = static_cast<uint32_t>(result.size() + recordSize * (topics.size() + 1));
    for (size_t i = 0; i < topics.size(); ++i) {
        put16(result, static_cast<unsigned>(topics[i].number));
        std::string name = topics[i].name;
        name.resize(30, '\0');
        result += name;
        put32(result, offset);
        offset += static_cast<uint32_t>(texts[i].size());
    }
    // End record: number 0, empty name, offset 0xFFFFFFFF.
    put16(result, 0);
    result += std::string(30, '\0');
    put32(result, 0xFFFFFFFF);
    for (const std::string& t : texts)
        result += t;
    // out is assigned only here, so it stays untouched on every failure.
    out = std::move(result);
    return true;
}
