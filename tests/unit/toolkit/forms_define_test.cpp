// Defining forms: pictures and what a field shows, the buffer prepared at definition,
// numeric normalisation, definition errors, attributes, and the string helpers.
#include "forms_fixture.h"

#include <cstring>

namespace {

// Each picture is defined on its own row with keep 1. Quoted literals show but take no buffer
// cell, so '19'## with buffer 84 stores 84 and shows 1984. A buffer longer than the input cells is
// cut, so toolong under *** stores too.
TEST_F(FormTest, PictureGivesInputsCellsAndLiterals) {
    struct Case {
        const char* picture;
        const char* buffer; // keep 1
        const char* stored; // the buffer after definition
        const char* face;   // what the field shows
    } cases[] = {
        {"'19'##", "84", "84", "1984"},
        {"##", "5", "5 ", "5 "}, // not numeric: left-justified as prepared
        {"<012345 >#", "", "  ", "  "},
        {"\"(\"###\") \"###'-'####", "5551234567", "5551234567", "(555) 123-4567"},
        {"# # #", "123", "123", "123"}, // spaces take no cell
        {"##.##", "1234", "1234", "12.34"},
        {"'a\"b'*\"c'd\"", "x", "x", "a\"bxc'd"},
        {"[>]<]>", "ab", "ab", "ab"}, // list characters are not picture characters
        {"***", "toolong", "too", "too"},
        {"XX", "\x01\x7F", "\x01\x7F", "\x01\x7F"},
    };
    int row = 0;
    for (const Case& c : cases) {
        twformbegin(inactive, active);
        char buffer[32];
        std::strcpy(buffer, c.buffer);
        ASSERT_EQ(twfield(row, 3, buffer, c.picture, 0, 1, nullptr, 0), 0) << c.picture;
        EXPECT_STREQ(buffer, c.stored) << c.picture;
        std::string face = c.face;
        // One column past the face is read as well, to show the field draws nothing beyond its own
        // width.
        EXPECT_EQ(shown(row, 3, static_cast<int>(face.size()) + 1), face + " ") << c.picture;
        // Before the form is read, every field is drawn in the inactive attribute.
        EXPECT_EQ(attrat(row, 3), inactive);
        ++row;
        // Each form is ended inside the loop because the next pass overwrites buffer and begins a
        // new form on the same window.
        discardforms();
    }
}

// Every bad picture returns TW_BADFORMAT, sets twerror, leaves the buffer untouched and draws
// nothing. No field is added, so the form stays empty and attaching functions reports TW_NOFIELDS.
TEST_F(FormTest, InvalidPicturesAreRefusedAndLeaveTheFormAlone) {
    const char* bad[] = {
        "'19##",  // unterminated quote
        "\"ab",   // unterminated double quote
        "##.#.#", // two decimal points
        "<0123#", // unterminated list
        "[ab#",   // unterminated excluded list
        "#a#",    // lower-case letters are not classes
        "#Z",     // unknown class
        "#\x80",  // bytes above 127
        "'only'", // no input position
        "   ",    // nothing at all
        "",
    };
    twformbegin(inactive, active);
    // The top interior row is taken before any attempt, to show that failed definitions draw
    // nothing there.
    std::string before = con->row(top);
    for (const char* p : bad) {
        char buffer[16] = "keep";
        EXPECT_EQ(twfield(0, 0, buffer, p, 0, 0, nullptr, 0), TW_BADFORMAT) << p;
        EXPECT_EQ(twerror, TW_BADFORMAT);
        EXPECT_STREQ(buffer, "keep") << p;
    }
    EXPECT_EQ(con->row(top), before);
    EXPECT_EQ(twfieldfuncs(nullptr, nullptr), TW_NOFIELDS);
    // Reading it ends the empty form.
    EXPECT_EQ(twformread(), TW_NOFIELDS);
    EXPECT_EQ(twactivewin->form, nullptr);
}

// With no form begun, every call reports TW_NOFORMBEGIN. The fixture window spans rows 2 to 20 and
// columns 5 to 75, so the framed interior is 17 rows by 69 columns: row 17, column 69 and row -1
// fall outside. A read ends even an empty form, so the second read reports TW_NOFORMBEGIN.
TEST_F(FormTest, DefinitionErrors) {
    char buffer[8] = "";
    EXPECT_EQ(twfield(0, 0, buffer, "##", 0, 0, nullptr, 0), TW_NOFORMBEGIN);
    EXPECT_EQ(twformread(), TW_NOFORMBEGIN);
    EXPECT_EQ(twfieldfuncs(nullptr, nullptr), TW_NOFORMBEGIN);
    EXPECT_EQ(twformkeys(nullptr, nullptr), TW_NOFORMBEGIN);
    twformbegin(inactive, active);
    EXPECT_EQ(twerror, TW_OK);
    EXPECT_EQ(twfield(17, 0, buffer, "##", 0, 0, nullptr, 0), TW_BADCOORDS); // 17 rows inside
    EXPECT_EQ(twfield(0, 69, buffer, "##", 0, 0, nullptr, 0), TW_BADCOORDS);
    EXPECT_EQ(twfield(-1, 0, buffer, "##", 0, 0, nullptr, 0), TW_BADCOORDS);
    EXPECT_EQ(twfield(0, 0, nullptr, "##", 0, 0, nullptr, 0), TW_BADFORMAT);
    EXPECT_EQ(twfield(0, 0, buffer, nullptr, 0, 0, nullptr, 0), TW_BADFORMAT);
    EXPECT_EQ(twformread(), TW_NOFIELDS);
    EXPECT_EQ(twformread(), TW_NOFORMBEGIN);
    // With the only window closed, beginning a form, defining a field and reading all report
    // TW_NOWINDOW instead.
    twclose();
    twformbegin(inactive, active);
    EXPECT_EQ(twerror, TW_NOWINDOW);
    EXPECT_EQ(twfield(0, 0, buffer, "##", 0, 0, nullptr, 0), TW_NOWINDOW);
    EXPECT_EQ(twformread(), TW_NOWINDOW);
}

// Keep 0 blanks the buffer to the picture's four cells, and keep 1 keeps the text and pads it.
// Keep 2 keeps the text but cuts it to the cells, so abcdefg stores abcd.
TEST_F(FormTest, KeepDecidesHowTheBufferStarts) {
    twformbegin(inactive, active);
    char blank[8] = "abc", kept[8] = "abc", cut[8] = "abcdefg";
    ASSERT_EQ(twfield(0, 0, blank, "****", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twfield(1, 0, kept, "****", 0, 1, nullptr, 0), 0);
    ASSERT_EQ(twfield(2, 0, cut, "****", 0, 2, nullptr, 0), 0);
    EXPECT_STREQ(blank, "    ");
    EXPECT_STREQ(kept, "abc ");
    EXPECT_STREQ(cut, "abcd");
    EXPECT_EQ(shown(0, 0, 4), "    ");
    EXPECT_EQ(shown(1, 0, 4), "abc ");
    discardforms();
}

// With FIELD_NUMERIC the buffer is normalised when the field is defined. Under ###.##, the integer
// cells of 1 2 5 squeeze to 12 and are right-justified as a blank then 12. The fraction cells, a
// blank then 5, squeeze to 5 and are zero-filled on the right to 50.
TEST_F(FormTest, NumericFieldsAreNormalisedWhenDefined) {
    struct Case {
        const char* picture;
        const char* buffer;
        const char* face;
    } cases[] = {
        {"##", "", " 0"},          // minutes: an empty one shows 0
        {"##", "5", " 5"},         // right-justified
        {"<012345 >#", "", "00"},  // seconds: the picture starts with '<'
        {"<012345 >#", "7", " 7"}, //
        {"<012345 >#", "42", "42"},
        {"###.##", "1 2 5", " 12.50"}, // blanks squeezed, the fraction zero-filled
        {"###.##", "", "  0.00"},
        {".##", "", ".00"},
        {"#####", " 1 2 ", "   12"},
    };
    int row = 0;
    for (const Case& c : cases) {
        twformbegin(inactive, active);
        char buffer[16];
        std::strcpy(buffer, c.buffer);
        ASSERT_EQ(twfield(row, 0, buffer, c.picture, FIELD_NUMERIC, 1, nullptr, 0), 0);
        EXPECT_EQ(shown(row, 0, static_cast<int>(std::strlen(c.face))), c.face)
            << c.picture << " from \"" << c.buffer << "\"";
        ++row;
        discardforms();
    }
}

// In mono mode the field is drawn in the reverse of the active attribute: 0x70 reversed is 0x07.
// It stays that way after mono is switched off, because the field was drawn while mono was on.
TEST_F(FormTest, MonochromeShowsInactiveFieldsInTheReverseOfTheActiveAttribute) {
    twvideomethod(VMETHOD_MONO_ON);
    twformbegin(0x1E, 0x70);
    char buffer[4] = "";
    ASSERT_EQ(twfield(0, 0, buffer, "##", 0, 0, nullptr, 0), 0);
    twvideomethod(VMETHOD_MONO_OFF);
    EXPECT_EQ(attrat(0, 0), 0x07);
    discardforms();
}

// An empty string and C whitespace count as blank; a control byte such as 0x01 does not.
TEST(FormStrings, BlankTrimAndPad) {
    EXPECT_EQ(twisblank(""), 1);
    EXPECT_EQ(twisblank(" \t\n\v\f\r"), 1);
    EXPECT_EQ(twisblank("  x "), 0);
    EXPECT_EQ(twisblank("\x01"), 0);

    struct Case {
        const char* in;
        const char* left;
        const char* right;
    } cases[] = {
        {"   ", "", ""},
        {"", "", ""},
        {" \t a b \r\n", "a b \r\n", " \t a b"},
        {"ab", "ab", "ab"},
    };
    // Both trims work in place and return their argument. trimleft keeps trailing whitespace and
    // trimright keeps leading whitespace, as the tab and CR LF case shows.
    for (const Case& c : cases) {
        char s[32];
        std::strcpy(s, c.in);
        EXPECT_EQ(twtrimleft(s), s);
        EXPECT_STREQ(s, c.left);
        std::strcpy(s, c.in);
        EXPECT_EQ(twtrimright(s), s);
        EXPECT_STREQ(s, c.right);
    }

    // twpad pads or cuts in place to exactly n characters, so the same buffer grows to six and is
    // then cut to two and to none.
    char s[16] = "abc";
    EXPECT_STREQ(twpad(s, 6), "abc   ");
    EXPECT_STREQ(twpad(s, 2), "ab");
    EXPECT_STREQ(twpad(s, 0), "");
}

} // namespace

namespace {

// A form defined and never read ends with its window: the next window starts without one,
// and the sanitizer build sees nothing left behind.
TEST_F(FormTest, ClosingAWindowEndsItsUnreadForm) {
    char buffer[8] = "abc";
    twformbegin(inactive, active);
    ASSERT_EQ(twfield(0, 0, buffer, "XXX", 0, 1, nullptr, 0), 0);
    ASSERT_EQ(twclose(), 0);
    // The new window becomes the active one and carries no form, so defining a field and reading
    // both return 19.
    ASSERT_NE(twopen(4, 10, 10, 40, 0, (0x17L << 16) | 0x1F), 0);
    EXPECT_EQ(twfield(0, 0, buffer, "XXX", 0, 1, nullptr, 0), 19);
    EXPECT_EQ(twformread(), 19);
}

} // namespace
