// A headless console with the key state of the toolkit reset, whose script fails the
// test (by throwing) when blocking code reads past its end.
#pragma once

#include "platform/headless_console.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

#include <gtest/gtest.h>
#include <stdexcept>

class KeyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        twvideoinit();
        reset();
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("key script ran dry"); });
    }
    void TearDown() override { reset(); }
    static void reset() {
        twflushkeys();
        twhotkeyclear();
        twidlehook = nullptr;
        twmousemode = 0;
        twinmenu = 0;
        twsetmenukeyhooks(nullptr);
    }
    // Gives the console a mouse and switches the mouse to level `level`.
    void withmouse(int level) {
        con->mouse().present = true;
        ASSERT_NE(twmouseinit(), 0);
        twmouselevel(level);
    }
    // Script entries that move the pointer and click.
    void moveto(int row, int col) {
        con->pushaction([row, col](platform::HeadlessConsole& c) {
            c.mouse().row = row;
            c.mouse().col = col;
        });
    }
    void click(int button, int row, int col) {
        con->pushaction([=](platform::HeadlessConsole& c) {
            c.mouse().row = row;
            c.mouse().col = col;
            ++c.mouse().presses[button];
            ++c.mouse().releases[button];
            c.mouse().releaseRow[button] = row;
            c.mouse().releaseCol[button] = col;
        });
    }
    platform::HeadlessScope con;
};
