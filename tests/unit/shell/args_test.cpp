/*
 * Checks how the program's command line turns into video flags, colours and a database name, and
 * how the display's colour ability feeds the video options. Each test starts from a headless
 * console, freshly initialised video state and the factory configuration block. Arguments go
 * through appparseargs as a C-style argv, and the results are read back from the block and from
 * the global twvideo state.
 */
#include "config/factory.h"
#include "platform/headless_console.h"
#include "shell/args.h"
#include "shell/video.h"
#include "toolkit/screen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Packed fields are read by value (+field): the block has no alignment to bind to.
namespace {

// Short aliases, so the expected flags in the case tables read as plain ORs of bits.
constexpr uint8_t direct = VIDEO_DIRECT, bios = VIDEO_BIOS, color = VIDEO_COLOR, mono = VIDEO_MONO,
                  snow = VIDEO_SNOW;

class Args : public ::testing::Test {
  protected:
    // The loop test also calls this before each case, so every case starts from factory flags and
    // reset video state instead of carrying over the previous one.
    void SetUp() override {
        platform::setconsole(&console);
        twvideoinit();
        block = cfgfactoryblock();
    }
    void TearDown() override { platform::setconsole(nullptr); }

    // Prepends a program name as argv[0] and ends argv with a null pointer, as main receives it.
    // The count passed excludes that null. args is taken by value so the data() pointers stay
    // valid for the whole call.
    int parse(std::vector<std::string> args) {
        args.insert(args.begin(), "spinfile");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return appparseargs(static_cast<int>(args.size()), argv.data(), block);
    }

    platform::HeadlessConsole console;
    ConfigBlock block{};
};

TEST_F(Args, SwitchGroupsAndSeparateSwitchesAgree) {
    struct Case {
        std::vector<std::string> args;
        uint8_t flags;
        bool monomap;
    };
    // A bare "/" or "-" changes nothing, and switch letters ignore case: "/CM" gives the same
    // result as "/c" then "/m".
    const Case cases[] = {
        {{}, direct | color, false},
        {{"/"}, direct | color, false},
        {{"-"}, direct | color, false},
        {{"/CM"}, direct | snow | mono, true},
        {{"/c", "/m"}, direct | snow | mono, true},
        {{"-b"}, bios | color, false},
        {{"/c", "-B"}, bios | color, false}, // bios output drops snow avoidance
        {{"/bc"}, snow | color, false},      // /c after /b takes bios output off
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(parse(c.args), ARGS_OK);
        EXPECT_EQ(+block.videoFlags, c.flags) << ::testing::PrintToString(c.args);
        EXPECT_EQ(twvideo.monomap, c.monomap) << ::testing::PrintToString(c.args);
        // Whatever the snow bit in the block says, the video state never turns snow avoidance on
        // with this console.
        EXPECT_FALSE(twvideo.snowfree) << "snow avoidance is refused off CGA";
    }
}

TEST_F(Args, BiosSwitchSelectsBiosOutput) {
    EXPECT_EQ(parse({"/b"}), ARGS_OK);
    EXPECT_TRUE(twvideo.biosoutput);
}

TEST_F(Args, BlackAndWhiteSwitchChangesOnlyColours) {
    EXPECT_EQ(parse({"/W"}), ARGS_OK);
    EXPECT_EQ(+block.windowTextAttr, 0x01);
    EXPECT_EQ(+block.clockAttr, 0x09);
    EXPECT_EQ(+block.menuSelectionBarAttr, 0x20);
    EXPECT_EQ(+block.videoFlags, direct | color);
    EXPECT_EQ(+block.fillChar, 0xB0);
}

TEST_F(Args, UnknownSwitchLetterIsRefused) {
    EXPECT_EQ(parse({"/x"}), ARGS_BADSWITCH);
    // One bad letter in a group refuses the whole argument, and parsing stops there, so "rock" is
    // never taken as the name.
    EXPECT_EQ(parse({"/m", "-wq", "rock"}), ARGS_BADSWITCH);
    EXPECT_STREQ(block.defaultDatabase, "SPINFILE"); // stopped before the name
}

TEST_F(Args, LastDatabaseNameWinsAndSwitchesMayFollow) {
    EXPECT_EQ(parse({"a:music", "/m", "b:other"}), ARGS_OK);
    EXPECT_STREQ(block.defaultDatabase, "b:other");
    EXPECT_EQ(parse({"c:\\data\\rock.trx"}), ARGS_OK);
    EXPECT_STREQ(block.defaultDatabase, "c:\\data\\rock.trx");
}

TEST_F(Args, OverlongDatabaseNameIsRefusedAndLeavesTheNameAlone) {
    // 79 characters is the longest name accepted. A refused name keeps the earlier "rock" in
    // place.
    EXPECT_EQ(parse({std::string(79, 'a')}), ARGS_OK);
    EXPECT_EQ(std::string(block.defaultDatabase), std::string(79, 'a'));
    EXPECT_EQ(parse({"rock", std::string(80, 'b')}), ARGS_NAMETOOLONG);
    EXPECT_STREQ(block.defaultDatabase, "rock");
    EXPECT_EQ(parse({std::string(5000, 'c')}), ARGS_NAMETOOLONG);
}

// appvideooptions takes the console's colour ability into account: a display without colour gets
// the mono flag and the monochrome mapping.
TEST_F(Args, MonochromeDisplayForcesMonochromeAttributes) {
    console.setcolour(false);
    appvideooptions(block);
    EXPECT_EQ(+block.videoFlags, direct | mono);
    EXPECT_TRUE(twvideo.monomap);

    console.setcolour(true);
    block = cfgfactoryblock();
    appvideooptions(block);
    EXPECT_EQ(+block.videoFlags, direct | color);
    EXPECT_FALSE(twvideo.monomap);

    // Both mono and colour set: mono is applied last and wins.
    block.videoFlags = bios | color | mono;
    appvideooptions(block);
    EXPECT_TRUE(twvideo.monomap);
    EXPECT_TRUE(twvideo.biosoutput);
}

} // namespace
