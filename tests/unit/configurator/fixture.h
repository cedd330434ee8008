// The configuration program's screens on the headless console, with the working block at
// its factory values and keys typed one at a time, each only once the program waits for a
// key (the colour chart drops keys typed ahead).
#pragma once

#include "config/factory.h"
#include "configurator/state.h"
#include "platform/headless_console.h"
#include "toolkit/toolkit.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <stdexcept>
#include <string>

class Configurator : public ::testing::Test {
  protected:
    void SetUp() override {
        twvideoinit();
        twvideomethod(VMETHOD_MONO_OFF);
        cfgblock = cfgfactoryblock();
        cfgown = cfgblock;
        twesc = 1;
        con->setdryhandler([this](platform::HeadlessConsole& c) {
            if (steps.empty()) throw std::runtime_error("the program asked for more keys");
            std::function<int()> step = std::move(steps.front());
            steps.pop_front();
            c.pushkey(step());
        });
    }
    void TearDown() override {
        while (twunhide(0) == 0) {
        }
        if (twactivewin) twcloseall();
        twidlehook = nullptr;
        twflushkeys();
        twhotkeyclear();
        twvideomethod(VMETHOD_DIRECT);
        twvideomethod(VMETHOD_MONO_OFF);
        EXPECT_TRUE(steps.empty()) << steps.size() << " keys were not read";
    }

    // Keys the user types, in order.
    void type(std::initializer_list<int> keys) {
        for (int k : keys)
            steps.push_back([k] { return k; });
    }
    // A look at the screen while the program waits, then the key typed.
    void then(const std::function<void()>& look, int key) {
        steps.push_back([look, key] {
            look();
            return key;
        });
    }
    // Text typed as keys.
    void typetext(const std::string& text) {
        for (unsigned char ch : text)
            steps.push_back([ch] { return twasciiscan[ch & 0x7F] * 256 + ch; });
    }

    unsigned char attr(int row, int col) { return con->attr(row, col); }
    std::string text(int row, int col, int len) { return con->text(row, col, len); }

    platform::HeadlessScope con;
    std::deque<std::function<int()>> steps;
};
