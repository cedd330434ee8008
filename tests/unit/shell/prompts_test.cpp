/*
 * Drives the shell's modal boxes on a headless console with scripted keys: the yes/no question,
 * the exit confirmation and its hold on hot keys, break turning into the exit question, the error
 * window beside the cursor, critical-error reports, centred messages and their line wrapping. The
 * Boxes fixture paints a known letter pattern, saves it, then queues keys as actions that first
 * record the screen and row 12's attributes. Each test therefore sees the box while it waits and
 * can check that the screen comes back exactly. A key script that runs dry throws, so a box
 * waiting for an unexpected key fails the test instead of hanging.
 */
#include "config/factory.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "shell/prompts.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class Boxes : public ::testing::Test {
  protected:
    // The video is set up before painting, and reset clears keys, hot keys and hooks that an
    // earlier test may have left in the toolkit's globals.
    void SetUp() override {
        twvideoinit();
        appconfig = cfgfactoryblock();
        reset();
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("key script ran dry"); });
        // Something recognisable under the boxes.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                twputcharat(r, c, 0x17, 'a' + (r + c) % 26);
        // The snapshot is taken after the pattern is painted; every "screen put back" check
        // compares against it.
        before = con->rows();
    }
    void TearDown() override {
        twcloseall();
        reset();
        // Puts back the globals that the break and critical-error tests change; breakexit returns
        // to 1, the value that lets a pending break raise the exit question.
        breakflag = 0;
        breakexit = 1;
        diskerror = 0;
    }
    // Clears the toolkit state shared across tests: queued keys, hot-key bindings, the idle hook
    // and the Esc flag.
    static void reset() {
        twflushkeys();
        twhotkeyclear();
        twidlehook = nullptr;
        twesc = 0;
    }
    // A key typed while the box is up (not typed ahead), after the screen is taken.
    void typed(int key) {
        // The screen and row 12's attributes are saved before the key is delivered, so each shot
        // shows the box that is waiting for that key.
        con->pushaction([this, key](platform::HeadlessConsole& c) {
            shots.push_back(c.rows());
            attrshots.push_back(c.attrs(12));
            c.pushkey(key);
        });
    }
    platform::HeadlessScope con;
    std::vector<std::string> before;
    std::vector<std::vector<std::string>> shots;
    std::vector<std::string> attrshots;
};

// Counts calls from the test hot keys, to show whether they fired while the exit question was up.
int hotcalls = 0;
void counthot() {
    ++hotcalls;
}

TEST_F(Boxes, YesNoAnswers) {
    struct Case {
        int dflt;
        std::vector<int> keys;
        int answer;
    };
    // Only y, n and Enter answer, in either case, and Enter takes the default. Esc is ignored even
    // with twesc on, as are other keys such as a and F1, so "Esc then y" gives Y.
    const Case cases[] = {
        {'N', {KC_ENTER}, 'N'},
        {'Y', {KC_ENTER}, 'Y'},
        {'N', {KC_ESC, 0x1579 /* y */}, 'Y'},
        {'N', {0x1E61 /* a */, KC_F1, 0x314E /* N */}, 'N'},
        {'Y', {KC_ESC, 0x316E /* n */}, 'N'},
    };
    for (const Case& c : cases) {
        // Set before each question so the check below shows appyesno leaves the Esc setting as it
        // found it.
        twesc = 1;
        for (int k : c.keys)
            typed(k);
        EXPECT_EQ(appyesno("Delete this album?", c.dflt), c.answer);
        EXPECT_EQ(con->scriptleft(), 0u);
        EXPECT_EQ(twesc, 1) << "Esc setting given back";
        EXPECT_EQ(con->rows(), before) << "screen put back";
        EXPECT_EQ(con->cursorshape(), platform::CursorShape::Hidden);
        EXPECT_EQ(twopencount, 0);
        EXPECT_EQ(con->bells(), 0) << "the question is silent";
    }
}

TEST_F(Boxes, YesNoBoxInTheMiddleWithTheDefaultMarked) {
    typed(KC_ENTER);
    ASSERT_EQ(appyesno("Exit Opaltune?", 'N'), 'N');
    ASSERT_EQ(shots.size(), 1u);
    const std::vector<std::string>& s = shots[0];
    // 14 characters: columns 30 to 49, rows 11 to 13.
    EXPECT_EQ(s[11].substr(30, 20), "\xDA" + std::string(18, '\xC4') + "\xBF");
    // The default letter follows the question, with one blank of padding on each side inside the
    // frame.
    EXPECT_EQ(s[12].substr(30, 20), "\xB3 Exit Opaltune? N \xB3");
    EXPECT_EQ(s[13].substr(30, 20), "\xC0" + std::string(18, '\xC4') + "\xD9");
    // The column left of the frame keeps the pattern, so the box covers exactly columns 30 to 49.
    EXPECT_EQ(s[12].substr(29, 1), before[12].substr(29, 1));
    const std::string& a = attrshots[0];
    // The whole line from the frame through the question has one attribute; only the default
    // letter at column 47 differs.
    EXPECT_EQ(a.substr(30, 17), std::string(17, '\x4F'));
    EXPECT_EQ(a[47], '\x41') << "default letter in blue on red";
    EXPECT_EQ(a[49], '\x4F');
}

TEST_F(Boxes, TypedAheadKeysAreNotAnswers) {
    // This y is queued before the box opens and must not count as the answer; only the Enter typed
    // afterwards answers, giving the default N.
    con->pushkeys({0x1579}); // y typed before the question came up
    typed(KC_ENTER);
    EXPECT_EQ(appyesno("Exit Opaltune?", 'N'), 'N');
}

// Alt-X is bound to appexitconfirm itself. Pressing it inside the question must not open a second
// box, and the other hot keys must not fire.
TEST_F(Boxes, ExitQuestionSuspendsTheHotKeys) {
    twhotkey(KC_ALT_X, appexitconfirm, 0);
    twhotkey(KC_ALT_J, counthot, 0);
    twhotkey(KC_SHIFT_F1, counthot, 0);
    hotcalls = 0;
    typed(KC_ALT_X);
    typed(KC_ALT_J);
    typed(KC_SHIFT_F1);
    typed(KC_ENTER); // No
    // Called directly, as its hot key would; all four typed keys arrive while its box is up.
    appexitconfirm();
    EXPECT_EQ(hotcalls, 0);
    for (const auto& s : shots) {
        EXPECT_NE(s[12].find("Exit Opaltune? N"), std::string::npos);
        EXPECT_EQ(s[10], before[10]) << "no second box";
    }
    EXPECT_EQ(con->rows(), before);
    // After No the keys work again.
    con->pushkeys({KC_ALT_J, KC_SHIFT_F1, 0x1E61});
    // After the box closes, Alt-J and Shift-F1 are taken by their hot keys, counting 2, and
    // twgetkey returns the first ordinary key, a.
    EXPECT_EQ(twgetkey(), 0x1E61);
    EXPECT_EQ(hotcalls, 2);
}

TEST_F(Boxes, BreakBecomesTheExitQuestionWhileAllowed) {
    // appidle is the installed idle hook here, so the test can check it is put back once the
    // question is answered.
    twidlehook = appidle;
    breakflag = 1;
    breakexit = 0; // a long command is running: the request waits
    // With breakexit 0 the pending break stays set and no key is read, since the script is still
    // empty.
    appidle();
    EXPECT_EQ(breakflag, 1);
    EXPECT_EQ(con->scriptleft(), 0u);

    breakexit = 1;
    typed(0x316E); // n
    // Now the break raises the exit question; answering n clears breakflag and leaves the screen
    // as it was.
    appidle();
    EXPECT_EQ(breakflag, 0);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0][12].find("Exit Opaltune? N"), std::string::npos);
    EXPECT_TRUE(twidlehook == appidle) << "the hook is back after No";
    EXPECT_EQ(con->rows().at(12), before[12]);
}

// A cursor position and a text length, with the top-left corner where the error window is
// expected.
struct Placement {
    int row, col, len;
    int top, left;
};

TEST_F(Boxes, ErrorWindowBesideTheCursor) {
    // The window is 3 rows high and len+4 wide. It goes below the cursor with its top at row+2
    // when its bottom, row+4, fits on row 24: row 20 gives top 22. Otherwise its top is row-4:
    // rows 21 and 22 give 17 and 18. If col+len+3 passes 79 it is moved left to end at 79. With
    // col 70 and len 20, left is 79-23 = 56. With len 10, col 66 ends exactly at 79, and col 67 is
    // pulled back to 66.
    const Placement cases[] = {
        {22, 5, 10, 18, 5},                     // low on the screen: above the cursor
        {20, 5, 10, 22, 5},                     // otherwise below it
        {21, 0, 10, 17, 0}, {3, 70, 20, 5, 56}, // too far right: moved left to end at column 79
        {3, 66, 10, 5, 66},                     // just fits where it is
        {3, 67, 10, 5, 66},
    };
    for (const Placement& c : cases) {
        shots.clear();
        twsetpos(c.row, c.col);
        // Gives the cursor the underline shape, which must come back after the window closes.
        twcursorline();
        const int bells = con->bells();
        std::string text(static_cast<size_t>(c.len), 'x');
        typed(KC_ENTER);
        EXPECT_EQ(apperror(text.c_str()), 0);
        EXPECT_EQ(twerror, 0);
        EXPECT_EQ(con->bells(), bells + 1) << "the bell rings";
        ASSERT_EQ(shots.size(), 1u);
        const auto& s = shots[0];
        const int right = c.left + c.len + 3;
        std::string where = std::to_string(c.row) + "," + std::to_string(c.col);
        EXPECT_EQ(s[c.top][c.left], '\xDA') << where;
        EXPECT_EQ(s[c.top][right], '\xBF') << where;
        EXPECT_EQ(s[c.top + 2][right], '\xD9') << where;
        EXPECT_EQ(s[c.top + 1].substr(c.left + 1, c.len + 2), " " + text + " ") << where;
        // The title sits in the top edge, somewhere between the two corners.
        EXPECT_NE(s[c.top].substr(c.left, right - c.left + 1).find("[ Error ]"), std::string::npos)
            << where;
        if (c.left > 0) {
            EXPECT_EQ(s[c.top][c.left - 1], before[c.top][c.left - 1]) << where;
        }
        // Afterwards: the screen, the cursor and its shape as they were.
        EXPECT_EQ(con->rows(), before) << where;
        int r = -1, col = -1;
        twgetpos(&r, &col);
        EXPECT_EQ(r, c.row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(con->cursorshape(), platform::CursorShape::Underline);
    }
}

// 77 characters need a window 81 wide, one more than the screen. apperror returns 8, leaves it in
// twerror, and shows nothing, rings no bell and reads no key.
TEST_F(Boxes, ErrorTooLongForTheScreenIsNotShown) {
    twsetpos(5, 0);
    std::string text(77, 'x');
    EXPECT_EQ(apperror(text.c_str()), 8);
    EXPECT_EQ(twerror, 8);
    EXPECT_EQ(con->rows(), before);
    EXPECT_EQ(con->bells(), 0);
    EXPECT_EQ(con->dryreads(), 0) << "no key waited for";
    // 76 characters still fit, from column 0 to 79.
    typed(KC_ENTER);
    // 76 characters give width 80. With the cursor on row 5 the top is row 7, so the text is on
    // row 8, padded by blanks between the frame at columns 0 and 79.
    text.pop_back();
    EXPECT_EQ(apperror(text.c_str()), 0);
    EXPECT_EQ(shots.at(0)[8].substr(1, 78), " " + text + " ");
    EXPECT_EQ(shots[0][7][79], '\xBF');
}

TEST_F(Boxes, CriticalErrorNamesTheDriveAndFails) {
    twsetpos(5, 2);
    typed(KC_ENTER);
    // Low byte 2 picks the not-ready text, and devinfo 0x8000 still names drive A. appcriterr
    // returns 3 in both cases, but only this drive error sets diskerror.
    EXPECT_EQ(appcriterr(0x0102, 0x8000), 3);
    EXPECT_EQ(diskerror, 1);
    EXPECT_NE(shots.at(0)[8].find(" Not ready error reading drive A "), std::string::npos);
    diskerror = 0;
    typed(KC_ENTER);
    EXPECT_EQ(appcriterr(4, 2), 3);
    EXPECT_EQ(diskerror, 0) << "a CRC error is not a drive error";
    EXPECT_NE(shots.at(1)[8].find(" CRC Error "), std::string::npos);
}

TEST_F(Boxes, MessageCentredAndBeeping) {
    typed(KC_ESC);
    appmessage("No records found");
    // 16 characters: columns 30 to 49.
    const auto& s = shots.at(0);
    EXPECT_EQ(s[11].substr(30, 20), "\xDA" + std::string(18, '\xC4') + "\xBF");
    EXPECT_EQ(s[12].substr(30, 20), "\xB3 No records found \xB3");
    EXPECT_EQ(attrshots[0].substr(30, 20), std::string(20, '\x4F'));
    EXPECT_GE(con->bells(), 1);
    EXPECT_EQ(con->rows(), before);
}

// The text is longer than 76 characters, so it needs two lines. The expected layout comes from
// appwrapline at width 76. The box is centred on column 40, with left = 40 - (first + 4) / 2,
// where first is the first line's length.
TEST_F(Boxes, LongMessageIsWrappedAtBlanks) {
    std::string text = "Error Renaming new \"SPINFILE\": Isam index file possibly corrupted "
                       "and then some more words that go past the edge";
    ASSERT_GT(text.size(), 76u);
    typed(KC_ENTER);
    appmessage(text.c_str());
    const auto& s = shots.at(0);
    // Two lines: rows 11 to 14, the widest line decides the width.
    const char* next = nullptr;
    int first = appwrapline(text.c_str(), 76, &next);
    int left = 40 - (first + 4) / 2;
    EXPECT_EQ(s[11][left], '\xDA');
    EXPECT_EQ(s[14][left], '\xC0');
    EXPECT_EQ(s[12].substr(left + 1, first + 1), " " + text.substr(0, first));
    EXPECT_EQ(s[13].substr(left + 1, 1 + std::string(next).size()), " " + std::string(next));
    // The blank after the first line is its right padding; the wider first line sets the box
    // width.
    EXPECT_EQ(s[12][left + 1 + first + 1], ' ');
    EXPECT_EQ(con->rows(), before);
}

TEST(MessageWrap, Lines) {
    struct Case {
        const char* text;
        int width;
        std::string line, rest;
    };
    // appwrapline returns the line length and sets next to where the rest starts. It breaks at the
    // last blank that fits and skips the blanks after it, two in "one two  three". A word longer
    // than the width is cut at the width, but "ab cdefghijkl" breaks after "ab" instead. Empty
    // text gives an empty line and rest.
    const Case cases[] = {
        {"short", 10, "short", ""},
        {"exactly ten", 11, "exactly ten", ""},
        {"one two three", 9, "one two", "three"},
        {"one two  three", 8, "one two", "three"},
        {"abcdefghijkl mn", 5, "abcde", "fghijkl mn"}, // a word longer than a line is cut
        {"ab cdefghijkl", 5, "ab", "cdefghijkl"},
        {"", 5, "", ""},
    };
    for (const Case& c : cases) {
        const char* next = nullptr;
        int n = appwrapline(c.text, c.width, &next);
        EXPECT_EQ(std::string(c.text, static_cast<size_t>(n)), c.line) << c.text;
        EXPECT_EQ(std::string(next), c.rest) << c.text;
    }
}

} // namespace
