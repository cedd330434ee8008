// What the program writes on standard error as it ends, and which failure ends it how.
#include "config/locate.h"
#include "configurator/exits.h"
#include "configurator/title.h"

#include <gtest/gtest.h>

namespace {

// The usage text that codes 2 and 10 both print after the title.
const std::string usage = "\n\n\tUsage: [d:][path]SpinConf\n\n"
                          "\t   /c - CGA snow elimination\n"
                          "\t   /b - BIOS screen writing\n"
                          "\t   /w - B/W text attributes\n"
                          "\t   /m - Monochrome text attributes\n";

TEST(FatalMessages, EveryExitCode) {
    CfgFatalTexts t;
    t.toolkit = "Invalid coordinates";
    t.reason = "Permission denied";
    // The version is shown with two decimals: 105 prints as 1.05, and 210 as 2.10 below.
    t.version = 105;
    // The program's title and notice joined by U+25A0, the same text that cfgtitlename and
    // cfgnotice return separately.
    const std::string title = "Opaltune Configuration v1.1 \u25A0 Free to use, copy, change";
    struct Case {
        int code;
        std::string text;
    };
    // Codes 1, 5, 8 and 9 include the toolkit or reason text, and code 6 includes the version.
    const Case cases[] = {
        {1, "\n\aAbnormal program termination!\nWindowing Error: Invalid coordinates\n"},
        {2, "\n" + title + usage},
        {3, "\n\aAbnormal program termination!\nMemory allocation error\n"},
        {5, "\aCould not open \"spinfile\": Permission denied\n"},
        {6, "\n\aIncorrect configuration version.\n    SpinConf ver 1.10\n    SpinFile ver 1.05\n"},
        {7, "\a\n\n\nError! Could not find patch area.\n"},
        {8, "\a\n\n\nError Reading \"spinfile\": Permission denied\n"},
        {9, "\a\n\n\nError Writing \"spinfile\": Permission denied\n"},
        {10, "\n" + title + usage},
        {11, "\a\n\tRequires DOS 2.0 or greater\n"},
        {12, "\nInvalid Tag ID in Color Selection\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cfgfatalmessage(c.code, t), c.text) << c.code;
    t.version = 210;
    EXPECT_NE(cfgfatalmessage(6, t).find("SpinFile ver 2.10\n"), std::string::npos);
}

// Each failure that loading or saving can report gives its own exit code.
TEST(FatalMessages, LoadAndSaveFailuresGiveTheirCodes) {
    EXPECT_EQ(cfgexitcode(CFG_CANNOTOPEN), 5);
    EXPECT_EQ(cfgexitcode(CFG_WRONGVERSION), 6);
    EXPECT_EQ(cfgexitcode(CFG_NOTFOUND), 7);
    EXPECT_EQ(cfgexitcode(CFG_READERROR), 8);
    EXPECT_EQ(cfgexitcode(CFG_WRITEERROR), 9);
}

TEST(Title, NameOnTheTopRowNoticeOnTheBottom) {
    EXPECT_EQ(cfgtitlename(), "Opaltune Configuration v1.1 ");
    EXPECT_EQ(cfgnotice(), "Free to use, copy, change");
}

} // namespace
