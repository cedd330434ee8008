// The song list's Print key: the lines on the printer with a page break every 53 lines after
// the first 54, or appended to a file with a form feed before them.
#include "output/report.h"
#include "output_fixture.h"

namespace {

using namespace outputtest;

class SongOut : public OutputTest {
  protected:
    // Each line is a text ending in a time and a band, and lines keeps pointers into the texts'
    // own buffers, so texts must not change once lines is built.
    void SetUp() override {
        OutputTest::SetUp();
        twesc = 1; // as in the song list
        for (int i = 0; i < 120; ++i)
            texts.push_back("    Song " + std::to_string(i) + " - 3:05 (Band)");
        for (std::string& t : texts)
            lines.push_back(t.data());
        // The null entry closes the list handed to catsongout.
        lines.push_back(nullptr);
    }
    void TearDown() override {
        twesc = 0;
        OutputTest::TearDown();
    }
    std::vector<std::string> texts;
    std::vector<char*> lines;
};

TEST_F(SongOut, OnThePrinterPagesOf54ThenOf53Lines) {
    con->pushkey('p');
    catsongout(lines.data());
    const std::string top = "\r\n\r\n\r\n\r\n\r\n\r\n";
    std::vector<std::string> want = {"\f", top};
    for (int i = 0; i < 120; ++i) {
        want.push_back(texts[static_cast<size_t>(i)]);
        want.push_back("\r\n");
        if (i == 53 || i == 106) {
            want.push_back("\f");
            want.push_back(top);
        }
    }
    want.push_back("\f");
    EXPECT_EQ(pieces(printer.bytes), want);
    // The pieces helper also keeps a tail sent without its NUL, so this checks that the closing
    // form feed was sent with its NUL too.
    EXPECT_EQ(printer.bytes.back(), '\0');
    EXPECT_EQ(printer.finished, 1) << "the run's end reached the port";
    EXPECT_EQ(twopencount, 0);
}

TEST_F(SongOut, IntoAFileWhoseNameReplacesTheOldOneAsItIsTyped) {
    // The file gets a form feed and CRLF once before the songs, then each song with CRLF, and no
    // NULs.
    std::string want = "\f\r\n";
    for (const std::string& t : texts)
        want += t + "\r\n";
    con->pushkey('f');
    // The prompt shows the old name OUT.FIL, and the first typed 's' replaces it, so "songs.txt"
    // typed in lower case comes out as SONGS.TXT and becomes the new default name.
    onkey(
        [](platform::HeadlessConsole& c) {
            EXPECT_TRUE(c.find("Enter File to Append Songs:"));
            EXPECT_TRUE(c.find("OUT.FIL"));
        },
        's');
    for (char ch : std::string("ongs.txt"))
        con->pushkey(ch);
    onkey([](platform::HeadlessConsole& c) { EXPECT_TRUE(c.find("SONGS.TXT")); }, KC_ENTER);
    catsongout(lines.data());
    EXPECT_EQ(readfile(dir / "SONGS.TXT"), want);
    EXPECT_STREQ(appconfig.defaultFileName, "SONGS.TXT");
    EXPECT_EQ(printer.bytes, "");
    EXPECT_EQ(twopencount, 0);
}

TEST_F(SongOut, EscLeavesTheMenuAndThePrompt) {
    // Esc at the menu sends nothing; the second run chooses the file and then leaves at the
    // prompt, so every queued key is used and no file appears.
    con->pushkey(KC_ESC);
    catsongout(lines.data());
    con->pushkey('f');
    onkey([](platform::HeadlessConsole& c) { EXPECT_TRUE(c.find("Enter File to Append Songs:")); },
          KC_ESC);
    catsongout(lines.data());
    EXPECT_EQ(printer.bytes, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT.FIL"));
    EXPECT_EQ(twopencount, 0);
    EXPECT_EQ(con->scriptleft(), 0u);
}

} // namespace
