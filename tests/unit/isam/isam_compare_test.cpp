// The key order of index files: the leading index number exactly, the rest with a-z folded
// to A-Z; free-space keys byte for byte. Long keys put the deciding byte past the equal
// runs that are passed over many bytes at a time.
#include "engine/isam/isamint.h"

#include <gtest/gtest.h>

#include <random>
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

// The order spelled out byte by byte, to hold the fast one against.
int plainOrder(const std::string& a, const std::string& b) {
    if (a.empty()) return b.empty() ? 0 : -1;
    if (b.empty()) return 1;
    auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : int(c); };
    const bool exact = (unsigned char)a[0] >= 0xFE;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int x = exact || i == 0 ? (unsigned char)a[i] : fold((unsigned char)a[i]);
        const int y = exact || i == 0 ? (unsigned char)b[i] : fold((unsigned char)b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

TEST(IsamCompare, AgreesWithTheByteByByteOrderWhereverKeysDiffer) {
    // Pairs share a long beginning and then differ (in case only, or really) at every
    // position, or one is a prefix of the other, so each stage of the fast walk decides.
    std::mt19937 rng(4242);
    const std::string letters = "aAbBzZ[{`@ \x7f\x80\xff";
    for (int round = 0; round < 20000; ++round) {
        std::string a(1, char(round % 3 == 0 ? 0xFF : 1 + rng() % 3));
        const size_t len = rng() % 70;
        for (size_t i = 0; i < len; ++i)
            a += letters[rng() % letters.size()];
        std::string b = a;
        const int how = int(rng() % 4);
        if (how == 0 && b.size() > 1) b.resize(1 + rng() % (b.size() - 1));
        if (how >= 1 && b.size() > 1) {
            char& c = b[1 + rng() % (b.size() - 1)];
            c = how == 1 ? char(c ^ 0x20) : letters[rng() % letters.size()];
        }
        ASSERT_EQ(order(a, b), plainOrder(a, b)) << round;
        ASSERT_EQ(order(b, a), plainOrder(b, a)) << round;
    }
}

} // namespace
