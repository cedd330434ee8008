#include "keyboard_fixture.h"

#include <string>

namespace {

int calls = 0;
void countcall() {
    ++calls;
}
void countother() {
    calls += 100;
}

TEST_F(KeyTest, PushedCharactersGetTheirKeysScanCode) {
    struct Case {
        char ch;
        int key;
    };
    const Case cases[] = {
        {'a', 0x1E61},    {'Q', 0x1051},    {'p', 0x1970},    {'L', 0x264C},  {'z', 0x2C7A},
        {'M', 0x324D},    {'1', 0x0231},    {'0', 0x0B30},    {'!', 0x0221},  {'@', 0x0340},
        {'(', 0x0A28},    {')', 0x0B29},    {'_', 0x0C5F},    {'+', 0x0D2B},  {'{', 0x1A7B},
        {']', 0x1B5D},    {':', 0x273A},    {'"', 0x2822},    {'~', 0x297E},  {'|', 0x2B7C},
        {'<', 0x333C},    {'.', 0x342E},    {'?', 0x353F},    {' ', 0x3920},  {'\r', 0x320D},
        {'\x1B', 0x011B}, {'\x7F', 0x0E7F}, {'\x1C', 0x2B1C}, {'\t', 0x1709},
    };
    std::string all;
    for (const Case& c : cases)
        all += c.ch;
    ASSERT_EQ(twpushkeys(all.c_str()), 0);
    ASSERT_EQ(twpushkeys("\xE9"), 0); // above 127: no scan code
    for (const Case& c : cases) {
        EXPECT_EQ(twgetkey(), c.key) << "character " << int(c.ch);
        EXPECT_EQ(twkeysource, KEYSOURCE_PUSHED);
    }
    EXPECT_EQ(twgetkey(), 0x00E9);
}

TEST_F(KeyTest, PushedKeysComeFirstInOrderAndCanBeFlushed) {
    con->pushkeys({KC_ESC, KC_ENTER});
    twpushkey(KC_F1);
    twpushkey(KC_DOWN);
    EXPECT_EQ(twgetkey(), KC_F1);
    EXPECT_EQ(twgetkey(), KC_DOWN);
    EXPECT_EQ(twgetkey(), KC_ESC);
    EXPECT_EQ(twkeysource, KEYSOURCE_KEYBOARD);
    twpushkeys("xyz");
    twflushkeys();
    EXPECT_EQ(twgetkey(), KC_ENTER);
    EXPECT_THROW(twgetkey(), std::runtime_error); // nothing left anywhere
}

TEST_F(KeyTest, HotKeysRunTheirFunctionAndPassOrSwallowTheKey) {
    calls = 0;
    ASSERT_EQ(twhotkey(KC_ALT_X, countcall, 0), 0);
    ASSERT_EQ(twhotkey(KC_PGUP, countcall, 'n'), 0);
    con->pushkeys({KC_ALT_X, 0x1E61, KC_PGUP});
    EXPECT_EQ(twgetkey(), 0x1E61); // Alt-X was swallowed: pass key 0 reads on
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(twgetkey(), 'n');
    EXPECT_EQ(calls, 2);

    // A pushed key never triggers a hot key.
    twpushkey(KC_ALT_X);
    EXPECT_EQ(twgetkey(), KC_ALT_X);
    EXPECT_EQ(calls, 2);

    // Redefining re-points the function and keeps the first pass key.
    ASSERT_EQ(twhotkey(KC_PGUP, countother, 'q'), 0);
    con->pushkey(KC_PGUP);
    EXPECT_EQ(twgetkey(), 'n');
    EXPECT_EQ(calls, 102);

    // Removing: an undefined key is refused and changes nothing.
    EXPECT_EQ(twhotkey(KC_F1, nullptr, 0), 2);
    EXPECT_EQ(twhotkey(KC_PGUP, nullptr, 0), 0);
    EXPECT_EQ(twhotkey(KC_PGUP, nullptr, 0), 2);
    con->pushkeys({KC_PGUP, KC_ALT_X, KC_HOME});
    EXPECT_EQ(twgetkey(), KC_PGUP);
    EXPECT_EQ(twgetkey(), KC_HOME);
    EXPECT_EQ(calls, 103);
}

TEST_F(KeyTest, HotKeyListIsNewestFirstAndCanBeSwappedOut) {
    twhotkey(KC_F1, countcall, 1);
    twhotkey(KC_ALT_J, countcall, 2);
    twhotkey(KC_ALT_X, countcall, 3);
    HotKeyEntry* list = twhotkeylist(nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->key, KC_ALT_X);
    EXPECT_EQ(list->next->key, KC_ALT_J);
    EXPECT_EQ(list->next->next->key, KC_F1);
    EXPECT_EQ(list->next->next->next, nullptr);

    // With the list swapped out the keys are plain keys; keys defined meanwhile go with
    // twhotkeyclear.
    calls = 0;
    twhotkey(KC_F1, countother, 9);
    con->pushkeys({KC_ALT_X, KC_F1});
    EXPECT_EQ(twgetkey(), KC_ALT_X);
    EXPECT_EQ(twgetkey(), 9);
    EXPECT_EQ(calls, 100);
    twhotkeyclear();
    EXPECT_EQ(twhotkeylist(list), nullptr);

    // Removing the first and a middle entry keeps the rest linked.
    EXPECT_EQ(twhotkey(KC_ALT_X, nullptr, 0), 0);
    EXPECT_EQ(twhotkey(KC_ALT_J, nullptr, 0), 0);
    con->pushkeys({KC_ALT_X, KC_F1});
    EXPECT_EQ(twgetkey(), KC_ALT_X);
    EXPECT_EQ(twgetkey(), 1);
    EXPECT_EQ(calls, 101);
}

void removeself() {
    ++calls;
    twhotkey(KC_F1, nullptr, 0);
}

void movecursorandreadkey() {
    twsetpos(20, 70);
    twcursorblock();
    EXPECT_EQ(twgetkey(), 'i'); // a hot-key function may read keys of its own
}

TEST_F(KeyTest, HotKeyFunctionsMayRemoveThemselvesAndKeepTheCursor) {
    calls = 0;
    twhotkey(KC_F1, removeself, 'h');
    con->pushkeys({KC_F1, KC_F1});
    EXPECT_EQ(twgetkey(), 'h');
    EXPECT_EQ(twgetkey(), KC_F1); // gone after the first press

    twsetpos(3, 4);
    twcursorline();
    twhotkey(KC_ALT_J, movecursorandreadkey, 0);
    con->pushkeys({KC_ALT_J, 'i', 'o'});
    EXPECT_EQ(twgetkey(), 'o');
    int row = 0, col = 0, start = 0, end = 0;
    twgetpos(&row, &col);
    twgetcursorshape(&start, &end);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(con->cursorshape(), platform::CursorShape::Underline);
}

TEST_F(KeyTest, HotKeyInsideAMenuWithPointerSupportReturnsZero) {
    withmouse(3);
    calls = 0;
    twhotkey(KC_ALT_X, countcall, 0);
    twinmenu = 1;
    con->pushkey(KC_ALT_X);
    EXPECT_EQ(twgetkey(), 0);
    EXPECT_EQ(calls, 1);
    twinmenu = 0;
    con->pushkeys({KC_ALT_X, 'k'}); // outside a menu: read on
    EXPECT_EQ(twgetkey(), 'k');
    EXPECT_EQ(calls, 2);
}

int menuNow = 0;
void menuselect() {
    ++calls;
    menuNow = 99; // running another menu changes the current one
}
TwFunc findf5(int key) {
    return key == 0x3F00 ? menuselect : nullptr;
}

TEST_F(KeyTest, MenuHotKeysRunTheItemAndKeepTheMenuBeingRun) {
    TwMenuKeyHooks hooks;
    hooks.findhotkey = findf5;
    hooks.currentmenu = [] { return static_cast<void*>(&menuNow); };
    hooks.setcurrentmenu = [](void* m) { menuNow = m == &menuNow ? 7 : -1; };
    twsetmenukeyhooks(&hooks);
    calls = 0;
    menuNow = 7;
    con->pushkeys({0x3F00, 'r'});
    EXPECT_EQ(twgetkey(), 'r'); // the key itself is never returned
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(menuNow, 7);

    // A program hot key wins over a menu hot key.
    twhotkey(0x3F00, countother, 'p');
    con->pushkey(0x3F00);
    EXPECT_EQ(twgetkey(), 'p');
    EXPECT_EQ(calls, 101);
}

platform::HeadlessConsole* idleConsole = nullptr;
void idlepushesonthird() {
    if (++calls == 3) idleConsole->pushkey(KC_ENTER);
}

TEST_F(KeyTest, IdleHookRunsUntilAKeyArrives) {
    calls = 0;
    idleConsole = &*con;
    twidlehook = idlepushesonthird;
    con->setdryhandler(nullptr);
    EXPECT_EQ(twgetkey(), KC_ENTER);
    EXPECT_EQ(calls, 3);

    calls = 0;
    twidlehook = countcall;
    EXPECT_EQ(twkeyready(), 0);
    EXPECT_EQ(calls, 1);
    con->pushkey('x');
    EXPECT_EQ(twkeyready(), 1);
    twflushkeys();
    con->clearscript();
    twpushkey('y');
    EXPECT_EQ(twkeyready(), 1);
    twflushkeys();
    con->mouse().buttons = 1; // a button counts only with a mouse level
    EXPECT_EQ(twkeyready(), 0);
    withmouse(1);
    con->mouse().buttons = 1;
    EXPECT_EQ(twkeyready(), 1);
}

TEST_F(KeyTest, MouseMovesBecomeCursorKeysAndClicksEnterAndEsc) {
    withmouse(1);
    struct Case {
        int row, col, key;
    };
    const Case cases[] = {
        {5, 40, KC_UP},    {10, 36, KC_UP},  {14, 40, KC_DOWN},  {24, 0, KC_DOWN},
        {12, 36, KC_LEFT}, {11, 0, KC_LEFT}, {13, 44, KC_RIGHT}, {12, 79, KC_RIGHT},
        {11, 37, 'x'},     {13, 43, 'x'},    {12, 40, 'x'},
    };
    for (const Case& c : cases) {
        con->clearscript();
        moveto(c.row, c.col);
        con->pushkey('x');
        EXPECT_EQ(twgetkey(), c.key) << c.row << "," << c.col;
        EXPECT_EQ(twkeysource, c.key == 'x' ? KEYSOURCE_KEYBOARD : KEYSOURCE_MOUSE);
    }

    // The next read puts the pointer back in the centre first.
    con->clearscript();
    moveto(5, 40);
    EXPECT_EQ(twgetkey(), KC_UP);
    con->pushaction([](platform::HeadlessConsole&) {});
    con->pushkey('y');
    EXPECT_EQ(twgetkey(), 'y');
    EXPECT_EQ(con->mouse().row, 12);
    EXPECT_EQ(con->mouse().col, 40);

    click(0, 2, 2); // outside the centre box, still Enter
    EXPECT_EQ(twgetkey(), KC_ENTER);
    EXPECT_EQ(twkeysource, KEYSOURCE_MOUSE);
    click(1, 12, 40);
    EXPECT_EQ(twgetkey(), KC_ESC);

    // Waiting in mouse mode starts by clearing the press counters; a pushed key skips it.
    con->mouse().presses[0] = 3;
    twpushkey(KC_TAB);
    EXPECT_EQ(twgetkey(), KC_TAB);
    EXPECT_EQ(con->mouse().presses[0], 3);
    con->pushaction([](platform::HeadlessConsole&) {});
    con->pushkey('z');
    EXPECT_EQ(twgetkey(), 'z');
    EXPECT_EQ(con->mouse().presses[0], 0);
}

TEST_F(KeyTest, WaitKeyIgnoresMouseMovementButEndsOnAClick) {
    withmouse(1);
    con->pushkeys({'q', 'w'}); // typed before the wait: discarded
    moveto(5, 40);
    moveto(20, 40);
    moveto(12, 70);
    click(0, 12, 40);
    EXPECT_EQ(twwaitkey(), 0x0D);
    EXPECT_EQ(con->scriptleft(), 0u);

    con->clearscript();
    moveto(5, 5);
    con->pushaction([](platform::HeadlessConsole& c) { c.pushkey(0x1E61); });
    EXPECT_EQ(twwaitkey(), 'a'); // a typed key ends it too

    twmousemode = 0;
    con->pushkeys({KC_UP});
    con->pushaction([](platform::HeadlessConsole& c) { c.pushkey(KC_DOWN); });
    EXPECT_EQ(twwaitkey(), 0x00); // Down typed after the wait began: its character byte
}

TEST_F(KeyTest, MouseOperationsWithAndWithoutAMouse) {
    // No mouse: init says so, every operation leaves its outputs alone.
    EXPECT_EQ(twmouseinit(), 0);
    EXPECT_EQ(twmousemode, 0);
    EXPECT_FALSE(con->mouseenabled());
    twmouselevel(3);
    EXPECT_EQ(twmousemode, 0);
    int b = -5, r = -5, c = -5, n = -5, s = -5;
    twmousepos(&b, &r, &c);
    twmouserelease(0, &s, &n, &r, &c);
    EXPECT_EQ(b + r + c + n + s, -25);

    withmouse(7); // clamped to 3
    EXPECT_EQ(twmousemode, 3);
    EXPECT_TRUE(con->mouseenabled());
    twmouselevel(-1);
    EXPECT_EQ(twmousemode, 0);
    twmousemode = 1;

    twmouseto(3, 9);
    con->mouse().buttons = 2;
    twmousepos(&b, &r, &c);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 9);

    con->mouse().releases[1] = 2;
    con->mouse().releaseRow[1] = 17;
    con->mouse().releaseCol[1] = 61;
    twmouserelease(1, &s, &n, &r, &c);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(r, 17);
    EXPECT_EQ(c, 61);
    twmouserelease(1, &s, &n, &r, &c);
    EXPECT_EQ(n, 0); // reading clears the count

    con->mouse().presses[0] = 4;
    con->mouse().presses[1] = 1;
    twmouseclear();
    EXPECT_EQ(con->mouse().presses[0] + con->mouse().presses[1], 0);

    twmousecols(10, 20);
    twmouserows(5, 6);
    twmouseto(0, 79);
    twmousepos(&b, &r, &c);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(c, 20);
    con->mouse().row = 24; // the terminal reports outside the confinement
    con->mouse().col = 0;
    twmousepos(&b, &r, &c);
    EXPECT_EQ(r, 6);
    EXPECT_EQ(c, 10);
    twmousecols(0, 79);
    twmouserows(0, 24);
}

} // namespace
