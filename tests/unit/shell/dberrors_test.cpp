/*
 * Checks the database error boxes: which text they show, which base name they put in it, and which
 * global state they restore once the box is closed. The headless console runs a scripted action
 * when a key is awaited. That action copies the box's text off the screen and answers with Enter.
 * A script that runs dry throws, so reading an extra key fails the test.
 */
#include "config/factory.h"
#include "engine/cbt/cbt.h"
#include "engine/isam/isam.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "tests/support/tempdir.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class DbErrors : public ::testing::Test {
  protected:
    // The configured database is C:\MUSIC\ROCK, so the messages are expected to show the base name
    // "ROCK". Both error codes start at zero.
    void SetUp() override {
        twvideoinit();
        appconfig = cfgfactoryblock();
        twflushkeys();
        twhotkeyclear();
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("key script ran dry"); });
        setdatabase("C:\\MUSIC\\ROCK");
        isamerror = 0;
        cberror = 0;
    }
    // Puts back the globals the error boxes read or change, so one test's box cannot affect the
    // next.
    void TearDown() override {
        twcloseall();
        isamerror = 0;
        cberror = 0;
        breakexit = 1;
        twesc = 0;
        curdb = nullptr;
    }
    static void setdatabase(const std::string& name) {
        // Copies at most the field size minus one bytes, so the last byte of the field is never
        // written.
        std::strncpy(appconfig.defaultDatabase, name.c_str(), sizeof appconfig.defaultDatabase - 1);
    }
    // The box's text as the screen shows it when the key that closes it is read.
    std::string shown(void (*show)()) {
        std::string text;
        // Scans the 25 rows for the first one with two 0xB3 border bars and takes what lies
        // between them, minus the bar and one padding space on each side. For example, in "│ Hi │"
        // the bars are at 0 and 5, so the text is substr(2, 3) = "Hi ", and the loop below trims
        // it to "Hi".
        con->pushaction([&text](platform::HeadlessConsole& c) {
            for (int r = 0; r < 25 && text.empty(); ++r) {
                std::string row = c.row(r);
                size_t a = row.find('\xB3'), b = row.rfind('\xB3');
                if (a != std::string::npos && b > a) text = row.substr(a + 2, b - a - 2);
            }
            c.pushkey(KC_ENTER);
        });
        show();
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
    platform::HeadlessScope con;
};

TEST_F(DbErrors, BaseNames) {
    EXPECT_EQ(appbasename("C:\\MUSIC\\ROCK"), "ROCK");
    EXPECT_EQ(appbasename("C:ROCK.TRX"), "ROCK");
    EXPECT_EQ(appbasename("ROCK"), "ROCK");
    EXPECT_EQ(appbasename(""), "");
}

TEST_F(DbErrors, ReportNamesTheActionAndTheDatabase) {
    isamerror = ISAME_IOERROR;
    // These start opposite to the values the report leaves behind, which shows that appdberror
    // itself sets breakexit to 1 and twesc to 0. It also hides the cursor and closes its window.
    breakexit = 0;
    twesc = 1;
    EXPECT_EQ(shown([] { appdberror(5); }),
              std::string("Unable to Create \"ROCK\": ") + isamerrstr(ISAME_IOERROR));
    EXPECT_EQ(breakexit, 1);
    EXPECT_EQ(twesc, 0);
    EXPECT_EQ(con->cursorshape(), platform::CursorShape::Hidden);
    EXPECT_EQ(twopencount, 0);

    // From the lower level: its own text, not "Error from cbt level".
    isamerror = ISAME_CBTERROR;
    // With ISAME_CBTERROR as the error, the shown reason comes from cberrorstr(cberror), not from
    // the generic text for that error.
    cberror = 3;
    std::string text = shown([] { appdberror(3); });
    EXPECT_EQ(text, std::string("Error Adding Record to \"ROCK\": ") + cberrorstr(3));
    EXPECT_EQ(text.find(isamerrstr(ISAME_CBTERROR)), std::string::npos);
}

TEST_F(DbErrors, ShortTextAndIndexMessage) {
    twsetpos(5, 10);
    isamerror = ISAME_FILENOTFOUND;
    EXPECT_EQ(shown(appisamerror), isamerrstr(ISAME_FILENOTFOUND));
    EXPECT_EQ(shown(appindexerror), isamerrstr(ISAME_FILENOTFOUND));
    isamerror = ISAME_CBTERROR;
    cberror = 2;
    EXPECT_EQ(shown(appisamerror), cberrorstr(2));
    isamerror = ISAME_CORRUPTINDEX;
    EXPECT_EQ(shown(appindexerror), "Corrupt or Missing Index. Use \"Rebuild\"");
}

TEST_F(DbErrors, DatabaseHandleCheck) {
    support::TempDir tmp{"opal-dbcheck"};
    const std::string dir = tmp.path();
    std::string name = dir + "/ROCK";
    const char* fields[] = {"Title", nullptr};
    // A real database is created in a temporary directory. While the configured name matches it,
    // the check shows nothing and reads no key. Once the name points elsewhere, the handle error
    // box appears.
    curdb = isamcreate(name.c_str(), 512, fields);
    ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
    setdatabase(name);
    appcheckdb(); // the open one: nothing shown, no key read
    EXPECT_EQ(con->dryreads(), 0);
    setdatabase(dir + "/OTHER");
    EXPECT_EQ(shown(appcheckdb), "Error in Database Handle!");
    // Closes the database and shuts the ISAM layer down, so later tests start without an open
    // handle.
    EXPECT_EQ(isamclose(curdb), ISAM_OK);
    isamexit();
}

} // namespace
