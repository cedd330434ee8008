// The OS shell and the red error window, which also shows critical errors.
#include "configurator/osshell.h"
#include "configurator/startup.h"
#include "fixture.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using Shell = Configurator;

// Sets COMSPEC for the length of a test and afterwards puts back the earlier value, or removes the
// variable if there was none.
class ComspecScope {
  public:
    explicit ComspecScope(const char* value) {
        // The old value is copied into a std::string, because the pointer returned by getenv may
        // not stay valid after setenv.
        if (const char* old = std::getenv("COMSPEC")) old_ = old;
        ::setenv("COMSPEC", value, 1);
    }
    ~ComspecScope() {
        if (old_)
            ::setenv("COMSPEC", old_->c_str(), 1);
        else
            ::unsetenv("COMSPEC");
    }

  private:
    std::optional<std::string> old_;
};

TEST_F(Shell, RunsTheInterpreterAndPutsTheScreenBack) {
    // /bin/true exits at once with success, so no error window appears.
    ComspecScope comspec("/bin/true");
    twputstrat(5, 5, 0x1E, "the program's screen");
    twcursoroff();
    const std::vector<std::string> before = con->rows();
    cfgshell();
    // The console is suspended once while the interpreter runs and resumed once afterwards.
    EXPECT_EQ(con->suspends(), 1);
    EXPECT_EQ(con->resumes(), 1);
    EXPECT_EQ(con->rows(), before);
    // The cursor that was hidden beforehand stays hidden.
    EXPECT_EQ(con->cursorshape(), platform::CursorShape::Hidden);
}

TEST_F(Shell, AnInterpreterThatCannotStartIsReported) {
    ComspecScope comspec("/nonexistent/command");
    then(
        [&] {
            const std::string message = "The command interpreter could not be started.";
            const int len = static_cast<int>(message.size());
            // The message has 45 characters, so (45 + 4) / 2 = 24 and left = 16. The box starts at
            // column 16 and the text at column 18, after a blank.
            const int left = 40 - (len + 4) / 2; // centred on the message
            EXPECT_EQ(text(12, left + 1, len + 1), " " + message);
            EXPECT_EQ(attr(12, left + 2), 0x4F);
        },
        KC_ENTER);
    cfgshell();
    // The failure also rings the bell at least once.
    EXPECT_GE(con->bells(), 1);
}

TEST_F(Shell, CriticalErrorsShowInTheRedWindowAndFail) {
    // "Write protect error writing drive C": 35 characters, so columns 21-59.
    then(
        [&] {
            EXPECT_EQ(con->ch(11, 21), 0xDA);
            EXPECT_EQ(attr(11, 21), 0x4F);
            EXPECT_EQ(con->ch(13, 59), 0xD9);
            EXPECT_EQ(text(12, 22, 36), " Write protect error writing drive C");
            EXPECT_EQ(attr(12, 30), 0x4F);
            // Below the window, the shadow darkens the cell beneath it.
            EXPECT_EQ(attr(14, 25), 0x19); // the shadow
        },
        KC_ENTER);
    // Once Enter is typed, the handler returns 3.
    EXPECT_EQ(cfgcriterr(0, 2), 3);
    // After the handler returns, the window is gone from the screen.
    EXPECT_NE(text(12, 22, 13), " Write protec");
}

} // namespace
