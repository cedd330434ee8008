// The maintenance commands on the headless console: each test in its own empty working
// directory with a current database ROCK, keys typed while the program waits for them, and
// the program-wide switches checked and put back afterwards.
#pragma once

#include "albums.h"
#include "catalogue/album.h"
#include "config/factory.h"
#include "maintenance/dbm.h"
#include "platform/fileio.h"
#include "platform/headless_console.h"
#include "platform/pcnames.h"
#include "shell/app.h"
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbmtest {

// The idle hook of a test: called each time the toolkit waits and once per album while a
// transfer or a count runs.
inline std::function<void()> idle;
inline void runidle() {
    if (idle) idle();
}

// A hot key the commands must switch off while they work.
inline int hotkeyruns = 0;
inline void hotkeyran() {
    ++hotkeyruns;
}

class Maintenance : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/opal-dbm-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        ASSERT_TRUE(platform::pccurrentdir(pcdir));
        twvideoinit();
        appconfig = cfgfactoryblock();
        CatSizeError error;
        ASSERT_TRUE(catfieldsizes(&error));
        twflushkeys();
        twhotkeyclear();
        twhotkey(KC_ALT_X, hotkeyran, 0);
        hotkeyruns = 0;
        idle = nullptr;
        twidlehook = runidle;
        twesc = 0;
        breakexit = 1;
        dbmtempcounter = 1;
        typed.clear();
        // A key of the script reaches the program only when it reads one, so that it is
        // not thrown away as typed ahead.
        con->setdryhandler([this](platform::HeadlessConsole& c) {
            if (typed.empty()) throw std::runtime_error("key script ran dry on:\n" + screentext());
            Typed t = typed.front();
            typed.pop_front();
            if (t.before) t.before();
            c.pushkey(t.key);
        });
    }
    void TearDown() override {
        platform::setfilewritehook(nullptr);
        platform::setfilechangehook(nullptr);
        isamprogress(nullptr);
        twcloseall();
        twflushkeys();
        twhotkeyclear();
        twidlehook = nullptr;
        idle = nullptr;
        isamexit();
        curdb = nullptr;
        curindex = nullptr;
        dbmrebuilding = 0;
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }

    // PC name of a database in the test's directory.
    std::string pcname(const std::string& base) const { return pcdir + "\\" + base; }

    // Database ROCK holding albums, open as the current database.
    void current(const std::vector<Album>& albums, const std::string& base = "ROCK") {
        makedatabase(base, albums);
        opencurrent(pcname(base));
    }
    void opencurrent(const std::string& name) {
        std::snprintf(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase, "%s",
                      name.c_str());
        curdb = isamopen(name.c_str());
        ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
    }
    // The current database was opened again under the name it had.
    void expectcurrent(const std::string& name) {
        EXPECT_EQ(std::string(appconfig.defaultDatabase), name);
        ASSERT_NE(curdb, nullptr);
        EXPECT_EQ(isamfinddb(name.c_str()), curdb);
    }
    // The long-command switches are back as they were before the command.
    void expectswitchesback() {
        EXPECT_EQ(breakexit, 1);
        HotKeyEntry* hot = twhotkeylist(nullptr);
        EXPECT_NE(hot, nullptr) << "hot keys back";
        twhotkeylist(hot);
        EXPECT_EQ(twesc, 0);
        EXPECT_EQ(twopencount, 0) << "every window closed";
    }

    // Keys typed while the program waits (type-ahead discards do not take them).
    void key(int k) { typed.push_back({k, {}}); }
    void type(const std::string& text) {
        for (char c : text)
            key((twasciiscan[static_cast<unsigned char>(c) & 0x7F] << 8) |
                static_cast<unsigned char>(c));
    }
    void enter() { key(KC_ENTER); }
    void esc() { key(KC_ESC); }
    // A key that also takes a picture of the screen, for a box shown while it waits.
    void keyafter(std::string* screen, int k = KC_ENTER) {
        typed.push_back({k, [this, screen] { *screen = screentext(); }});
    }
    size_t keysleft() const { return typed.size(); }

    std::string screentext() {
        std::string s;
        for (const std::string& row : con->rows())
            s += row + "\n";
        return s;
    }
    bool shows(const std::string& text) { return con->find(text); }

    struct Typed {
        int key;
        std::function<void()> before;
    };
    std::deque<Typed> typed;
    platform::HeadlessScope con;
    std::string dir, pcdir;
    std::filesystem::path old;
};

} // namespace dbmtest
