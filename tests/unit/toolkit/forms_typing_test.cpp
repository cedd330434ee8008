// Typing beyond ASCII: UTF-8 from the terminal, decoded as the terminal console decodes it,
// typed into fields of every picture class and case mode. Text positions take the code
// page's letters and signs but not its box drawing; every other class stays ASCII; a
// character the code page lacks is refused with the bell.
#include "forms_fixture.h"
#include "platform/keydecoder.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

class FormTyping : public FormTest {
  protected:
    char buf[2][64] = {};

    // Queues the keys of UTF-8 text that arrives in one read, as typed or pasted.
    void typeutf8(const std::string& utf8) {
        platform::KeyDecoder d;
        d.feed(utf8.data(), utf8.size());
        d.expire();
        platform::InputEvent ev;
        while (d.next(ev)) {
            if (ev.type == platform::InputEvent::Type::Key) con->pushkey(ev.key);
            if (ev.type == platform::InputEvent::Type::ForeignChar) con->pushkey(KC_FOREIGN_CHAR);
        }
    }
    // One field at window row 0, column 0, the text typed, then Ctrl-Enter. bells receives
    // how often the bell rang.
    std::string edit(const char* picture, int mode, int keep, const char* initial,
                     const std::string& utf8, int* bells) {
        twformbegin(inactive, active);
        std::strcpy(buf[0], initial);
        EXPECT_EQ(twfield(0, 0, buf[0], picture, mode, keep, nullptr, 0), 0) << picture;
        const int before = con->bells();
        typeutf8(utf8);
        con->pushkey(KC_CTRL_ENTER);
        EXPECT_EQ(twformread(), 0) << picture;
        EXPECT_EQ(con->scriptleft(), 0u) << picture;
        *bells = con->bells() - before;
        return buf[0];
    }
};

// What is typed, and how often the bell rings for it: only for the character the code
// page lacks; refusals by a picture class are silent.
const struct {
    const char* utf8;
    int bells;
} typed[] = {{"a", 0},        {"\xc3\xb6", 0},     {"\xc3\x89", 0},
             {"\xc3\xb1", 0}, {"\xe2\x82\xac", 1}, {"\xe2\x94\x80", 0}};

// For each picture, what a one-position field stores when a, ö, É, ñ, € and ─ are typed
// into it, in modes 0, M and U (three characters each; a blank where it is refused).
const struct {
    const char* picture;
    const char* stored[std::size(typed)];
} pictureCases[] = {
    {"*", {"aAA", "\x94\x99\x99", "\x90\x90\x90", "\xA4\xA5\xA5", "   ", "   "}},
    {"?", {"aAA", "\x94\x99\x99", "\x90\x90\x90", "\xA4\xA5\xA5", "   ", "   "}},
    {"#", {"   ", "   ", "   ", "   ", "   ", "   "}},
    {"%", {"   ", "   ", "   ", "   ", "   ", "   "}},
    {"9", {"   ", "   ", "   ", "   ", "   ", "   "}},
    {"A", {"aAA", "   ", "   ", "   ", "   ", "   "}},
    {"L", {"aAA", "   ", "   ", "   ", "   ", "   "}},
    {"M", {"AAA", "   ", "   ", "   ", "   ", "   "}},
    {"U", {"AAA", "   ", "   ", "   ", "   ", "   "}},
    {"P", {"aAA", "   ", "   ", "   ", "   ", "   "}},
    {"X", {"aAA", "   ", "   ", "   ", "   ", "   "}},
    {"D", {"   ", "   ", "   ", "   ", "   ", "   "}},
    {"H", {"aAA", "   ", "   ", "   ", "   ", "   "}},
    {"T", {"   ", "   ", "   ", "   ", "   ", "   "}},
    {"Y", {"   ", "   ", "   ", "   ", "   ", "   "}},
    {"F", {"aAA", "   ", "   ", "   ", "   ", "   "}},
    {"W", {"aAA", "   ", "   ", "   ", "   ", "   "}},
    {"<a>", {"a  ", "   ", "   ", "   ", "   ", "   "}},
    {"[b]", {"aAA", "   ", "   ", "   ", "   ", "   "}},
};

TEST_F(FormTyping, EachPictureClassAndMode) {
    const int modes[] = {0, FIELD_MIXED, FIELD_UPPER};
    for (const auto& c : pictureCases) {
        for (size_t t = 0; t < std::size(typed); ++t) {
            for (size_t m = 0; m < std::size(modes); ++m) {
                int bells = 0;
                const std::string stored = edit(c.picture, modes[m], 0, "", typed[t].utf8, &bells);
                const std::string where = std::string(c.picture) + " mode " +
                                          std::to_string(modes[m]) + " typed " + typed[t].utf8;
                EXPECT_EQ(stored, std::string(1, c.stored[t][m])) << where;
                EXPECT_EQ(bells, typed[t].bells) << where;
            }
        }
    }
}

TEST_F(FormTyping, CaseModesKeptTextsAndRefusals) {
    const struct {
        const char* picture;
        int mode, keep;
        const char* initial; // code page 437
        const char* utf8;
        const char* stored; // code page 437
        int bells;
    } cases[] = {
        // Mixed case capitalises the code page's letters that have a capital.
        {"******************************", FIELD_MIXED, 0, "",
         "bj\xc3\xb6rk \xc3\xa9ric sigur r\xc3\xb3s \xc3\xb1\x61nd\xc3\xba \xc3\x9f\x61",
         "Bj\x94rk \x90ric Sigur R\xA2s \xA5"
         "and\xA3 \xE1"
         "a ",
         0},
        {"**********", FIELD_UPPER, 0, "",
         "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa9\xc3\xa5\xc3\xa6\xc3\xb1\xc3\xa7\xc3\xa1\xc3\x9f",
         "\x8E\x99\x9A\x90\x8F\x92\xA5\x80\xA0\xE1", 0},
        {"**********", FIELD_LOWER, 0, "",
         "\xc3\x84\xc3\x96\xc3\x9c\xc3\x89\xc3\x85\xc3\x86\xc3\x91\xc3\x87\xc3\x9f",
         "\x84\x94\x81\x82\x86\x91\xA4\x87\xE1 ", 0},
        // Box drawing is refused silently, the euro sign with the bell; the cursor stays.
        {"??????", 0, 0, "", "K\xc3\xb6ln \xe2\x94\x80\xe2\x82\xac", "K\x94ln  ", 1},
        {"*****", 0, 1, "xy", "\xe2\x82\xac\xf0\x9f\x8e\xb5", "xy   ", 2},
        {"*****", 0, 2, "Old", "K\xc3\xb6ln", "K\x94ln ", 0},
        // File names stay ASCII.
        {"FFFFFFFF", 0, 0, "", "m\xc3\xb6t\xe2\x82\xac.txt", "mt.txt  ", 1},
        // Kept text beyond ASCII passes the check on finishing.
        {"**********", FIELD_MIXED, 1, "Mot\x94rhead", "", "Mot\x94rhead ", 0},
    };
    for (const auto& c : cases) {
        int bells = 0;
        EXPECT_EQ(edit(c.picture, c.mode, c.keep, c.initial, c.utf8, &bells), c.stored) << c.utf8;
        EXPECT_EQ(bells, c.bells) << c.utf8;
    }
}

// Pasted text runs on into the next field as typing does, and leaving a field with such
// letters passes its check.
TEST_F(FormTyping, PasteRunsOnIntoTheNextField) {
    twformbegin(inactive, active);
    ASSERT_EQ(twfield(0, 0, buf[0], "*****", FIELD_MIXED, 0, nullptr, 0), 0);
    ASSERT_EQ(twfield(1, 0, buf[1], "*****", FIELD_MIXED, 0, nullptr, 0), 0);
    typeutf8("sigur r\xc3\xb3s");
    probe([&] {
        EXPECT_EQ(shown(0, 0, 5), "Sigur");
        EXPECT_EQ(shown(1, 0, 5), " R\xA2s ");
    });
    con->pushkey(KC_CTRL_ENTER);
    ASSERT_EQ(twformread(), 0);
    EXPECT_STREQ(buf[0], "Sigur");
    EXPECT_STREQ(buf[1], " R\xA2s ");
}

} // namespace
