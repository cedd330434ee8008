// What the report tests share: a printer that records every byte it is given and answers
// the status bytes a test chooses, a clock that only moves when the program waits, and a
// headless screen with the factory settings.
#pragma once

#include "catalogue/album.h"
#include "config/factory.h"
#include "platform/clock.h"
#include "platform/headless_console.h"
#include "platform/printer.h"
#include "shell/app.h"
#include "tests/support/tempdir.h"
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace outputtest {

// The device behind LPT1: statuses are answered in turn, the last one for ever after.
class FakePrinter : public platform::PrinterDevice {
  public:
    int status() override {
        if (statuses.size() > 1) {
            const int s = statuses.front();
            statuses.pop_front();
            return s;
        }
        return statuses.empty() ? platform::lptready : statuses.front();
    }
    int print(unsigned char byte) override {
        bytes += static_cast<char>(byte);
        return platform::lptready;
    }
    int finish() override {
        ++finished;
        return finishstatus;
    }
    void discard() override { ++discarded; }
    void retry() override { ++retried; }

    std::deque<int> statuses;
    std::string bytes;
    int finishstatus = platform::lptready;
    int finished = 0;
    int discarded = 0;
    int retried = 0;
};

// Time passes only while the program sleeps, so a one-second wait costs nothing.
inline int64_t fakenow = 0;
inline int64_t fakemonotonic() {
    return fakenow;
}
inline void fakesleep(int64_t us) {
    if (us > 0) fakenow += us;
}

// The printer's bytes cut at their NULs: the pieces as they were sent. A tail without its
// NUL is the last entry.
inline std::vector<std::string> pieces(const std::string& bytes) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : bytes) {
        if (c == '\0') {
            out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) out.push_back(piece);
    return out;
}

inline std::string sp(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}
inline std::string rep(char c, int n) {
    return std::string(static_cast<size_t>(n), c);
}

inline std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void settext(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::snprintf(field, size, "%s", text.c_str());
}
#define SETFIELD(field, text) outputtest::settext(field, sizeof field, text)

class OutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        twvideoinit();
        appconfig = cfgfactoryblock();
        settext(appconfig.defaultFileName, sizeof appconfig.defaultFileName, "OUT.FIL");
        twflushkeys();
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("key script ran dry"); });
        platform::setprinterdevice(0, &printer);
        static const platform::ClockHooks hooks{fakemonotonic, fakesleep, nullptr};
        platform::setclockhooks(&hooks);
        catclear();
    }
    void TearDown() override {
        platform::setprinterdevice(0, nullptr);
        platform::setclockhooks(nullptr);
        twcloseall();
        twflushkeys();
    }

    // Runs when the program next reads a key: the screen is looked at, then key is read.
    void onkey(std::function<void(platform::HeadlessConsole&)> look, int key) {
        con->pushaction(std::move(look));
        con->pushkey(key);
    }
    // A message box with text, taken away with Enter.
    void expectmessage(const std::string& text) {
        onkey([text](platform::HeadlessConsole& c) { EXPECT_TRUE(c.find(text)) << text; },
              KC_ENTER);
    }

    platform::HeadlessScope con;
    support::TempDir dir{"opal-rpt"};
    support::WorkingDir cwd{dir.path()};
    FakePrinter printer;
};

} // namespace outputtest
