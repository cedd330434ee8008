// A framed window on the headless console for form tests: its interior starts at screen
// row 3, column 6. Keys are scripted as PC key codes; probes run inside a form's key loop.
#pragma once

#include "keyboard_fixture.h"
#include "toolkit/toolkit.h"

#include <functional>
#include <string>

class FormTest : public KeyTest {
  protected:
    static constexpr int top = 3, left = 6; // screen position of window cell 0,0
    static constexpr int active = 0x70, inactive = 0x1E;

    void SetUp() override {
        KeyTest::SetUp();
        twesc = 1;
        ASSERT_NE(twopen(2, 5, 20, 75, 0, (0x17L << 16) | 0x1F), 0);
    }
    // Ends with Esc the forms a test defined but did not read, while their buffers live.
    void discardforms() {
        twesc = 1;
        con->clearscript();
        while (twactivewin && twactivewin->form) {
            con->pushkey(KC_ESC);
            twformread();
        }
    }
    void TearDown() override {
        while (twactivewin)
            twclose();
        twerror = 0;
        KeyTest::TearDown();
    }

    static int key(char c) {
        auto u = static_cast<unsigned char>(c);
        return (twasciiscan[u & 0x7F] << 8) | u;
    }
    // Queues the characters of s as typed keys.
    void type(const std::string& s) {
        for (char c : s)
            con->pushkey(key(c));
    }
    void keys(std::initializer_list<int> k) { con->pushkeys(k); }
    // Runs check when the form asks for its next key.
    void probe(std::function<void()> check) {
        con->pushaction([check](platform::HeadlessConsole&) { check(); });
    }
    // Window-relative cursor column, for probes.
    static int cursorcol() {
        int r, c;
        twgetpos(&r, &c);
        return c - left;
    }
    static int cursorrow() {
        int r, c;
        twgetpos(&r, &c);
        return r - top;
    }
    // The text shown at a window-relative position.
    std::string shown(int row, int col, int len) { return con->text(top + row, left + col, len); }
    int attrat(int row, int col) { return con->attr(top + row, left + col); }
};
