// The file picker on a real directory tree under /tmp, walked through the PC name space.
#include "keyboard_fixture.h"
#include "platform/pcnames.h"
#include "tests/support/tempdir.h"
#include "toolkit/toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FilePicker : public KeyTest {
  protected:
    void SetUp() override {
        KeyTest::SetUp();
        pcroot = "C:\\TMP\\" + upper(root.filename().string()) + "\\";
        twpickmax = 500;
    }
    void TearDown() override {
        if (twactivewin) twcloseall();
        fs::current_path(cwd);
        twpickmax = 500;
        twerror = 0;
        KeyTest::TearDown();
    }
    static std::string upper(std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    void file(const std::string& rel) { std::ofstream(root / rel) << "x"; }
    void dir(const std::string& rel) { fs::create_directories(root / rel); }

    // The list as shown: the text of each interior row of the window at rows 1.., left 10.
    void snaplist(std::vector<std::string>* into) {
        con->pushaction([into](platform::HeadlessConsole& c) {
            into->clear();
            for (int r = 2; r < 24 && c.ch(r, 10) != 0xC0; ++r) {
                std::string t = c.text(r, 11, 40);
                t = t.substr(0, t.find('\xB3'));
                while (!t.empty() && t.back() == ' ')
                    t.pop_back();
                into->push_back(t);
            }
            // The window may have spare rows below the last entry.
            while (!into->empty() && into->back().empty())
                into->pop_back();
        });
    }
    void snaptitle(std::string* into) {
        con->pushaction([into](platform::HeadlessConsole& c) { *into = c.row(1); });
    }
    // Runs the picker with the list's top frame on row 1 and the cursor on row 0.
    char* pick(const std::string& asked, int right = -1) {
        twsetpos(0, 0);
        return twpickfile(1, 10, 0, right, 0, (0x17L << 16) | 0x1F, 0x70, 1, asked.c_str(),
                          nullptr);
    }

    support::TempDir tmp{"opalPick"};
    const fs::path root = tmp.path();
    const fs::path cwd = fs::current_path();
    std::string pcroot;
};

TEST_F(FilePicker, ListsDirectoriesFirstThenMatchingFilesWithoutExtension) {
    dir("b");
    dir("A");
    file("zed.trx");
    file("Alpha.TRX");
    file("notes.txt");
    file("zed.idx");
    std::vector<std::string> shown;
    std::string title;
    snaplist(&shown);
    con->pushkeys({'a' | 0x1E00, 'a' | 0x1E00, KC_ENTER}); // A\ first, then ALPHA
    char* got = pick(pcroot + "*.trx");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(twerror, 0);
    EXPECT_EQ(std::string(got), pcroot + "ALPHA");
    EXPECT_EQ(shown, (std::vector<std::string>{"..\\", ".\\", "A\\", "B\\", "ALPHA", "ZED"}));
    EXPECT_EQ(fs::current_path(), cwd);

    // In a window wide enough for it, the directory and pattern in upper case are the title.
    snaptitle(&title);
    con->pushkey(KC_ESC);
    EXPECT_EQ(pick(pcroot + "*.trx", 75), nullptr);
    EXPECT_NE(title.find(pcroot + "*.TRX"), std::string::npos) << title;
}

TEST_F(FilePicker, WalksIntoMixedCaseDirectoriesAndBackUp) {
    dir("Music/Rock");
    file("Music/Rock/Heavy.trx");
    file("Music/Jazz.TRX");
    std::vector<std::string> first, inside, back;
    snaplist(&first);
    con->pushkeys({KC_END, KC_ENTER}); // MUSIC\ is the last entry here
    snaplist(&inside);
    con->pushkeys({KC_HOME, KC_ENTER}); // ..\ back up
    snaplist(&back);
    con->pushkeys({KC_END, KC_ENTER, KC_END, KC_UP, KC_ENTER}); // MUSIC\ then ROCK\  .
    con->pushkeys({KC_END, KC_ENTER});                          // HEAVY
    char* got = pick(pcroot + "*.TRX");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), pcroot + "MUSIC\\ROCK\\HEAVY");
    EXPECT_EQ(first, (std::vector<std::string>{"..\\", ".\\", "MUSIC\\"}));
    EXPECT_EQ(inside, (std::vector<std::string>{"..\\", ".\\", "ROCK\\", "JAZZ"}));
    EXPECT_EQ(back, first);
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(FilePicker, MoreEntriesThanAPageScrollAndStopAtTwentyThree) {
    for (int i = 0; i < 40; ++i)
        file("Song" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".trx");
    int bottom = -1;
    con->pushaction([&](platform::HeadlessConsole& c) {
        for (int r = 1; r < 25; ++r)
            if (c.ch(r, 10) == 0xC0) bottom = r;
    });
    std::vector<std::string> shown;
    con->pushkey(KC_END);
    snaplist(&shown);
    con->pushkey(KC_ENTER);
    char* got = pick(pcroot + "*.TRX");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), pcroot + "SONG39");
    EXPECT_EQ(bottom, 23);
    // 42 entries in 21 rows: End shows the page that ends with the last one.
    ASSERT_EQ(shown.size(), 21u);
    EXPECT_EQ(shown.front(), "SONG19");
    EXPECT_EQ(shown.back(), "SONG39");
}

TEST_F(FilePicker, ParentTwiceFromTwoLevelsDownListsTheRoot) {
    // The tree is C:\TMP\<dir>: its parent's parent is the root, which has no parent entry.
    std::string screen, title;
    con->pushkeys({KC_HOME, KC_ENTER, KC_HOME, KC_ENTER});
    con->pushaction([&](platform::HeadlessConsole& c) {
        for (int r = 2; r < 24; ++r)
            screen += c.row(r);
    });
    snaptitle(&title);
    con->pushkey(KC_ESC);
    EXPECT_EQ(pick(pcroot + "*.TRX", 75), nullptr);
    EXPECT_EQ(twerror, 1);
    EXPECT_NE(title.find("C:\\*.TRX"), std::string::npos) << title;
    EXPECT_NE(screen.find("TMP\\"), std::string::npos);
    EXPECT_EQ(screen.find(".\\"), std::string::npos);
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(FilePicker, RelativeNamesUseTheCurrentDirectory) {
    dir("Data");
    file("Data/Rock.trx");
    fs::current_path(root);
    con->pushkeys({KC_END, KC_ENTER});
    char* got = pick("data\\*.trx");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), pcroot + "DATA\\ROCK");
    // A pattern with no directory part lists the current directory.
    con->pushkeys({KC_END, KC_ENTER, KC_ESC});
    EXPECT_EQ(pick("*.*"), nullptr); // DATA\ chosen, then Esc
    EXPECT_EQ(fs::current_path(), root);
}

TEST_F(FilePicker, ErrorsLeaveTheCurrentDirectoryAlone) {
    EXPECT_EQ(pick(pcroot + "NOWHERE\\*.TRX"), nullptr);
    EXPECT_EQ(twerror, 26);
    EXPECT_EQ(pick("D:\\*.TRX"), nullptr);
    EXPECT_EQ(twerror, 26);
    twpickmax = 0; // nothing may be listed
    EXPECT_EQ(pick(pcroot + "*.TRX"), nullptr);
    EXPECT_EQ(twerror, 24);
    EXPECT_EQ(twactivewin, nullptr);
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(FilePicker, TheEntryLimitCutsTheListDirectoriesFirst) {
    dir("one");
    dir("two");
    file("a.trx");
    file("b.trx");
    twpickmax = 4;
    std::vector<std::string> shown;
    snaplist(&shown);
    con->pushkey(KC_ESC);
    EXPECT_EQ(pick(pcroot + "*.TRX"), nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"..\\", ".\\", "ONE\\", "TWO\\"}));
}

} // namespace
