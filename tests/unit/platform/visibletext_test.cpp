#include "platform/visibletext.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    std::string text, shown;
};

TEST(VisibleText, ControlBytesAreShownAsEscapesAndTheRestAsItIs) {
    const Case cases[] = {
        {"C:\\WORK\\ROCK", "C:\\WORK\\ROCK"},
        {"x\x1b]0;TITLE\a", "x\\x1B]0;TITLE\\x07"},
        {"\x1b[2J", "\\x1B[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\nnew\x7f", "tab\\x09here\\x0Anew\\x7F"},
        // C1 controls as single bytes and as UTF-8; CSI (0x9B) would start a sequence.
        {"\x9b"
         "2J",
         "\\x9B2J"},
        {"\xc2\x9b"
         "2J",
         "\\x9B2J"},
        {"\xc2\x85", "\\x85"},
        // Printable UTF-8 stays: a no-break space, an accented letter, the small square.
        {"\xc2\xa0\xc3\xa9\xe2\x96\xa0", "\xc2\xa0\xc3\xa9\xe2\x96\xa0"},
        // A lone high byte of another character set is no control: kept.
        {"\xe9t\xe9", "\xe9t\xe9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::visibletext(c.text), c.shown) << c.shown;
}

} // namespace
