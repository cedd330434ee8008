// The default key order: bytes compared with a-z folded to A-Z, a shorter key first when
// it is a prefix of the other. Keys long enough that equal runs are passed over in
// eight-byte steps, with the deciding byte at every position around those steps.
#include "engine/cbt/cbt.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

int sign(int r) {
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int order(const std::string& a, const std::string& b) {
    return sign(cbdefaultcompare(a.data(), int(a.size()), b.data(), int(b.size())));
}

TEST(DefaultCompare, FoldsLettersOnlyAndOrdersPrefixesFirst) {
    const struct {
        std::string a, b;
        int want;
    } cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"abc", "ABC", 0},
        {"Dark Side of the Moon", "DARK SIDE OF THE MOON", 0},
        {"Dark Side of the Moon", "DARK SIDE OF THE MOOn!", -1},
        {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOPR", -1},
        {"abcdefghXjklmnop", "ABCDEFGHijklmnop", 1},
        {"abcdefgh[", "ABCDEFGHa", 1}, // '[' sorts after folded 'A'
        {"abcdefg_", "abcdefgz", 1},   // '_' after folded 'Z', though before 'z'
        {"12345678", "123456789", -1},
        {"1234567812345678", "1234567812345678", 0},
        {"1234567812345678x", "1234567812345678", 1},
        {"12345678\xe9", "12345678\xc9", 1}, // bytes above 127 are not folded
    };
    for (const auto& c : cases) {
        EXPECT_EQ(order(c.a, c.b), c.want) << c.a << " vs " << c.b;
        EXPECT_EQ(order(c.b, c.a), -c.want) << c.b << " vs " << c.a;
    }
}

TEST(DefaultCompare, DecidesAtEveryPositionOfALongKey) {
    const std::string base = "the quick brown fox jumps over the lazy dog";
    for (size_t i = 0; i < base.size(); ++i) {
        std::string upper = base;
        upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
        EXPECT_EQ(order(base, upper), 0) << i;
        std::string later = upper;
        later[i] = char(later[i] + 1);
        EXPECT_EQ(order(base, later), -1) << i;
        EXPECT_EQ(order(later, base), 1) << i;
    }
}

} // namespace
