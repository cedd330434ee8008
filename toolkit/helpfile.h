// Reading help files. A help file starts with a line beginning "*I"; right after that
// line's end comes an index of 36-byte records (category number, little-endian 16 bits;
// name, 30 bytes NUL-terminated; offset of the category's text, little-endian 32 bits)
// ending with an offset of 0xFFFFFFFF or at the end of the file. A category's text is a
// run of lines from its offset: "*P" ends a page, "*E" or the end of the file the category.
// In a text line a text between two '^' is a cross-reference to the category of that
// name, and "^^" shows one '^'.
//
// Nothing here trusts the file: offsets past the end give empty text, a short index
// record ends the index, names without their NUL are cut at 30 bytes, and lines are read
// at most helpLineMax characters at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t helpLineMax = 79;
constexpr size_t helpRecordSize = 36;
constexpr size_t helpNameSize = 30;
constexpr uint32_t helpIndexEnd = 0xFFFFFFFF;
constexpr size_t helpRefMax = 30; // references a page can offer; more show as plain text

// Reads up to n bytes at offset; the count read (short at the end) or -1.
using HelpReadFn = std::function<long(int64_t offset, void* buf, size_t n)>;

// One piece of a text line as it is read: at most helpLineMax characters without the line
// end. ended is false when the line goes on in the next piece.
struct HelpTextLine {
    std::string text;
    bool ended = true;
};

struct HelpPage {
    std::vector<HelpTextLine> lines;
    bool more = false; // a "*P" ended it, so another page follows
};

class HelpReader {
  public:
    explicit HelpReader(HelpReadFn read) : read_(std::move(read)) {}

    // The offset of a category's text found by number or by name (compared exactly).
    // False when the file has no index or the index does not hold it.
    bool findcategory(int category, uint32_t* offset);
    bool findname(std::string_view name, uint32_t* offset);

    // Page `page` (from 0) of the category starting at catstart. A page past the last one
    // gives the last page; *shown tells which page that is.
    HelpPage readpage(int64_t catstart, int page, int* shown);

    // The next piece of a line from *pos; false at the end of the file.
    bool readline(int64_t* pos, HelpTextLine& line);

  private:
    // Where the index starts; false when the file does not begin with "*I".
    bool indexstart(int64_t* pos);
    template <class Match> bool findentry(Match match, uint32_t* offset);

    HelpReadFn read_;
};

// A text line split into plain text and cross-references.
struct HelpSegment {
    std::string text;
    bool reference = false;
};
std::vector<HelpSegment> helpsplitline(std::string_view line);
