/*
 * Checks the 806-byte configuration record against a byte layout written out by hand, so any
 * change in field order, size or padding fails at a named offset. factorybytes builds that layout,
 * and the tests compare the factory record with it whole, check each field's offsetof, and confirm
 * that cfgbwcolours touches only the colour words.
 */
#include "config/configblock.h"
#include "config/factory.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The factory block as bytes, written out independently of the struct.
std::vector<unsigned char> factorybytes() {
    // The zero fill ends every name, since put copies strlen bytes and no terminator, and it
    // leaves every byte that is not set explicitly at zero.
    std::vector<unsigned char> b(806, 0);
    const unsigned char head[50] = {
        0xAE, 0x63, 0x66, 0x67, 0xAF, 0x00,             // marker
        0x6E, 0x00,                                     // version 110
        0x05,                                           // video flags: direct, colour
        0x1F, 0x00, 0x1B, 0x00, 0x1F, 0x00, 0x19, 0x00, // window colours
        0x70, 0x00, 0x1F, 0x00, 0x1B, 0x00,             // input colours
        0x04, 0x00, 0x0E, 0x00, 0x0E, 0x00, 0x0F, 0x00, 0x08, 0x00, 0x4F, 0x00, // menu
        0x71, 0x00, 0x70, 0x00, 0x0F, 0x00, 0x7F, 0x00,                         // help
        0x0B, 0x00,                                                             // clock
        0xB0,                                                                   // fill character
        0x00, 0x00,                                                             // printer port LPT1
        0x01, 0x00,                                                             // IBM graphics
    };
    std::memcpy(b.data(), head, sizeof head);
    auto put = [&](size_t at, const char* s) { std::memcpy(b.data() + at, s, std::strlen(s)); };
    put(50, "SPINFILE.FIL");
    b[130] = 0x01; // mixed case
    put(132, "SPINFILE");
    // Each list's ten names go into fixed slots: categories from 212 in steps of 28 and formats
    // from 520 in steps of 26, so "Jazz" starts at 240 and "CD" at 546.
    const char* cats[] = {"Rock",      "Jazz",       "Fusion",     "Popular",           "New Wave",
                          "Classical", "Soundtrack", "Industrial", "Country & Western", "Other"};
    const char* fmts[] = {"Album", "CD",       "DAT",  "EP",    "Single",
                          "78",    "Cassette", "Tape", "Video", "Other"};
    for (int i = 0; i < 10; ++i) {
        put(212 + 28 * i, cats[i]);
        put(520 + 26 * i, fmts[i]);
    }
    // The 308 bytes from 212 to 520 hold eleven 28-byte slots, and the 286 bytes from 520 to 806
    // hold eleven 26-byte slots; 0xFF opens the eleventh slot of each, at 492 and 780.
    b[212 + 28 * 10] = 0xFF;
    b[520 + 26 * 10] = 0xFF;
    return b;
}

TEST(ConfigBlock, FactoryBlockMatchesTheByteTableExactly) {
    constexpr ConfigBlock factory = cfgfactoryblock();
    std::vector<unsigned char> expect = factorybytes();
    // Reading the object as raw bytes includes any padding, so padding must match the table too.
    const auto* got = reinterpret_cast<const unsigned char*>(&factory);
    for (size_t i = 0; i < expect.size(); ++i)
        EXPECT_EQ(got[i], expect[i]) << "byte at offset " << i;
}

TEST(ConfigBlock, FieldsSitAtTheirOffsets) {
    struct Field {
        size_t offset;
        size_t expect;
    };
    const Field fields[] = {
        {offsetof(ConfigBlock, version), 6},
        {offsetof(ConfigBlock, videoFlags), 8},
        {offsetof(ConfigBlock, windowBorderAttr), 9},
        {offsetof(ConfigBlock, windowShadowAttr), 15},
        {offsetof(ConfigBlock, inputFieldAttr), 17},
        {offsetof(ConfigBlock, menuBorderAttr), 23},
        {offsetof(ConfigBlock, menuSelectionBarAttr), 33},
        {offsetof(ConfigBlock, helpWindowAttr), 35},
        {offsetof(ConfigBlock, helpReferencedTextAttr), 41},
        {offsetof(ConfigBlock, clockAttr), 43},
        {offsetof(ConfigBlock, fillChar), 45},
        {offsetof(ConfigBlock, printerPort), 46},
        {offsetof(ConfigBlock, ibmGraphics), 48},
        {offsetof(ConfigBlock, defaultFileName), 50},
        {offsetof(ConfigBlock, mixedCase), 130},
        {offsetof(ConfigBlock, defaultDatabase), 132},
        {offsetof(ConfigBlock, categories), 212},
        {offsetof(ConfigBlock, formats), 520},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.offset, f.expect);
    // The loop above compares only 806 bytes, so a larger struct would leave bytes that no test
    // checks.
    EXPECT_EQ(sizeof(ConfigBlock), 806u);
}

TEST(ConfigBlock, BlackAndWhiteSetReplacesOnlyTheColourWords) {
    ConfigBlock block = cfgfactoryblock();
    cfgbwcolours(block);
    // Eighteen 16-bit colour words fill offsets 9 to 44, from the window colours through the
    // clock; only their low bytes are set, so each high byte must read zero.
    const uint16_t bw[18] = {0x09, 0x01, 0x01, 0x09, 0x20, 0x01, 0x09, 0x09, 0x01,
                             0x01, 0x09, 0x09, 0x20, 0x09, 0x01, 0x20, 0x09, 0x09};
    const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(bytes[9 + 2 * i], bw[i]) << "colour word " << i;
        EXPECT_EQ(bytes[10 + 2 * i], 0) << "colour word " << i;
    }
    std::vector<unsigned char> factory = factorybytes();
    // These two comparisons cover the rest: the marker, version and video flags in bytes 0 to 8,
    // and bytes 45 to 805 from the fill character on.
    EXPECT_EQ(0, std::memcmp(bytes, factory.data(), 9));
    EXPECT_EQ(0, std::memcmp(bytes + 45, factory.data() + 45, 806 - 45));
}

} // namespace
