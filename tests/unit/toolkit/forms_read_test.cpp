// Reading forms: typing with the picture's classes and the field modes, replacement of
// kept texts, hidden fields, the editing and moving keys, validation, numeric fields,
// finishing and Esc, key functions and callbacks.
#include "forms_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test builds a form over these buffers, and twformread writes each finished text back into
// its field's buffer, padded with blanks to the picture's length.
class FormRead : public FormTest {
  protected:
    char buf[4][64] = {};

    // Queues key codes on the console script in vector order; an empty vector queues nothing.
    void push(const std::vector<int>& ks) {
        for (int k : ks)
            con->pushkey(k);
    }
    // One field at window row 0, column 0; keys queued beforehand, then Ctrl-Enter.
    std::string edit(const char* picture, int mode, int keep, const char* initial) {
        // A fresh form on every call lets case loops call edit again and again.
        twformbegin(inactive, active);
        // The initial text must fit in 63 characters plus its terminator.
        std::strcpy(buf[0], initial);
        EXPECT_EQ(twfield(0, 0, buf[0], picture, mode, keep, nullptr, 0), 0) << picture;
        // Ctrl-Enter is queued after the caller's keys, so it is read last and finishes the form.
        con->pushkey(KC_CTRL_ENTER);
        EXPECT_EQ(twformread(), 0) << picture;
        // No keys may be left over; a case whose form finished before reading all its keys fails
        // here.
        EXPECT_EQ(con->scriptleft(), 0u) << picture;
        // The text comes back padded: "X" typed into a 12-position field is "X" followed by 11
        // blanks.
        return buf[0];
    }
    static std::string pad(std::string s, size_t n) {
        // resize appends blanks up to n; a longer string would be cut to n.
        s.resize(n, ' ');
        return s;
    }
};

// A refused character leaves the cursor where it was, so "1a2" in "##" stores "12": the 'a' is
// dropped and '2' takes the second position.
TEST_F(FormRead, PictureClassesRefuseCharacters) {
    struct Case {
        const char* picture;
        int mode;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"##", 0, "1a2", "12"},
        {"'19'##", 0, "x84", "84"},
        {"%%", 0, "x1 ", "1 "},
        {"9999", 0, "+1.x-", "+1.-"},
        {"AAA", 0, "a1bc", "abc"},
        {"XXX", 0, "a-1b", "a1b"},
        {"DDD", 0, "1/x-", "1/-"},
        {"HHH", 0, "0fGa", "0fa"},
        {"TTTT", 0, "(1)x-", "(1)-"},
        {"YY", 0, "yqN", "yN"},
        {"FFF", 0, "a*b\\", "ab\\"},
        {"WWW", 0, "*?;a", "*?a"},
        {"[abc]#", 0, "ad5", "d5"},
        {"<012345 >#", 0, "7 3", " 3"},
        {"??", 0, "~!", "~!"},
        {"UUU", 0, "abc", "ABC"},
        {"LLL", 0, "ABC", "abc"},
        {"***", FIELD_UPPER, "abc", "ABC"},
        {"***", FIELD_LOWER, "AbC", "abc"},
        {"LLL", FIELD_UPPER, "abc", "ABC"}, // the field's upper case beats the picture's lower
        {"MMMM", 0, "ab c", "Ab C"},
    };
    // type queues the characters before edit adds Ctrl-Enter; keep is 0 and the initial text is
    // empty in every case.
    for (const Case& c : cases) {
        type(c.typed);
        EXPECT_EQ(edit(c.picture, c.mode, 0, ""), c.stored) << c.picture << " typed " << c.typed;
    }
}

TEST_F(FormRead, MixedCaseCapitalisesEachWord) {
    type("the long and/winding road,to mcDonald.x  a");
    // The text is 42 characters, so two blanks pad it to 44. A capital follows blanks, '/', ','
    // and '.', and "mcDonald" keeps its capital D.
    EXPECT_EQ(edit(std::string(44, '*').c_str(), FIELD_MIXED, 0, ""),
              pad("The Long And/Winding Road,To McDonald.X  A", 44));
}

TEST_F(FormRead, HiddenFieldsShowBlanks) {
    twformbegin(inactive, active);
    // The picture "XP" gives the second field two positions.
    ASSERT_EQ(twfield(0, 0, buf[0], "****", FIELD_HIDDEN, 0, nullptr, 0), 0);
    ASSERT_EQ(twfield(1, 0, buf[1], "XP", 0, 0, nullptr, 0), 0);
    type("ab");
    probe([&] { EXPECT_EQ(shown(0, 0, 4), "    "); });
    keys({KC_TAB});
    type("cd");
    // Of "cd", only the 'c' under 'X' is shown; the position under 'P' shows a blank while still
    // storing 'd'.
    probe([&] { EXPECT_EQ(shown(1, 0, 2), "c "); });
    keys({KC_CTRL_ENTER});
    EXPECT_EQ(twformread(), 0);
    // The hidden field stores what was typed, padded to four.
    EXPECT_STREQ(buf[0], "ab  ");
    EXPECT_STREQ(buf[1], "cd");
    // After the read the hidden field is still drawn as blanks.
    EXPECT_EQ(shown(0, 0, 4), "    ");
}

TEST_F(FormRead, KeepTwoReplacesOnTheFirstCharacter) {
    // Typing at once replaces the whole text; the cursor waits after the text.
    probe([&] { EXPECT_EQ(cursorcol(), 10); });
    // "Abbey Road" is 10 characters, so the cursor waits at column 10, and the first typed key
    // replaces the whole text.
    type("X");
    EXPECT_EQ(edit("************", 0, 2, "Abbey Road"), pad("X", 12));
    // Moving first edits it.
    keys({KC_HOME});
    // After Home, X overwrites only the 'A'.
    type("X");
    EXPECT_EQ(edit("************", 0, 2, "Abbey Road"), pad("Xbbey Road", 12));
    // Left moves from column 10 to 9, so X overwrites the final 'd'.
    keys({KC_LEFT});
    type("X");
    EXPECT_EQ(edit("************", 0, 2, "Abbey Road"), pad("Abbey RoaX", 12));
    // A blank field keeps the cursor at its start.
    probe([&] { EXPECT_EQ(cursorcol(), 0); });
    type("ab");
    EXPECT_EQ(edit("*****", 0, 2, ""), "ab   ");
}

// The first field has keep 1, the second keep 2. Typing '3' and '4' fills the two positions of
// "##", the cursor runs on into the second field, and X replaces "abc". Shift-Tab from the first
// field reaches the second as well.
TEST_F(FormRead, KeepTwoIsArmedByTabEnterAndTypingPastTheEnd) {
    struct Case {
        std::vector<int> keys;
        const char* first;
        const char* second;
    } cases[] = {
        {{KC_TAB, key('X')}, "12", "X  "},
        {{KC_ENTER, key('X')}, "12", "X  "},
        {{KC_SHIFT_TAB, key('X')}, "12", "X  "},
        {{key('3'), key('4'), key('X')}, "34", "X  "},
        // Reached with the arrows it is edited, not replaced.
        {{KC_TAB, KC_HOME, KC_LEFT, KC_RIGHT, key('X')}, "12", "Xbc"},
        {{KC_CTRL_END, key('X')}, "12", "abX"},
    };
    for (const Case& c : cases) {
        // The form and both buffers are reset each case, because the last read rewrote them.
        twformbegin(inactive, active);
        std::strcpy(buf[0], "12");
        std::strcpy(buf[1], "abc");
        ASSERT_EQ(twfield(0, 0, buf[0], "##", 0, 1, nullptr, 0), 0);
        ASSERT_EQ(twfield(1, 0, buf[1], "***", 0, 2, nullptr, 0), 0);
        push(c.keys);
        keys({KC_CTRL_ENTER});
        EXPECT_EQ(twformread(), 0);
        EXPECT_STREQ(buf[0], c.first);
        EXPECT_STREQ(buf[1], c.second);
    }
}

// Each case edits one 12-position field with keep 1. Insertion into a full field drops its last
// character. A second End moves to the last position, column 11. Ctrl-R restores the initial text.
// Fourteen letters leave 'n' over 'm' at the last position.
TEST_F(FormRead, EditingKeys) {
    struct Case {
        const char* initial;
        std::vector<int> keys;
        const char* stored;
    } cases[] = {
        {"abc", {KC_DEL}, "bc"},
        {"abc", {KC_RIGHT, key('X')}, "aXc"},
        {"abc", {KC_RIGHT, KC_INS, key('X')}, "aXbc"},
        {"abc", {KC_INS, key('X'), KC_INS, key('Y')}, "XYbc"},
        {"abcdefghijkl", {KC_INS, key('X')}, "Xabcdefghijk"},
        {"", {}, ""},
        {"abc", {KC_END, KC_BACKSPACE}, "ab"},
        {"abc", {KC_RIGHT, KC_RIGHT, KC_BACKSPACE, key('X')}, "aXc"},
        {"abc", {KC_RIGHT, KC_RIGHT, KC_INS, KC_BACKSPACE}, "ac"},
        {"one two", {KC_END, KC_CTRL_BACKSPACE, key('X')}, "one X"},
        {"one two", {KC_END, key(' '), KC_CTRL_BACKSPACE, key('X')}, "one X"},
        {"one two six", {KC_CTRL_RIGHT, KC_CTRL_RIGHT, KC_INS, KC_CTRL_BACKSPACE}, "one six"},
        {"one two", {KC_CTRL_T}, "two"},
        {"one   two", {KC_RIGHT, KC_CTRL_T}, "otwo"},
        {"one two", {KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_CTRL_U}, "one"},
        {"abc", {key('x'), key('y'), KC_CTRL_R}, "abc"},
        {"one two three", {KC_END, KC_CTRL_LEFT, key('X')}, "one two Xhree"},
        {"one two three", {KC_END, KC_CTRL_LEFT, KC_CTRL_LEFT, key('X')}, "one Xwo three"},
        {"one two", {KC_CTRL_RIGHT, key('X')}, "one Xwo"},
        {"ab", {KC_END, key('X')}, "abX"},
        {"ab", {KC_END, KC_END, key('X')}, "ab         X"},
        {"", {KC_END, key('X')}, "           X"},
        {"abcdefghijkl", {KC_END, key('X')}, "abcdefghijkX"},
        {"abc", {KC_END, KC_HOME, key('X')}, "Xbc"},
        // On the last position of the last field typing stays there.
        {"",
         {key('a'), key('b'), key('c'), key('d'), key('e'), key('f'), key('g'), key('h'), key('i'),
          key('j'), key('k'), key('l'), key('m'), key('n')},
         "abcdefghijkn"},
        // Keys the form has no use for are ignored.
        {"abc", {KC_PGDN, KC_F1, 0x1E00, 0x2308, KC_ALT_X}, "abc"},
    };
    for (const Case& c : cases) {
        push(c.keys);
        // Expected texts are padded to 12, matching the field's picture.
        EXPECT_EQ(edit("************", 0, 1, c.initial), pad(c.stored, 12))
            << "from \"" << c.initial << "\"";
    }
}

TEST_F(FormRead, InsKeyChangesTheCursorShape) {
    // Each probe runs when the script reaches it, so the shape is checked between the Ins presses;
    // the edit call below is what reads them.
    probe([&] { EXPECT_EQ(con->cursorshape(), platform::CursorShape::Underline); });
    keys({KC_INS});
    probe([&] { EXPECT_EQ(con->cursorshape(), platform::CursorShape::Block); });
    keys({KC_INS});
    probe([&] { EXPECT_EQ(con->cursorshape(), platform::CursorShape::Underline); });
    edit("***", 0, 0, "");
}

// Three fields: "ab" at 0,0 and "cd" at 0,10 and "ef" at 1,0, five cells each.
TEST_F(FormRead, MovingBetweenFields) {
    // Left at a field's start moves onto the last position of the previous field. Right past the
    // last field's end wraps to the first field. With End, End, X, Y, the X fills the first
    // field's last position and Y runs on into the second.
    struct Case {
        std::vector<int> keys;
        const char *first, *second, *third;
    } cases[] = {
        {{KC_TAB, KC_LEFT, key('X')}, "ab  X", "cd   ", "ef   "},
        {{KC_END, KC_END, KC_RIGHT, key('X')}, "ab   ", "Xd   ", "ef   "},
        {{KC_BACKSPACE, key('X')}, "Xb   ", "cd   ", "ef   "},
        {{KC_TAB, KC_BACKSPACE, key('X')}, "aX   ", "cd   ", "ef   "},
        {{KC_TAB, KC_INS, KC_BACKSPACE, key('X')}, "aX   ", "cd   ", "ef   "},
        {{KC_CTRL_RIGHT, key('X')}, "ab   ", "Xd   ", "ef   "},
        {{KC_TAB, KC_CTRL_LEFT, key('X')}, "Xb   ", "cd   ", "ef   "},
        {{KC_TAB, KC_RIGHT, KC_CTRL_Y}, "ab   ", "c    ", "     "},
        {{KC_CTRL_END, key('X')}, "ab   ", "cd   ", "ef  X"},
        {{KC_CTRL_END, KC_CTRL_HOME, key('Y')}, "Yb   ", "cd   ", "ef   "},
        {{KC_SHIFT_TAB, key('X')}, "ab   ", "cd   ", "Xf   "},
        {{KC_TAB, KC_TAB, KC_TAB, key('X')}, "Xb   ", "cd   ", "ef   "},
        {{KC_TAB, KC_TAB, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, key('X')},
         "Xb   ",
         "cd   ",
         "ef   "},
        {{KC_END, KC_END, key('X'), key('Y')}, "ab  X", "Yd   ", "ef   "},
    };
    for (const Case& c : cases) {
        // Fields 0 and 1 share row 0, and field 2 is on row 1, so Shift-Tab from the first field
        // wraps to the third.
        twformbegin(inactive, active);
        std::strcpy(buf[0], "ab");
        std::strcpy(buf[1], "cd");
        std::strcpy(buf[2], "ef");
        ASSERT_EQ(twfield(0, 0, buf[0], "*****", 0, 1, nullptr, 0), 0);
        ASSERT_EQ(twfield(0, 10, buf[1], "*****", 0, 1, nullptr, 0), 0);
        ASSERT_EQ(twfield(1, 0, buf[2], "*****", 0, 1, nullptr, 0), 0);
        push(c.keys);
        keys({KC_CTRL_ENTER});
        EXPECT_EQ(twformread(), 0);
        EXPECT_STREQ(buf[0], c.first);
        EXPECT_STREQ(buf[1], c.second);
        EXPECT_STREQ(buf[2], c.third);
    }
}

// From C at column 12, after four Rights, Up finds A and B both eight columns away, and B is
// taken. From E at column 14, Up lands in C at position 6, which is why "      X" has six blanks.
TEST_F(FormRead, UpAndDownFindTheNearestFieldAcrossRows) {
    // A 0-4 and B 20-24 on row 0; C 8-17 and D 30-34 on row 2; E 10-14 on row 3.
    struct Case {
        std::vector<int> keys;
        int field; // where X lands
        const char* stored;
    } cases[] = {
        {{KC_DOWN}, 2, "X"},                  // from A: C is nearer than D
        {{KC_TAB, KC_DOWN}, 2, "         X"}, // from B: C, at its end
        {{KC_TAB, KC_TAB, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_UP}, 1, "X"}, // tie: B
        {{KC_TAB, KC_TAB, KC_DOWN}, 4, "X"},  // C at column 8 down to E
        {{KC_CTRL_END, KC_UP}, 2, "      X"}, // E at column 14 up into C
        {{KC_CTRL_END, KC_DOWN}, 4, "    X"}, // nothing below: stays
        {{KC_UP}, 0, "X"},                    // nothing above: stays
    };
    // Row, column and picture of fields A to E, by index.
    const int rows[] = {0, 0, 2, 2, 3}, cols[] = {0, 20, 8, 30, 10};
    const char* pics[] = {"*****", "*****", "**********", "*****", "*****"};
    for (const Case& c : cases) {
        twformbegin(inactive, active);
        char b[5][16];
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(twfield(rows[i], cols[i], b[i], pics[i], 0, 0, nullptr, 0), 0);
        push(c.keys);
        // X is typed after the moves, so it marks where the cursor ended.
        type("X");
        keys({KC_CTRL_ENTER});
        EXPECT_EQ(twformread(), 0);
        // Every field except the target must come back as blanks, padded to its picture's length.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(std::string(b[i]), pad(i == c.field ? c.stored : "", std::strlen(pics[i])))
                << "field " << i;
    }
}

} // namespace
