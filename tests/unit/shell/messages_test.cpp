/*
 * Checks the pure text builders behind the shell's messages by comparing strings directly, with no
 * screen involved. apptitleline folds a multi-line title into one line. appfatalmessage picks a
 * fatal text by exit code from the pieces in an AppFatalTexts bundle. appcriterrtext turns a
 * critical-error code and a device word into a sentence.
 */
#include "shell/fatalmsg.h"
#include "shell/title.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Messages, TitleFoldsIntoOneLine) {
    // Leading newlines and indentation go, the first line is followed by a blank and the marker,
    // and the remaining lines are joined with single blanks.
    EXPECT_EQ(apptitleline("\n    Opaltune Version 1.1\n    Line two\n    Line three"),
              "Opaltune Version 1.1 \u25A0 Line two Line three");
    std::string line = apptitleline();
    EXPECT_EQ(line.rfind("Opaltune Version 1.1 \u25A0 ", 0), 0u);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // A title missing its last lines still gives a line, and nothing is read past its end.
    EXPECT_EQ(apptitleline("\n    Only"), "Only \u25A0  ");
    // An empty title still gives the separators: a blank, the marker and two blanks where the
    // joined lines would go.
    EXPECT_EQ(apptitleline(""), " \u25A0  ");
}

TEST(Messages, FatalMessagesByCode) {
    AppFatalTexts t;
    t.toolkit = "Window not found";
    EXPECT_EQ(appfatalmessage(1, t),
              "\n\aAbnormal program termination!\nWindowing Error: Window not found\n");
    EXPECT_EQ(appfatalmessage(3, t),
              "\n\aAbnormal program termination!\nMemory allocation error.\n");
    // Code 2 gives the usage text headed by the folded title line instead of the
    // abnormal-termination banner.
    EXPECT_EQ(appfatalmessage(2, t), "\n" + apptitleline() +
                                         "\n\n\tUsage: [d:][path]SpinFile <[d:][path]database>\n\n"
                                         "\t   /c - CGA snow elimination\n"
                                         "\t   /b - BIOS screen writing\n"
                                         "\t   /w - B/W text attributes\n"
                                         "\t   /m - Monochrome text attributes\n\n");
    // Codes with no fatal message, such as 14 and 16, give an empty string, not a banner.
    EXPECT_EQ(appfatalmessage(14, t), "");
    EXPECT_EQ(appfatalmessage(16, t), "");
}

TEST(Messages, DatabaseErrorNamesTheFileOrTheLowerLevel) {
    AppFatalTexts t;
    t.isamerror = 3;
    t.isamtext = "Cannot open file";
    t.database = "C:\\MUSIC\\ROCK";
    EXPECT_EQ(appfatalmessage(4, t), "\n\aAbnormal program termination!\nDatabase Error.\n"
                                     "Cannot open file: \"C:\\MUSIC\\ROCK.TRX\"\n");
    // With isamerror 9 the expected text drops the quoted file name and starts with ": ", followed
    // by the lower-level error, its function and its context on their own lines.
    t.isamerror = 9;
    t.isamtext = "Error from cbt level";
    t.cberror = "Disk full";
    t.cbfunction = "cbinsert";
    t.cbcontext = "writing block";
    EXPECT_EQ(appfatalmessage(4, t), "\n\aAbnormal program termination!\nDatabase Error.\n"
                                     ": Error from cbt level\nDisk full in function: cbinsert\n"
                                     "Error: writing block\n");
}

TEST(Messages, CriticalErrorTexts) {
    struct Case {
        int code, devinfo;
        const char* text;
    };
    // The code's low byte picks the text, so 0x1302 reads like 2. Where a drive is named,
    // devinfo's low byte gives the letter, 0 for A, 1 for B and 2 for C, even with the top bit set
    // as in 0x8101. Code 13 with the top bit set (-32768 as an int) and code 40 with 0x8000 give
    // "Device error", while code 13 without it gives "Unknown error".
    const Case cases[] = {
        {0, 2, "Write protect error writing drive C"},
        {2, 0, "Not ready error reading drive A"},
        {0x1302, 0, "Not ready error reading drive A"}, // only the low byte counts
        {1, 0, "Unknown unit (source of error not known)"},
        {5, 0, "Length of \"drive request structure\" is bad"},
        {9, 0, "Printer out of paper"},
        {12, 0x8101, "General Failure error reading drive B"},
        {13, -32768, "Device error"},
        {40, 0x8000, "Device error"},
        {13, 3, "Unknown error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appcriterrtext(c.code, c.devinfo), c.text) << c.code;
}

} // namespace
