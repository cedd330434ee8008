// The About box with its exploding windows, and the system information screen.
#include "config/factory.h"
#include "engine/isam/isam.h"
#include "platform/headless_console.h"
#include "shell/about.h"
#include "shell/app.h"
#include "shell/sysinfo.h"
#include "shell/title.h"
#include "tests/support/tempdir.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One tone requested through apptonehook: its divisor and the screen at that moment, so each tone
// can be matched to the window drawn with it.
struct Tone {
    int divisor;
    std::vector<std::string> screen;
};
std::vector<Tone> tones;
platform::HeadlessConsole* current = nullptr;

// Records each tone with a copy of the screen; every tone is expected to last exactly one tick.
void listen(int divisor, int ticks) {
    EXPECT_EQ(ticks, 1);
    tones.push_back({divisor, current->rows()});
}

class Services : public ::testing::Test {
  protected:
    void SetUp() override {
        twvideoinit();
        appconfig = cfgfactoryblock();
        twflushkeys();
        twhotkeyclear();
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("key script ran dry"); });
        // Fills the whole screen with one character and attribute, so any cell a window covers, or
        // fails to put back, shows against it.
        twfillrect(0, 0, 24, 79, 0xB0, 0x1B);
        before = con->rows();
        tones.clear();
        // Lets the free function listen reach this fixture's console.
        current = &*con;
        // From here on every tone goes to listen; TearDown removes the hook.
        apptonehook = listen;
    }
    void TearDown() override {
        apptonehook = nullptr;
        twcloseall();
        twhotkeyclear();
    }
    // As in the prompt tests: the screen is saved before the key is delivered, so each shot shows
    // the box waiting for it.
    void typed(int key) {
        con->pushaction([this, key](platform::HeadlessConsole& c) {
            shots.push_back(c.rows());
            c.pushkey(key);
        });
    }
    // The divisors alone, in order, to check the whole tone sequence at once.
    std::vector<int> divisors() const {
        std::vector<int> d;
        for (const Tone& t : tones)
            d.push_back(t.divisor);
        return d;
    }
    platform::HeadlessScope con;
    std::vector<std::string> before;
    std::vector<std::vector<std::string>> shots;
};

// The corners of a window of box type 2 on a screen.
void expectframe(const std::vector<std::string>& s, int top, int left, int bottom, int right) {
    // Checks only the four corners, so one call confirms a window's exact extent on a saved
    // screen.
    EXPECT_EQ(s[top][left], '\xD6') << top << "," << left;
    EXPECT_EQ(s[top][right], '\xB7') << top << "," << right;
    EXPECT_EQ(s[bottom][left], '\xD3') << bottom << "," << left;
    EXPECT_EQ(s[bottom][right], '\xBD') << bottom << "," << right;
}

// Three nested windows open from the centre out with divisors 600, 700, 700, then close largest
// first with 700, 600, 500. Each opening tone sounds once its window is drawn, and each closing
// tone once its window is gone.
TEST_F(Services, AboutExplodesWithRisingTonesAndImplodesWithFallingOnes) {
    twhotkey(KC_SHIFT_F1, appabout, 0);
    typed(KC_SHIFT_F1); // inside the box: nothing happens
    typed(KC_ENTER);
    appabout();
    EXPECT_EQ(divisors(), (std::vector<int>{600, 700, 700, 700, 600, 500}));
    // Each tone sounds as its window appears, from the centre out.
    expectframe(tones.at(0).screen, 11, 34, 13, 45);
    // At the first tone the next larger window is not drawn yet; the pattern still shows just
    // outside.
    EXPECT_EQ(tones[0].screen[10][29], '\xB0');
    expectframe(tones.at(1).screen, 10, 29, 14, 50);
    EXPECT_EQ(tones[1].screen[9][24], '\xB0');
    expectframe(tones.at(2).screen, 9, 24, 15, 55);
    // Closing: the largest first.
    EXPECT_EQ(tones.at(3).screen[9][24], '\xB0');
    expectframe(tones[3].screen, 10, 29, 14, 50);
    EXPECT_EQ(tones.at(5).screen, before);

    ASSERT_EQ(shots.size(), 2u);
    // Shift-F1 is bound to appabout itself; pressed inside the box, it must neither reopen it nor
    // change the screen.
    EXPECT_EQ(shots[1], shots[0]) << "Shift-F1 inside the box changed nothing";
    const auto& s = shots[0];
    expectframe(s, 9, 24, 15, 55);
    EXPECT_EQ(s[10].substr(25, 30), std::string(30, ' '));
    EXPECT_EQ(s[11].substr(25, 30), "    Opaltune Version 1.1      ");
    EXPECT_EQ(s[12].substr(25, 30), "    A music album catalogue   ");
    EXPECT_EQ(s[13].substr(25, 30), "    Free to use, copy, change ");
    EXPECT_EQ(con->attr(11, 29), 0x1B);
    EXPECT_EQ(con->rows(), before);
    EXPECT_EQ(twopencount, 0);

    // It can be opened again.
    tones.clear();
    // Reopening after closing sounds the full six tones again, so nothing from the first showing
    // lingers.
    typed(KC_ESC);
    appabout();
    EXPECT_EQ(tones.size(), 6u);
}

TEST_F(Services, ImplodeWithoutAnExplosionAndFlatRectangles) {
    // With nothing exploded, appimplode returns 4 and touches nothing.
    EXPECT_EQ(appimplode(), 4);
    // Too flat to grow: only the final window, and no division by zero.
    int h = appexplode(5, 10, 6, 30, 0, 0x4F004F);
    EXPECT_NE(h, 0);
    EXPECT_EQ(twopencount, 1);
    EXPECT_EQ(divisors(), (std::vector<int>{500}));
    // One implode closes the single window and returns 0; the next finds none and returns 4 again.
    EXPECT_EQ(appimplode(), 0);
    EXPECT_EQ(twopencount, 0);
    EXPECT_EQ(appimplode(), 4);
    EXPECT_EQ(con->rows(), before);
}

TEST(SysInfo, FreeMemoryRounding) {
    // Bytes are turned into kilobytes of 1000 rounded to nearest, with an exact half going down:
    // 123500 gives 123, 123501 gives 124, 0 gives 0.
    EXPECT_EQ(appfreekb(123500), 123u);
    EXPECT_EQ(appfreekb(123501), 124u);
    EXPECT_EQ(appfreekb(123499), 123u);
    EXPECT_EQ(appfreekb(0), 0u);
}

class SysInfoScreen : public Services {
  protected:
    // The figures written into a full-screen window like the real one.
    std::vector<std::string> written(const AppSysFacts& f) {
        // The window runs from row 1 to 24 across the full width, so fact line n lands on screen
        // row 2+n and columns 1 to 78 are its interior.
        EXPECT_NE(twopen(1, 0, 24, 79, 0, 0x1B001E), 0);
        appsysinfowrite(f);
        // Row 13 of the window is the conventional memory line, whose attributes are checked.
        memoryattrs = con->attrs(2 + 13);
        std::vector<std::string> rows = con->rows();
        twclose();
        return rows;
    }
    static std::string at(const std::vector<std::string>& s, int row) {
        return s[2 + row].substr(1, 78); // interior row and columns
    }
    std::string memoryattrs;
};

TEST_F(SysInfoScreen, Figures) {
    AppSysFacts f;
    f.osmajor = 6;
    f.osminor = 1;
    f.biosdate = "03/14/23";
    f.adapter = 11;
    f.fpu = true;
    f.parports = 1;
    f.serports = 2;
    f.freebytes = 123500;
    f.totalkb = 640;
    auto s = written(f);
    // Tabs stop every 8 columns of the window.
    EXPECT_EQ(at(s, 7).substr(0, 73),
              "    DOS version: 6.1                        BIOS programs dated: 03/14/23");
    // Adapter 11 prints the graphics-array text, and the co-processor text follows at the same tab
    // stop as the BIOS date above it.
    EXPECT_EQ(at(s, 8).substr(0, 69),
              "    Video Graphics Array adapter            Math co-processor present");
    EXPECT_EQ(at(s, 9).substr(0, 58), "    1 Parallel Port                         2 Serial Ports");
    EXPECT_EQ(at(s, 10).substr(0, 12), "    Memory: ");
    EXPECT_EQ(at(s, 11).substr(0, 64), std::string(35, ' ') + "Free        Used        Total");
    EXPECT_EQ(at(s, 12).substr(0, 64),
              std::string(35, ' ') +
                  "\xC4\xC4\xC4\xC4        \xC4\xC4\xC4\xC4        \xC4\xC4\xC4\xC4\xC4");
    // Used is total minus free in kilobytes: 640 - 123 = 517.
    EXPECT_EQ(at(s, 13).substr(0, 65),
              "        DOS conventional memory:   123k        517k         640k ");
    EXPECT_EQ(at(s, 14), std::string(78, ' ')) << "no expanded memory: nothing";
    EXPECT_EQ(memoryattrs[9], static_cast<char>(appconfig.windowTitleAttr));
    EXPECT_EQ(memoryattrs[78], static_cast<char>(appconfig.windowTextAttr))
        << "the rest of the row in the window's colours";
}

TEST_F(SysInfoScreen, VariantsOfTheMachine) {
    AppSysFacts f;
    f.osmajor = 5;
    f.osminor = 15;
    f.biosdate = "2023-3-1"; // not mm/dd/yy: not shown
    f.adapter = 0;
    f.parports = 2;
    f.serports = 1;
    f.freebytes = 123501;
    f.totalkb = 100; // less than free: used is 0, never a huge number
    f.emskb = 256;
    auto s = written(f);
    // A date not in mm/dd/yy form leaves the rest of the row blank, and adapter 0 prints no
    // adapter text, so the co-processor text opens row 8.
    EXPECT_EQ(at(s, 7), "    DOS version: 5.15" + std::string(57, ' '));
    EXPECT_EQ(at(s, 8).substr(0, 38), "        Math co-processor not present ");
    EXPECT_EQ(at(s, 9).substr(0, 58), "    2 Parallel Ports                        1 Serial Port ");
    // 123501 bytes round up to 124k; with total below free, used is shown as 0k.
    EXPECT_EQ(at(s, 13).substr(0, 65),
              "        DOS conventional memory:   124k          0k         100k ");
    EXPECT_EQ(at(s, 14).substr(0, 61), std::string(30, ' ') + "Expanded memory present:  256k ");
    EXPECT_EQ(at(s, 15).substr(0, 53), std::string(30, ' ') + "[EMS driver NOT loaded]");

    // With the driver found, the row shows 256k free, 768k used and 1024k total, 1024 being 64
    // pages of 16k. The not-loaded warning disappears.
    f.emsfound = true;
    f.emsversion = "4.0";
    f.emspages = 64;
    f.emsfree = 16;
    s = written(f);
    EXPECT_EQ(at(s, 14).substr(0, 65),
              "        EMS 4.0 expanded memory:   256k        768k        1024k ");
    EXPECT_EQ(at(s, 15), std::string(78, ' '));
}

TEST_F(Services, SystemInformationScreenIsKeptAndShownAgain) {
    // The hot key fails the test if it runs, so typing Alt-J while the screen is up shows hot keys
    // are suspended.
    twhotkey(
        KC_ALT_J, [] { FAIL() << "hot keys are off while the screen is up"; }, 0);
    typed(KC_ALT_J);
    typed(KC_ENTER);
    appsysinfo();
    ASSERT_EQ(shots.size(), 2u);
    const auto& s = shots[0];
    EXPECT_EQ(s[1][0], '\xDA');
    EXPECT_EQ(s[24][79], '\xD9');
    const std::string heading = appsysheading();
    EXPECT_NE(heading.find(" \xFE "), std::string::npos);
    EXPECT_EQ(heading.rfind("Opaltune Version 1.1 \xFE A music album catalogue ", 0), 0u);
    // The heading is centred in the 78-column interior: its first column is 1 + 39 - size/2.
    EXPECT_EQ(s[2].substr(1 + 39 - static_cast<int>(heading.size()) / 2, heading.size()), heading);
    EXPECT_EQ(s[3].substr(4, 72), std::string(72, '\xC4'));
    EXPECT_EQ(s[3][3], ' ');
    EXPECT_EQ(s[3][76], ' ');
    EXPECT_EQ(s[9].substr(5, 13), "DOS version: ");
    EXPECT_EQ(con->rows(), before) << "hidden again";
    EXPECT_EQ(twopencount, 0);

    // Shown again rather than opened anew; the hot keys work afterwards.
    int handle = twopen(5, 5, 7, 20, 0, 0x07);
    twclose();
    typed(KC_ENTER);
    appsysinfo();
    EXPECT_EQ(shots.at(2)[3].substr(4, 72), std::string(72, '\xC4'));
    int next = twopen(5, 5, 7, 20, 0, 0x07);
    twclose();
    EXPECT_EQ(next, handle + 1) << "no window opened by the second showing";
    EXPECT_EQ(con->rows(), before);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The shell runs whatever COMSPEC names. Here a script copies the index file as the shell finds
// it, so an equal copy after closing shows the database was flushed before the shell started.
TEST_F(Services, ShellFlushesTheDatabaseFirstAndPutsTheScreenBack) {
    support::TempDir tmp{"opal-osshell"};
    const std::string dir = tmp.path();
    const char* fields[] = {"Title", "Artist", nullptr};
    curdb = isamcreate((dir + "/ROCK").c_str(), 512, fields);
    ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
    const char* keys[] = {"Artist", nullptr};
    ASSERT_EQ(isamaddindex(curdb, "Artist", keys), ISAM_OK) << isamerrstr(isamerror);
    // The interpreter takes a copy of the index file as the shell finds it.
    std::string script = dir + "/shell.sh";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\ncp '" << dir << "/ROCK.IDX' '" << dir << "/SEEN.IDX'\n";
    }
    // The script must be executable for the shell to run it.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The old value is saved so the environment can be put back after the shell returns.
    const char* old = std::getenv("COMSPEC");
    std::string oldvalue = old ? old : "";
    ::setenv("COMSPEC", script.c_str(), 1);
    twputcharat(3, 3, 0x4E, 'Z');
    std::vector<std::string> screen = con->rows();

    appshell();

    if (old)
        ::setenv("COMSPEC", oldvalue.c_str(), 1);
    else
        ::unsetenv("COMSPEC");
    // The console is suspended once around the shell and resumed once, and the screen, the
    // attribute at 3,3 and the hidden cursor all come back.
    EXPECT_EQ(con->suspends(), 1);
    EXPECT_EQ(con->resumes(), 1);
    EXPECT_EQ(con->rows(), screen);
    EXPECT_EQ(con->attr(3, 3), 0x4E);
    EXPECT_EQ(con->cursorshape(), platform::CursorShape::Hidden);
    ASSERT_EQ(isamclose(curdb), ISAM_OK);
    curdb = nullptr;
    isamexit();
    std::string seen = slurp(dir + "/SEEN.IDX");
    // A non-empty copy shows the script actually ran.
    EXPECT_FALSE(seen.empty());
    EXPECT_TRUE(seen == slurp(dir + "/ROCK.IDX")) << "the shell saw the file before the flush";
}

} // namespace
