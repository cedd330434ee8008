// The help text and its viewer.
#include "configurator/helpviewer.h"
#include "fixture.h"

#include <cstring>
#include <string>

namespace {

// Every line is either blank, body text indented six blanks, or the next of eight topic headings
// indented four blanks with a rule of 0xC4 of the same length on the line below.
TEST(HelpText, TopicsHeadedUnderlinedAndIndented) {
    const char* const topics[] = {"Introduction", "Database", "Printer", "Colors",
                                  "Video",        "Reset",    "Menu",    "Quit"};
    int found = 0;
    std::string all;
    for (int i = 0; i < cfghelplines; ++i) {
        std::string line = cfghelptext[i];
        // Each line fits on the 80-column screen.
        ASSERT_LE(line.size(), 80u) << i;
        all += line + "\n";
        if (line.empty()) continue;
        // An rfind at position 0 tests for a prefix only.
        if (line.rfind("      ", 0) == 0) continue; // body text
        // Otherwise a heading, four blanks in, with a rule of its length under it.
        ASSERT_LT(found, 8) << line;
        EXPECT_EQ(line, std::string("    ") + topics[found]) << i;
        ASSERT_LT(i + 1, cfghelplines);
        EXPECT_EQ(cfghelptext[i + 1], "    " + std::string(std::strlen(topics[found]), '\xC4'));
        ++found;
        // The rule line has been checked, so it is skipped as well.
        ++i;
    }
    EXPECT_EQ(found, 8);
    for (const char* word : {"spinfile in the current directory", "spinconf", "Ctrl-Enter",
                             "date, time and checksum", "LPT1 or LPT2", "SPINFILE.FIL"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
    // The text must not mention ".EXE" anywhere.
    EXPECT_EQ(all.find(".EXE"), std::string::npos);
}

TEST(HelpScroll, Keys) {
    // The top line of a 23-line page that ends on the last help line.
    constexpr int last = cfghelplines - 23;
    struct Case {
        int top, key, next;
    };
    // Up and Down move by one, PgUp and PgDn by 23 (30 gives 7) and clamp to 0 and last. Enter and
    // Space page down like PgDn. Esc and 'q' give -1 to leave, while 'Q' and other keys keep the
    // top.
    const Case cases[] = {
        {0, KC_UP, 0},     {5, KC_UP, 4},       {5, KC_DOWN, 6},  {last, KC_DOWN, last},
        {30, KC_PGUP, 7},  {10, KC_PGUP, 0},    {0, KC_PGDN, 23}, {0, KC_ENTER, 23},
        {0, KC_SPACE, 23}, {40, KC_PGDN, last}, {40, KC_HOME, 0}, {3, KC_END, last},
        {9, KC_ESC, -1},   {9, 'q', -1},        {9, 'Q', 9},      {9, 'x', 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cfghelpscroll(c.top, c.key), c.next) << c.top << " key " << c.key;
}

using HelpViewer = Configurator;

TEST_F(HelpViewer, ShowsPagesAndPutsTheScreenBack) {
    // The F1 label and a notice row are drawn first, so the test can check that the viewer covers
    // them and later restores them.
    twputstrat(0, 68, cfgown.inputFieldAttr, " F1=Help");
    twputstrat(24, 0, 0x70, "the notice row");
    // Row 24 is saved to compare once the viewer has closed.
    const std::string before = con->row(24);
    then(
        [&] {
            EXPECT_EQ(text(0, 68, 8), "ESC=Quit");
            // While the viewer is open, the label reads ESC=Quit in attribute 0x70.
            EXPECT_EQ(attr(0, 68), 0x70);
            EXPECT_EQ(con->row(1), std::string(cfghelptext[0]) + std::string(80, ' '));
            EXPECT_EQ(text(2, 0, 16), "    Introduction");
            EXPECT_EQ(attr(2, 4), 0x1B);
            std::string legend = con->row(24);
            EXPECT_NE(legend.find("\xAF\xAF"), std::string::npos) << legend;
            EXPECT_NE(legend.find("\x18 \x19"), std::string::npos) << legend;
            for (const char* k : {"PgUp", "PgDn", "Home", "End", "\xAE\xAE"})
                EXPECT_NE(legend.find(k), std::string::npos) << k;
            EXPECT_EQ(attr(24, 0), 0x70);
        },
        KC_END);
    then(
        [&] {
            // After End, the last help line is on row 23, so the pages fill rows 1 to 23.
            EXPECT_EQ(con->row(23).substr(0, std::strlen(cfghelptext[cfghelplines - 1])),
                      cfghelptext[cfghelplines - 1]);
        },
        KC_UP);
    then(
        [&] {
            // One Up from the end puts line cfghelplines - 24 on row 1.
            EXPECT_EQ(con->row(1).substr(0, std::strlen(cfghelptext[cfghelplines - 24])),
                      cfghelptext[cfghelplines - 24]);
        },
        KC_F1); // not opened again inside itself
    type({'q'});
    // With F1 bound to cfghelp, the F1 typed inside the viewer must not open a second viewer.
    twhotkey(KC_F1, cfghelp, 0);
    cfghelp();
    EXPECT_EQ(text(0, 68, 8), " F1=Help");
    // Both the label and the notice row are back as they were before.
    EXPECT_EQ(con->row(24), before);
}

} // namespace
