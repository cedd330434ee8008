// The help file shipped with spinfile: compiled from help/spinfile.help, it holds a text
// for every help category the program makes current, and every page fits the help window
// that category opens in, as the help window writes it.
#include "tests/support/tempdir.h"
#include "tests/unit/toolkit/keyboard_fixture.h"
#include "toolkit/helpfile.h"
#include "toolkit/toolkit.h"
#include "tools/helpcompile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rect {
    int top, left, bottom, right;
};

// Help window rectangles (single-line frame) the program sets while each category is
// current. Categories not listed use only the normal window.
const Rect normalWindow{3, 8, 21, 71};
const Rect smallWindow{6, 18, 18, 61};

const std::map<int, std::vector<Rect>>& windowsbycategory() {
    static const std::map<int, std::vector<Rect>> table = {
        {9, {smallWindow}},  // Quit on the bar, Yes and No
        {14, {smallWindow}}, // File / Count
        {15, {smallWindow}}, // File / Drive
        {18, {smallWindow}}, // File / About
        // The album view places help under each item of its menus.
        {20, {{5, 32, 13, 62}, {6, 32, 14, 62}}}, // Current and Matching / Printer
        {21, {{6, 29, 13, 59}, {7, 29, 14, 59}}}, // Current and Matching / File
        {22, {{7, 32, 15, 62}, {8, 32, 16, 62}}}, // Current and Matching / Rolodex
        {25, {{1, 1, 8, 42}}},                    // Pg 1
        {26, {{1, 7, 9, 48}}},                    // Pg 2
        {27, {{1, 13, 8, 43}}},                   // Next
        {28, {{1, 19, 8, 49}}},                   // Prev
        {29, {{1, 25, 10, 66}}},                  // First
        {30, {{1, 32, 10, 74}}},                  // Last
        {31, {{1, 38, 10, 73}, {1, 39, 9, 74}}},  // Edit, and after an edit
        {32, {{1, 8, 10, 51}}},                   // Delete
        {33, {{1, 16, 18, 58}}},                  // Print
        {34, {{3, 30, 10, 60}}},                  // Print / Current
        {35, {{4, 31, 11, 61}}},                  // Print / Matching
        {36, {{1, 37, 7, 64}}},                   // Find
        {37, {{1, 37, 8, 64}}},                   // Scan
        {38, {{1, 45, 7, 70}}},                   // Quit
    };
    return table;
}

// What a page may hold: lines, and characters on a line. The help window starts a line
// with a line feed, so a line as wide as the interior would push the cursor onto the next
// row and leave a blank line (or scroll the page on its last row): one cell stays free.
struct Room {
    int lines, width;
    bool indicator; // the window is wide enough to show PgUp/PgDn on its frame
};

Room roomof(int category) {
    const auto& table = windowsbycategory();
    auto it = table.find(category);
    std::vector<Rect> rects = it == table.end() ? std::vector<Rect>{normalWindow} : it->second;
    Room room{1000, 1000, true};
    for (const Rect& r : rects) {
        room.lines = std::min(room.lines, r.bottom - r.top - 1);
        room.width = std::min(room.width, r.right - r.left - 2);
        room.indicator = room.indicator && r.right - r.left + 1 >= 61;
    }
    return room;
}

std::string shippedfile() {
    std::ifstream in(OPAL_HELP_SOURCE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string out, error;
    EXPECT_TRUE(in.good() || in.eof()) << "cannot read " << OPAL_HELP_SOURCE;
    EXPECT_TRUE(helpcompile(text.str(), out, error)) << error;
    return out;
}

HelpReader readerover(const std::string& file) {
    return HelpReader([&file](int64_t at, void* buf, size_t n) -> long {
        if (at >= static_cast<int64_t>(file.size())) return 0;
        size_t k = std::min(n, file.size() - static_cast<size_t>(at));
        std::memcpy(buf, file.data() + at, k);
        return static_cast<long>(k);
    });
}

// Every page of the category text starting at start, as the help window reads them.
std::vector<HelpPage> pagesat(HelpReader& reader, uint32_t start) {
    std::vector<HelpPage> pages;
    for (int p = 0;; ++p) {
        int shown = -1;
        pages.push_back(reader.readpage(start, p, &shown));
        if (shown != p || !pages.back().more || p > 100) break;
    }
    return pages;
}

// The text a line shows on the screen, and the references it offers.
std::string shown(const HelpTextLine& line, std::vector<std::string>* refs) {
    std::string text;
    for (const HelpSegment& seg : helpsplitline(line.text)) {
        text += seg.text;
        if (seg.reference && refs) refs->push_back(seg.text);
    }
    return text;
}

// Why the pages do not fit room, or "" when they do.
std::string misfit(const std::vector<HelpPage>& pages, const Room& room) {
    if (pages.size() > 1 && !room.indicator)
        return "has " + std::to_string(pages.size()) +
               " pages in a window too narrow to show PgUp/PgDn";
    for (size_t p = 0; p < pages.size(); ++p) {
        const HelpPage& page = pages[p];
        std::string where = "page " + std::to_string(p + 1);
        if (static_cast<int>(page.lines.size()) > room.lines)
            return where + " has " + std::to_string(page.lines.size()) + " lines, room for " +
                   std::to_string(room.lines);
        for (const HelpTextLine& line : page.lines) {
            if (!line.ended) return where + ": a line longer than the reader takes";
            std::string text = shown(line, nullptr);
            if (static_cast<int>(text.size()) > room.width)
                return where + ": \"" + text + "\" is wider than " + std::to_string(room.width);
        }
    }
    return "";
}

TEST(ShippedHelp, EveryCategoryHasTextThatFitsItsWindow) {
    const std::string file = shippedfile();
    HelpReader reader = readerover(file);
    for (int category = 1; category <= 39; ++category) {
        SCOPED_TRACE("category " + std::to_string(category));
        uint32_t start = 0;
        ASSERT_TRUE(reader.findcategory(category, &start)) << "no text";
        std::vector<HelpPage> pages = pagesat(reader, start);
        bool text = false;
        for (const HelpTextLine& line : pages.front().lines)
            text = text || shown(line, nullptr).find_first_not_of(' ') != std::string::npos;
        EXPECT_TRUE(text) << "first page is empty";
        EXPECT_EQ(misfit(pages, roomof(category)), "");
    }
}

TEST(ShippedHelp, EveryReferenceLeadsToATopicThatFitsTheSameWindow) {
    const std::string file = shippedfile();
    HelpReader reader = readerover(file);
    int references = 0;
    for (int category = 1; category <= 39; ++category) {
        uint32_t start = 0;
        if (!reader.findcategory(category, &start)) continue; // reported by the test above
        std::vector<HelpPage> pages = pagesat(reader, start);
        for (size_t p = 0; p < pages.size(); ++p) {
            std::vector<std::string> refs;
            for (const HelpTextLine& line : pages[p].lines)
                shown(line, &refs);
            SCOPED_TRACE("category " + std::to_string(category) + " page " + std::to_string(p + 1));
            EXPECT_LE(refs.size(), helpRefMax);
            references += static_cast<int>(refs.size());
            for (const std::string& name : refs) {
                uint32_t target = 0;
                ASSERT_TRUE(reader.findname(name, &target)) << "^" << name << "^ leads nowhere";
                // Following a reference keeps the window it was chosen in.
                EXPECT_EQ(misfit(pagesat(reader, target), roomof(category)), "")
                    << "^" << name << "^ opens in this window";
            }
        }
    }
    EXPECT_GT(references, 0);
}

TEST(ShippedHelp, TheFitCheckCatchesTextTooBigForItsWindow) {
    // The limits above are only worth something if a text that breaks them is caught.
    std::string out, error;
    ASSERT_TRUE(helpcompile(".topic 38 Leaving the view\n"
                            "Quit goes back to the main menu.\n"
                            ".topic 9 Quitting\n"
                            "one\n.page\ntwo\n"
                            ".topic 1 Opaltune\n" +
                                std::string(61, 'x') + "\n",
                            out, error))
        << error;
    HelpReader reader = readerover(out);
    uint32_t start = 0;
    ASSERT_TRUE(reader.findcategory(38, &start));
    EXPECT_NE(misfit(pagesat(reader, start), roomof(38)), ""); // 31 characters, room for 23
    ASSERT_TRUE(reader.findcategory(9, &start));
    EXPECT_NE(misfit(pagesat(reader, start), roomof(9)), ""); // two pages, no indicator
    ASSERT_TRUE(reader.findcategory(1, &start));
    EXPECT_EQ(misfit(pagesat(reader, start), roomof(1)), ""); // 61 fits the normal window
    EXPECT_NE(misfit(pagesat(reader, start), roomof(33)), "");
}

// The help window itself, on the headless console: every page of every category, in every
// window it opens in, shows its lines one to a row from the top, nothing wrapped or
// scrolled away.
class ShippedHelpWindow : public KeyTest {
  protected:
    void SetUp() override {
        KeyTest::SetUp();
        bytes = shippedfile();
        std::string path = (dir / "SPINFILE.HLP").string();
        std::ofstream(path, std::ios::binary) << bytes;
        ASSERT_LT(path.size(), sizeof file);
        std::strcpy(file, path.c_str());
        ASSERT_EQ(twhelpinit(file, KC_F1, (0x1EL << 16) | 0x1F, 0x1A, 0x70, nullptr), 0);
        twesc = 0;
    }
    void TearDown() override {
        twhelpclear();
        twhelpinit(nullptr, 0, 0, 0, 0, nullptr);
        twhelp = HelpRecord{};
        twhelpcurrent = 0;
        twesc = 1;
        KeyTest::TearDown();
    }

    support::TempDir tmp{"opalHelpText"};
    const std::filesystem::path dir = tmp.path();
    std::string bytes;
    char file[512] = {};
};

TEST_F(ShippedHelpWindow, EveryPageShowsWholeInItsWindow) {
    HelpReader reader = readerover(bytes);
    for (int category = 1; category <= 39; ++category) {
        uint32_t start = 0;
        if (!reader.findcategory(category, &start)) continue; // reported above
        std::vector<HelpPage> pages = pagesat(reader, start);
        const auto& table = windowsbycategory();
        auto it = table.find(category);
        for (const Rect& r : it == table.end() ? std::vector<Rect>{normalWindow} : it->second) {
            SCOPED_TRACE("category " + std::to_string(category) + " in the window at row " +
                         std::to_string(r.top) + ", column " + std::to_string(r.left));
            const int rows = r.bottom - r.top - 1, cols = r.right - r.left - 1;
            std::vector<std::vector<std::string>> seen(pages.size());
            for (size_t p = 0; p < pages.size(); ++p) {
                std::vector<std::string>* into = &seen[p];
                con->pushaction([=](platform::HeadlessConsole& c) {
                    for (int row = 0; row < rows; ++row)
                        into->push_back(c.text(r.top + 1 + row, r.left + 1, cols));
                });
                con->pushkey(p + 1 < pages.size() ? KC_PGDN : KC_ESC);
            }
            ASSERT_EQ(twhelpwindow(r.top, r.left, r.bottom, r.right, 0, 0), 0);
            ASSERT_EQ(twhelpcat(category), 0);
            twhelpshow();
            for (size_t p = 0; p < pages.size(); ++p) {
                std::vector<std::string> want;
                for (const HelpTextLine& line : pages[p].lines) {
                    std::string text = shown(line, nullptr).substr(0, cols);
                    want.push_back(text + std::string(cols - text.size(), ' '));
                }
                want.resize(std::max<size_t>(rows, want.size()), std::string(cols, ' '));
                want.resize(rows);
                EXPECT_EQ(seen[p], want) << "page " << p + 1;
            }
        }
    }
}

} // namespace
