// The video option rules, the command-line switches, and Reset.
#include "configurator/menutree.h"
#include "configurator/settings.h"
#include "configurator/startup.h"
#include "fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t direct = VIDEO_DIRECT, bios = VIDEO_BIOS, color = VIDEO_COLOR, mono = VIDEO_MONO,
                  snow = VIDEO_SNOW;

TEST(VideoToggle, EachOptionTurnsItsPartnerOver) {
    struct Case {
        uint8_t before;
        int tag;
        uint8_t after;
    };
    const Case cases[] = {
        {direct | color, TAG_DIRECT, bios | color},      // Direct on: off, BIOS on
        {bios | color, TAG_DIRECT, direct | color},      // Direct off: on, BIOS off
        {bios | mono, TAG_BIOS, direct | mono},          // BIOS on: off, Direct on
        {direct | snow | color, TAG_BIOS, bios | color}, // BIOS off: on, Direct and Snow off
        {direct | color, TAG_COLORTEXT, direct | mono},  // Color on: off, Mono on
        {direct | mono, TAG_COLORTEXT, direct | color},  // Color off: on, Mono off
        {direct | mono | snow, TAG_MONO, direct | color | snow}, // Mono on: off, Color on
        {bios | color, TAG_MONO, bios | mono},                   // Mono off: on, Color off
        {bios | snow | color, TAG_SNOW, direct | bios | color},  // Snow on: off, Direct on
        {bios | color, TAG_SNOW, direct | snow | color}, // Snow off: on, BIOS off, Direct on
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
        {{"/b"}, 0, color | bios, false},
        {{"-C"}, 0, direct | color | snow, false},
        {{"/m"}, 0, direct | mono, false},
        {{"/w"}, 0, direct | color, true},
        {{"/wb"}, 0, color | bios, true},               // a group of letters
        {{"rock", "-w", "/"}, 0, direct | color, true}, // other arguments are ignored
        {{"/bx"}, -1, color | bios, false},             // stops at the first stranger
        {{"/h"}, -1, direct | color, false},            // help only as the first argument
        {{"/b", "/?"}, -1, color | bios, false},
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
    cfgblock.videoFlags = bios | mono;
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
