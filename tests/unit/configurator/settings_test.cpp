// The video option rules, the command-line switches, and Reset.
#include "configurator/menutree.h"
#include "configurator/settings.h"
#include "configurator/startup.h"
#include "fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t D = VIDEO_DIRECT, B = VIDEO_BIOS, C = VIDEO_COLOR, M = VIDEO_MONO, S = VIDEO_SNOW;

TEST(VideoToggle, EachOptionTurnsItsPartnerOver) {
    struct Case {
        uint8_t before;
        int tag;
        uint8_t after;
    };
    const Case cases[] = {
        {D | C, TAG_DIRECT, B | C},       // Direct on: off, BIOS on
        {B | C, TAG_DIRECT, D | C},       // Direct off: on, BIOS off
        {B | M, TAG_BIOS, D | M},         // BIOS on: off, Direct on
        {D | S | C, TAG_BIOS, B | C},     // BIOS off: on, Direct and Snow off
        {D | C, TAG_COLORTEXT, D | M},    // Color on: off, Mono on
        {D | M, TAG_COLORTEXT, D | C},    // Color off: on, Mono off
        {D | M | S, TAG_MONO, D | C | S}, // Mono on: off, Color on
        {B | C, TAG_MONO, B | M},         // Mono off: on, Color off
        {B | S | C, TAG_SNOW, D | B | C}, // Snow on: off, Direct on
        {B | C, TAG_SNOW, D | S | C},     // Snow off: on, BIOS off, Direct on
    };
    for (const Case& c : cases)
        EXPECT_EQ(cfgvideotoggle(c.before, c.tag), c.after)
            << "flags " << int(c.before) << " item " << c.tag;
}

using Switches = Configurator;

TEST_F(Switches, LettersChangeTheBlockAndTheScreen) {
    struct Case {
        std::vector<std::string> args;
        int result;
        uint8_t flags;
        bool bw;
    };
    const Case cases[] = {
        {{"/b"}, 0, C | B, false},
        {{"-C"}, 0, D | C | S, false},
        {{"/m"}, 0, D | M, false},
        {{"/w"}, 0, D | C, true},
        {{"/wb"}, 0, C | B, true},             // a group of letters
        {{"rock", "-w", "/"}, 0, D | C, true}, // other arguments are ignored
        {{"/bx"}, -1, C | B, false},           // stops at the first stranger
        {{"/h"}, -1, D | C, false},            // help only as the first argument
        {{"/b", "/?"}, -1, C | B, false},
    };
    for (const Case& c : cases) {
        ConfigBlock block = cfgfactoryblock();
        std::vector<char*> argv{const_cast<char*>("spinconf")};
        for (const std::string& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        EXPECT_EQ(cfgswitches(static_cast<int>(argv.size()), argv.data(), block), c.result)
            << c.args[0];
        EXPECT_EQ(block.videoFlags, c.flags) << c.args[0];
        EXPECT_EQ(+block.windowTextAttr, c.bw ? 0x01 : 0x1B) << c.args[0];
        EXPECT_EQ(+block.clockAttr, c.bw ? 0x09 : 0x0B) << c.args[0];
    }
    char* argv[] = {const_cast<char*>("spinconf"), const_cast<char*>("/m")};
    ConfigBlock block = cfgfactoryblock();
    cfgswitches(2, argv, block);
    EXPECT_TRUE(twvideo.monomap); // at once
}

TEST(HelpSwitch, OnlyAsTheFirstArgument) {
    struct Case {
        std::vector<std::string> args;
        bool help;
    };
    const Case cases[] = {{{"/?"}, true},       {{"-h"}, true}, {{"/help"}, true}, {{"/H"}, false},
                          {{"x", "/?"}, false}, {{}, false},    {{"?"}, false}};
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("spinconf")};
        for (const std::string& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        EXPECT_EQ(cfghelpswitch(static_cast<int>(argv.size()), argv.data()), c.help)
            << (c.args.empty() ? "" : c.args[0]);
    }
}

using Reset = Configurator;

TEST_F(Reset, FactoryBlockAndItsOptionsAtOnce) {
    cfgblock.videoFlags = B | M;
    cfgblock.fillChar = 0xDB;
    cfgblock.mixedCase = 0;
    std::strcpy(cfgblock.categories[0], "Blues");
    twvideomethod(VMETHOD_BIOS);
    twvideomethod(VMETHOD_MONO_ON);
    cfgreset();
    const ConfigBlock factory = cfgfactoryblock();
    EXPECT_EQ(std::memcmp(&cfgblock, &factory, sizeof factory), 0);
    EXPECT_FALSE(twvideo.biosoutput);
    EXPECT_FALSE(twvideo.monomap);
}

} // namespace
