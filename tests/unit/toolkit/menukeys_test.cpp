// Keys in menus run by programs: hot-key functions that read keys of their own.
#include "keyboard_fixture.h"
#include "toolkit/toolkit.h"

namespace {

class MenuKeys : public KeyTest {
  protected:
    void SetUp() override {
        KeyTest::SetUp();
        twesc = 1;
        ran = 0;
        waited = 0;
    }
    void TearDown() override {
        twcloseall();
        KeyTest::TearDown();
    }
    static void definemenu() {
        twmenubegin(2, 2, 5, 12, 0, 0x07, nullptr);
        twmenuitem(0, 0, "First", 'F', 1, 0, nullptr, 0, 0);
        twmenuitem(1, 0, "Second", 'S', 2, 0, nullptr, 0, 0);
        twmenuend(1, MENU_VERTICAL, 0, 0, 0x07, 0x07, 0x70);
    }
    static inline int ran = 0;
    static inline int waited = 0;
};

// A hot-key function that waits for a key of its own gets the next key, even when a
// hot key arrives first and the menu that called it supports the mouse pointer.
TEST_F(MenuKeys, HotKeyFunctionReadsItsOwnKeyInsideAMenu) {
    withmouse(3);
    twhotkey(
        KC_F1,
        [] {
            ++ran;
            if (ran > 1) return; // the second press, inside the function's own wait
            waited = twgetkey() & 0xFF;
        },
        0);
    definemenu();
    con->pushkeys({KC_F1, KC_F1, 0x2D78, KC_ENTER});
    EXPECT_EQ(twmenurun(), 1);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(waited, 'x');
}

} // namespace
