// The fatal exits as the process ends: exit code and the message on standard error.
#include "engine/cbt/cbt.h"
#include "engine/isam/isam.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// gtest matches standard error with a regular expression: quote the text exactly.
std::string literal(const std::string& text) {
    // Puts a backslash before every regex metacharacter in the set, so the expected text matches
    // only itself: ".TRX" becomes "\.TRX", and each backslash of the path is doubled.
    std::string out;
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}", c)) out += '\\';
        out += c;
    }
    return out;
}

// The expected text is built in the parent. twerror is set only long enough to read twerrmsg and
// is then cleared. The child sets it again before appfatal, which must print exactly that text and
// exit with code 1.
TEST(FatalExitDeathTest, WindowingErrorGivesTheToolkitText) {
    // The threadsafe style re-runs the test binary for the child instead of forking the current
    // state, so the child repeats the setup steps written before EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string expected = std::string("\n\aAbnormal program termination!\nWindowing Error: ");
    twerror = TW_NOTFOUND;
    expected += std::string(twerrmsg()) + "\n";
    twerror = 0;
    EXPECT_EXIT(
        {
            platform::HeadlessScope con;
            twvideoinit();
            twerror = TW_NOTFOUND;
            appfatal(EXIT_WINDOWING);
        },
        ::testing::ExitedWithCode(1), "^" + literal(expected) + "$");
}

TEST(FatalExitDeathTest, DatabaseErrorGivesTheEngineTexts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The name is set outside the death statement: the re-run child executes this line too, so
    // both sides see it, and the message adds ".TRX" to it in quotes.
    std::strcpy(appconfig.defaultDatabase, "C:\\MUSIC\\ROCK");
    std::string plain = std::string("\n\aAbnormal program termination!\nDatabase Error.\n") +
                        isamerrstr(ISAME_IOERROR) + ": \"C:\\MUSIC\\ROCK.TRX\"\n";
    EXPECT_EXIT(
        {
            platform::HeadlessScope con;
            twvideoinit();
            isamerror = ISAME_IOERROR;
            appfatal(EXIT_DATABASE);
        },
        ::testing::ExitedWithCode(4), "^" + literal(plain) + "$");
    // For ISAME_CBTERROR no file is named. The text starts with ": ", then adds the cbt-level
    // error, function and context texts for the codes 3, 2 and 4 set in the child.
    std::string lower = std::string("\n\aAbnormal program termination!\nDatabase Error.\n: ") +
                        isamerrstr(ISAME_CBTERROR) + "\n" + cberrorstr(3) +
                        " in function: " + cbfunctionstr(2) + "\nError: " + cbcontextstr(4) + "\n";
    EXPECT_EXIT(
        {
            platform::HeadlessScope con;
            twvideoinit();
            isamerror = ISAME_CBTERROR;
            cberror = 3;
            cbfunction = 2;
            cbcontext = 4;
            appfatal(EXIT_DATABASE);
        },
        ::testing::ExitedWithCode(4), "^" + literal(lower) + "$");
}

} // namespace
