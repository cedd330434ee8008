// The key order of index files: the leading index number exactly, the rest with a-z folded
// to A-Z; free-space keys byte for byte. Long keys put the deciding byte past the equal
// runs that are passed over in eight-byte steps.
#include "engine/isam/isamint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

int order(const std::string& a, const std::string& b) {
    const int r = isamimpl::isamcompare(a.data(), int(a.size()), b.data(), int(b.size()));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

TEST(IsamCompare, IndexNumberExactRestFoldedFreeSpaceKeysExact) {
    const struct {
        std::string a, b;
        int want;
    } cases[] = {
        {"\x01"
         "abbey road"s,
         "\x01"
         "ABBEY ROAD"s,
         0},
        {"\x01"
         "abbey road"s,
         "\x02"
         "ABBEY ROAD"s,
         -1},
        {"\x01"
         "abbey road"s,
         "\x01"
         "ABBEY ROAD\0"s,
         -1},
        {"\x01"
         "abbey roadX"s,
         "\x01"
         "ABBEY ROADy"s,
         -1},
        {"\x01"
         "abbey ro[d"s,
         "\x01"
         "ABBEY ROad"s,
         1},
        {"\x01"
         "A Love Supreme\0"
         "1965"s,
         "\x01"
         "a love supreme\0"
         "1964"s,
         1},
        {"\xff"
         "abcdefghij"s,
         "\xff"
         "abcdefghiJ"s,
         1}, // free-space keys are not folded
        {"\xfe"
         "\x00\x00\x01\x00"s,
         "\xfe"
         "\x00\x00\x00\xff"s,
         1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(order(c.a, c.b), c.want) << c.a << " vs " << c.b;
        EXPECT_EQ(order(c.b, c.a), -c.want) << c.b << " vs " << c.a;
    }
}

} // namespace
