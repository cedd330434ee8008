// How a form ends and what runs on the way: Enter and Ctrl-Enter, Esc, validation on
// leaving and finishing, numeric fields, key functions with the stop flag, before and
// after functions, help categories, nested forms and the attributes of the fields.
#include "forms_fixture.h"
#include "toolkit/helpcontext.h"

#include <cstring>
#include <string>

namespace {

class FormFlow : public FormTest {
  protected:
    char a[32] = "", b[32] = "", c[32] = "";
};

TEST_F(FormFlow, EnterMovesOnAndFinishesOnTheLastField) {
    int last = 0;
    twformbegin(inactive, active);
    ASSERT_EQ(twfield(0, 0, a, "***", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twfield(2, 4, b, "***", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twformkeys(nullptr, &last), 0);
    type("x");
    keys({KC_ENTER});
    probe([&] {
        EXPECT_EQ(cursorrow(), 2);
        EXPECT_EQ(cursorcol(), 4);
        EXPECT_EQ(attrat(0, 0), inactive);
        EXPECT_EQ(attrat(2, 4), active);
    });
    type("y");
    keys({KC_ENTER});
    EXPECT_EQ(twformread(), 0);
    EXPECT_EQ(twerror, TW_OK);
    EXPECT_STREQ(a, "x  ");
    EXPECT_STREQ(b, "y  ");
    EXPECT_EQ(last, KC_ENTER);
    EXPECT_EQ(attrat(2, 4), inactive);
    EXPECT_EQ(twactivewin->form, nullptr);
}

TEST_F(FormFlow, EscLeavesTheBuffersAsPrepared) {
    int last = 0;
    std::strcpy(a, "old");
    std::strcpy(b, "ab");
    std::strcpy(c, "5");
    twformbegin(inactive, active);
    ASSERT_EQ(twfield(0, 0, a, "*****", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twfield(1, 0, b, "*****", 0, 1, nullptr, 0), 0);
    ASSERT_EQ(twfield(2, 0, c, "##", FIELD_NUMERIC, 1, nullptr, 0), 0);
    ASSERT_EQ(twformkeys(nullptr, &last), 0);
    type("zz");
    keys({KC_TAB});
    type("yy");
    keys({KC_TAB, key('7'), KC_ESC});
    EXPECT_EQ(twformread(), 1);
    EXPECT_EQ(twerror, TW_ESCAPE);
    EXPECT_EQ(last, KC_ESC);
    EXPECT_STREQ(a, "     ");
    EXPECT_STREQ(b, "ab   ");
    EXPECT_STREQ(c, "5 ");
    EXPECT_EQ(shown(0, 0, 5), "     ");
    EXPECT_EQ(shown(1, 0, 5), "ab   ");
    EXPECT_EQ(shown(2, 0, 2), "5 ");
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(attrat(r, 0), inactive);
    EXPECT_EQ(twactivewin->form, nullptr);
}

TEST_F(FormFlow, EscIsIgnoredWhileTwescIsOff) {
    twesc = 0;
    twformbegin(inactive, active);
    ASSERT_EQ(twfield(0, 0, a, "***", 0, 0, nullptr, 0), 0);
    keys({KC_ESC, key('a'), KC_CTRL_ENTER});
    EXPECT_EQ(twformread(), 0);
    EXPECT_STREQ(a, "a  ");
}

int checkstart(char* text) {
    if (text[0] == 'b') return 3;
    if (text[0] == 'x') return 99;
    if (text[0] == 'n') return -4;
    return 0;
}

TEST_F(FormFlow, InvalidFieldsKeepTheCursor) {
    twformbegin(inactive, active);
    ASSERT_EQ(twfield(0, 0, a, "##", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twfield(1, 0, b, "'19'##", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twfield(2, 0, c, "*****", 0, 0, checkstart, 0), 0);
    // A wholly blank "##" passes.
    keys({KC_TAB});
    probe([&] { EXPECT_EQ(cursorrow(), 1); });
    keys({KC_SHIFT_TAB});
    // A 5 followed by a blank fails at position 2.
    type("5");
    keys({KC_HOME, KC_TAB});
    probe([&] {
        EXPECT_EQ(cursorrow(), 0);
        EXPECT_EQ(cursorcol(), 1);
    });
    type("3"); // filling it moves on
    // One digit of a year fails at its blank, after the literal 19.
    type("8");
    keys({KC_HOME, KC_CTRL_ENTER});
    probe([&] {
        EXPECT_EQ(cursorrow(), 1);
        EXPECT_EQ(cursorcol(), 3);
    });
    type("4");
    // The validate function sends the cursor to its position; out of range means 1.
    type("bad");
    keys({KC_SHIFT_TAB});
    probe([&] {
        EXPECT_EQ(cursorrow(), 2);
        EXPECT_EQ(cursorcol(), 2);
    });
    keys({KC_HOME});
    type("x");
    keys({KC_CTRL_ENTER});
    probe([&] { EXPECT_EQ(cursorcol(), 0); });
    type("n");
    keys({KC_END, KC_UP});
    probe([&] {
        EXPECT_EQ(cursorrow(), 2);
        EXPECT_EQ(cursorcol(), 0);
    });
    type("g");
    keys({KC_ENTER});
    EXPECT_EQ(twformread(), 0);
    EXPECT_STREQ(a, "53");
    EXPECT_STREQ(b, "84");
    EXPECT_STREQ(c, "gad  ");
}

TEST_F(FormFlow, MinutesAndSecondsAreNormalised) {
    struct Case {
        std::vector<int> keys;
        const char *minutes, *seconds;
    } cases[] = {
        {{KC_CTRL_ENTER}, " 0", "00"},
        {{key('5'), KC_ENTER, key('4'), KC_ENTER}, " 5", " 4"},
        {{key('1'), key('2'), key('3'), key('0'), KC_CTRL_ENTER}, "12", "30"},
        {{KC_TAB, key('7'), key('4'), key('5'), KC_CTRL_ENTER}, " 0", "45"}, // tens above 5
        // Tab leaves what was typed over the shown 0; Enter would have blanked it.
        {{key('9'), KC_TAB, key(' '), key('8'), KC_CTRL_ENTER}, "90", " 8"},
        // Enter at the start of a field blanks nothing; elsewhere it blanks the rest.
        {{key('4'), key('2'), KC_SHIFT_TAB, KC_ENTER, KC_CTRL_ENTER}, "42", "00"},
        {{key('4'), key('2'), KC_SHIFT_TAB, KC_RIGHT, KC_ENTER, KC_CTRL_ENTER}, " 4", "00"},
        {{key('4'), key('2'), KC_SHIFT_TAB, KC_CTRL_U, KC_TAB, KC_CTRL_ENTER}, " 0", "00"},
    };
    for (const Case& k : cases) {
        twformbegin(inactive, active);
        ASSERT_EQ(twfield(0, 0, a, "##", FIELD_NUMERIC, 0, nullptr, 0), 0);
        ASSERT_EQ(twfield(0, 3, b, "<012345 >#", FIELD_NUMERIC, 0, nullptr, 0), 0);
        for (int key : k.keys)
            con->pushkey(key);
        EXPECT_EQ(twformread(), 0);
        EXPECT_EQ(con->scriptleft(), 0u);
        EXPECT_STREQ(a, k.minutes);
        EXPECT_STREQ(b, k.seconds);
        EXPECT_EQ(shown(0, 0, 5), std::string(k.minutes) + " " + k.seconds);
    }
}

TEST_F(FormFlow, DecimalPointInNumericFields) {
    struct Case {
        const char* picture;
        std::vector<int> keys;
        const char* stored;
    } cases[] = {
        {"###.##", {key('7'), KC_PERIOD, key('5')}, "  750"},
        {"###.##", {key('1'), key('2'), KC_PAD_PERIOD, key('2'), key('5')}, " 1225"},
        {"###.##", {key('1'), key('2'), key('3'), key('4')}, "12340"},
        {"###", {key('7'), KC_PERIOD, key('5')}, "  5"}, // no point: the last position
    };
    for (const Case& k : cases) {
        twformbegin(inactive, active);
        ASSERT_EQ(twfield(0, 0, a, k.picture, FIELD_NUMERIC, 0, nullptr, 0), 0);
        for (int key : k.keys)
            con->pushkey(key);
        keys({KC_CTRL_ENTER});
        EXPECT_EQ(twformread(), 0);
        EXPECT_STREQ(a, k.stored) << k.picture;
    }
}

// Keys for the key function, the last one with the stop flag.
int fedkeys[8];
int fedcount = 0, fednext = 0;
int feed(int* stop) {
    int key = fedkeys[fednext++];
    if (fednext == fedcount) *stop = 1;
    return key;
}

TEST_F(FormFlow, KeyFunctionSuppliesKeysAndStops) {
    fedkeys[0] = key('a');
    fedkeys[1] = key('b');
    fedkeys[2] = KC_F10; // F10 ends the form as Ctrl-Enter would
    fedcount = 3;
    fednext = 0;
    int last = 0;
    twformbegin(inactive, active);
    ASSERT_EQ(twfield(0, 0, a, "****", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twfield(1, 0, b, "****", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twformkeys(feed, &last), 0);
    EXPECT_EQ(twformread(), 0);
    EXPECT_STREQ(a, "ab  ");
    EXPECT_EQ(last, KC_F10);
    EXPECT_EQ(con->dryreads(), 0);
}

std::string journal;
int seenhelp[2];
void before1() {
    journal += "b1 ";
    seenhelp[0] = twhelpcurrent;
}
void after1() {
    journal += "a1 ";
}
void before2() {
    journal += "b2 ";
    seenhelp[1] = twhelpcurrent;
}
void after2() {
    journal += "a2 ";
}

TEST_F(FormFlow, BeforeAndAfterFunctionsRunOnEnteringAndLeaving) {
    journal.clear();
    twformbegin(inactive, active);
    ASSERT_EQ(twfield(0, 0, a, "##", 0, 0, nullptr, 11), 0);
    ASSERT_EQ(twfieldfuncs(before1, after1), 0);
    ASSERT_EQ(twfield(1, 0, b, "##", 0, 0, nullptr, 22), 0);
    ASSERT_EQ(twfieldfuncs(before2, after2), 0);
    probe([&] { EXPECT_EQ(twhelpcurrent, 11); });
    type("5");
    keys({KC_TAB}); // refused: the after function does not run
    probe([&] { EXPECT_EQ(twhelpcurrent, 11); });
    type("5");
    probe([&] { EXPECT_EQ(twhelpcurrent, 22); });
    keys({KC_UP, KC_CTRL_ENTER});
    EXPECT_EQ(twformread(), 0);
    EXPECT_EQ(journal, "b1 a1 b2 a2 b1 a1 ");
    EXPECT_EQ(seenhelp[0], 11);
    EXPECT_EQ(seenhelp[1], 22);
    EXPECT_STREQ(a, "55");
}

char inner[8];
int innerresult = -1;
void nestedform() {
    twformbegin(0x1F, 0x4F);
    twfield(5, 0, inner, "***", 0, 0, nullptr, 0);
    innerresult = twformread();
}

TEST_F(FormFlow, ABeforeFunctionMayReadAFormOfItsOwn) {
    innerresult = -1;
    twformbegin(inactive, active);
    ASSERT_EQ(twfield(0, 0, a, "***", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twfield(1, 0, b, "***", 0, 0, nullptr, 0), 0);
    ASSERT_EQ(twfieldfuncs(nestedform, nullptr), 0);
    keys({KC_TAB});
    // The nested form is the one being read: it takes no more fields and is not read twice.
    probe([&] {
        EXPECT_EQ(cursorrow(), 5);
        char x[4];
        EXPECT_EQ(twfield(6, 0, x, "#", 0, 0, nullptr, 0), TW_NOFORMBEGIN);
        EXPECT_EQ(twformread(), TW_NOFORMBEGIN);
    });
    type("z");
    keys({KC_ENTER}); // ends the nested form
    type("q");
    keys({KC_CTRL_ENTER}); // ends the outer one
    EXPECT_EQ(twformread(), 0);
    EXPECT_EQ(innerresult, 0);
    EXPECT_STREQ(inner, "z  ");
    EXPECT_STREQ(b, "q  ");
    EXPECT_EQ(twactivewin->form, nullptr);
}

} // namespace
