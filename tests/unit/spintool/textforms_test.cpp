// Texts between code page 437 and UTF-8, and the stored forms of the year and the date.
#include "spintool/albumvalues.h"
#include "spintool/cp437text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every byte from 0x20 up, converted to UTF-8 and back with transliteration off, returns as the
// same byte with nothing unmapped, so the two directions agree on that whole range.
TEST(Cp437Text, EveryByteComesBackFromItsUtf8Form) {
    std::string all;
    for (int b = 0x20; b <= 0xFF; ++b)
        all += static_cast<char>(b);
    std::string utf8;
    toolappendutf8(utf8, all);
    const ToolText back = toolcp437(utf8, false);
    EXPECT_FALSE(back.unmapped);
    EXPECT_EQ(back.bytes, all);
}

TEST(Cp437Text, KnownLetters) {
    std::string utf8;
    toolappendutf8(utf8, "Bj\x94rk \x82\xe1");
    EXPECT_EQ(utf8, "Bj\xc3\xb6rk \xc3\xa9\xc3\x9f");
}

// With the second argument false, each case is refused and firstbad holds the UTF-8 bytes of the
// first unmapped character. With it true, the text converts with changed set, and characters the
// code page has are still converted to their own bytes.
TEST(Cp437Text, LettersOutsideTheCodePage) {
    const struct {
        const char* utf8;
        const char* transliterated;
        const char* firstbad;
    } cases[] = {
        {"\xc5\x81ona", "Lona", "\xc5\x81"},                      // Ł
        {"Dvo\xc5\x99\xc3\xa1k", "Dvor\xa0k", "\xc5\x99"},        // ř, then á which it has
        {"\xc5\x92uvre", "OEuvre", "\xc5\x92"},                   // Œ
        {"\xe2\x80\x9cHi\xe2\x80\x9d", "\"Hi\"", "\xe2\x80\x9c"}, // curly quotes
        {"a\xe2\x80\x94z", "a-z", "\xe2\x80\x94"},                // em dash
        {"\xe4\xb8\xad", "?", "\xe4\xb8\xad"},                    // a CJK letter
        {"bad\xc3", "bad?", "\xc3"},                              // cut short
    };
    for (const auto& c : cases) {
        const ToolText refused = toolcp437(c.utf8, false);
        EXPECT_TRUE(refused.unmapped) << c.utf8;
        EXPECT_EQ(refused.firstbad, c.firstbad) << c.utf8;
        const ToolText changed = toolcp437(c.utf8, true);
        EXPECT_FALSE(changed.unmapped) << c.utf8;
        EXPECT_TRUE(changed.changed) << c.utf8;
        EXPECT_EQ(changed.bytes, c.transliterated) << c.utf8;
    }
    // Text that converts entirely needs no substitution, so changed stays false even with
    // transliteration allowed.
    const ToolText plain = toolcp437("plain \xc3\xa9", true);
    EXPECT_FALSE(plain.changed);
    EXPECT_EQ(plain.bytes, "plain \x82");
}

// Years are stored as the last two digits of 1900 to 1999: 1975 stores 75, a two-digit entry is
// kept, and a full date gives its year. An empty year is accepted as empty. Years outside that
// century and malformed text such as 19751 are refused with a problem text set.
TEST(AlbumValues, Years) {
    const struct {
        const char* text;
        bool ok;
        const char* stored;
    } cases[] = {
        {"", true, ""},      {"1975", true, "75"}, {"1999-03-01", true, "99"},
        {"75", true, "75"},  {"1900", true, "00"}, {"2003", false, ""},
        {"1899", false, ""}, {"abc", false, ""},   {"19751", false, ""},
    };
    for (const auto& c : cases) {
        std::string stored;
        std::string problem;
        EXPECT_EQ(toolyearin(c.text, stored, &problem), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(stored, c.stored) << c.text;
        else
            EXPECT_FALSE(problem.empty()) << c.text;
    }
    // Output puts the century back: 75 prints as 1975, and an empty stored year prints nothing.
    std::string out;
    toolyearout(out, "75");
    EXPECT_EQ(out, "1975");
    out.clear();
    toolyearout(out, "");
    EXPECT_EQ(out, "");
}

// A stored date is a space followed by a count that prints as a UTC time. A date with no time
// stores midnight: 1992-03-07 gives 699926400, which is 73600 seconds (20:26:40) before 700000000.
// Month 13, words and a zone offset are refused, while a bare count is taken as it stands.
TEST(AlbumValues, Dates) {
    std::string out;
    tooldateout(out, " 700000000");
    EXPECT_EQ(out, "1992-03-07T20:26:40Z");
    const struct {
        const char* text;
        const char* stored; // null: refused
    } cases[] = {
        {"1992-03-07T20:26:40Z", " 700000000"},
        {"1992-03-07 20:26:40", " 700000000"},
        {"1992-03-07", " 699926400"},
        {"700000000", " 700000000"},
        {"1992-13-07", nullptr},
        {"yesterday", nullptr},
        {"1992-03-07T20:26:40+02", nullptr},
    };
    for (const auto& c : cases) {
        std::string stored;
        EXPECT_EQ(tooldatein(c.text, stored), c.stored != nullptr) << c.text;
        if (c.stored) {
            EXPECT_EQ(stored, c.stored) << c.text;
        }
    }
}

} // namespace
