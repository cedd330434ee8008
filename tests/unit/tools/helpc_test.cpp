// The help compiler: exact bytes for a small source, the refusals, and a file the help
// reader finds its way through.
#include "toolkit/helpfile.h"
#include "tools/helpcompile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

// Builds one 36-byte index record: the topic number as two little-endian bytes, the name padded
// with NULs to 30 bytes, then the offset as four little-endian bytes. For example, 300 gives the
// bytes 0x2C 0x01.
std::string record(int number, const std::string& name, uint32_t offset) {
    std::string r;
    r += static_cast<char>(number & 0xFF);
    r += static_cast<char>(number >> 8);
    r += name + std::string(30 - name.size(), '\0');
    for (int i = 0; i < 4; ++i)
        r += static_cast<char>((offset >> (8 * i)) & 0xFF);
    return r;
}

TEST(HelpCompiler, SmallSourceGivesExactBytes) {
    // The expected bytes show several rules. The .rem line and the CRLF ending are accepted and
    // leave no trace. The empty line and the blank-only line are dropped. .page becomes *P and a
    // leading ".." keeps one dot. The spaces around "Second" are trimmed.
    const std::string source = ".rem a comment\r\n"
                               ".topic 300 First one\n"
                               "Line one, see ^Second^.\n"
                               "\n"
                               ".page\n"
                               "..dotted ^^ caret\n"
                               "   \n"
                               ".topic 2   Second  \n"
                               "Back to ^First one^.";
    std::string out, error;
    ASSERT_TRUE(helpcompile(source, out, error)) << error;

    const std::string head = "*I Opaltune help file\r\n";
    const std::string text1 = "Line one, see ^Second^.\r\n*P\r\n.dotted ^^ caret\r\n*E\r\n";
    const std::string text2 = "Back to ^First one^.\r\n*E\r\n";
    // Texts follow the 23-byte header and three 36-byte records: two topics and a closing record
    // with number 0 and offset 0xFFFFFFFF. So the first text starts at 23 + 108 = 131.
    uint32_t first = static_cast<uint32_t>(head.size() + 3 * 36);
    // Each topic's text ends in *E. The second record's offset is therefore 131 plus the length of
    // text1.
    std::string want = head + record(300, "First one", first) +
                       record(2, "Second", first + static_cast<uint32_t>(text1.size())) +
                       record(0, "", 0xFFFFFFFF) + text1 + text2;
    EXPECT_EQ(out, want);
}

TEST(HelpCompiler, RefusesWhatTheHelpWindowCannotShow) {
    struct Case {
        std::string source, message;
    } cases[] = {
        {"text first\n.topic 1 A\n", "line 1: text before the first topic"},
        {".topic 1 A\n" + std::string(80, 'x') + "\n", "line 2: a text line has at most 79"},
        {".topic 1 A\n*Page\n", "line 2: a text line may not start with *P"},
        {".topic 1 A\nopen ^ref\n", "line 2: a cross-reference is not closed"},
        {".topic 1 A\nsee ^B^\n", "line 2: no topic is named \"B\""},
        {".topic 1 A\n.topic 1 B\n", "line 2: topic number 1 is used twice"},
        {".topic 1 A\n.topic 2 A\n", "line 2: topic name \"A\" is used twice"},
        {".topic 0 A\n", "line 1: topic numbers run from 1 to 32767"},
        {".topic 40000 A\n", "line 1: topic numbers run from 1 to 32767"},
        {".topic 1\n", "line 1: a topic needs a number and a name"},
        {".topic 1 " + std::string(30, 'n') + "\n", "line 1: a topic name has at most 29"},
        {".topic 1 A\ntext\n.page\n\n", "line 4: topic 1 ends with an empty page"},
        {".topic 1 A\n.bold\n", "line 2: unknown directive"},
        {"", "line 0: no topics"},
    };
    for (const Case& c : cases) {
        // Every refusal must leave out exactly as it was. The "untouched" marker makes any partial
        // write visible.
        std::string out = "untouched", error;
        EXPECT_FALSE(helpcompile(c.source, out, error)) << c.source;
        // rfind at position 0 succeeds only when error begins with the message, so any text after
        // the prefix is allowed.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(out, "untouched");
    }
    // Thirty references fit on a page; the thirty-first does not, but a new page starts
    // counting again.
    std::string refs = ".topic 1 A\n";
    for (int i = 0; i < 30; ++i)
        refs += "^A^\n";
    std::string out, error;
    EXPECT_TRUE(helpcompile(refs, out, error)) << error;
    EXPECT_TRUE(helpcompile(refs + ".page\n^A^\n", out, error)) << error;
    EXPECT_FALSE(helpcompile(refs + "^A^\n", out, error));
    EXPECT_EQ(error, "line 32: a page holds at most 30 cross-references");
}

TEST(HelpCompiler, TheReaderFindsTopicsPagesAndReferences) {
    std::string out, error;
    ASSERT_TRUE(helpcompile(".topic 7 Printing\none\n.page\ntwo\n.page\nthree ^Tools^\n"
                            ".topic 8 Tools\nrebuild\n",
                            out, error))
        << error;
    // Serves reads from the compiled bytes in memory. It returns 0 at or past the end, otherwise
    // up to n bytes.
    HelpReader reader([&](int64_t at, void* buf, size_t n) -> long {
        if (at >= static_cast<int64_t>(out.size())) return 0;
        size_t k = std::min(n, out.size() - static_cast<size_t>(at));
        std::memcpy(buf, out.data() + at, k);
        return static_cast<long>(k);
    });
    uint32_t printing = 0, tools = 0, byname = 0;
    // Topics are found by their .topic number. Number 9 was never defined, so that lookup fails.
    ASSERT_TRUE(reader.findcategory(7, &printing));
    ASSERT_TRUE(reader.findcategory(8, &tools));
    EXPECT_FALSE(reader.findcategory(9, &byname));
    ASSERT_TRUE(reader.findname("Tools", &byname));
    EXPECT_EQ(byname, tools);
    // Name lookup is case-sensitive: "tools" does not match the topic "Tools".
    EXPECT_FALSE(reader.findname("tools", &byname));

    int shown = -1;
    // Pages count from 0, so page 2 is the third and last page of Printing, and more is false.
    HelpPage p = reader.readpage(printing, 2, &shown);
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(p.more);
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0].text, "three ^Tools^");
    p = reader.readpage(printing, 0, &shown);
    // Page 0 of three has pages after it, so more is set.
    EXPECT_TRUE(p.more);
    EXPECT_EQ(p.lines[0].text, "one");
    p = reader.readpage(printing, 9, &shown); // past the end: the last page
    EXPECT_EQ(shown, 2);
    p = reader.readpage(tools, 0, &shown);
    EXPECT_EQ(p.lines[0].text, "rebuild");
    EXPECT_FALSE(p.more);
}

} // namespace
