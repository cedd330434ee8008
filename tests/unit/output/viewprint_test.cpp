// The record view's Print menu over a real database, in each of the view's modes: which
// albums Matching prints, and that the view is back on its album afterwards.
#include "catalogue/view.h"
#include "catalogue/view_internal.h"
#include "database_fixture.h"
#include "output/report.h"

namespace {

using namespace outputtest;

class ViewPrint : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        indexes();
        // In artist order; "Beatles" and "beatles" are one key.
        add({"Cream", "Abba", "beatles", "Bread", "Beatles"});
    }
    void TearDown() override {
        locateexact = locatescan = browsing = viewdate = 0;
        catsearchvalues = nullptr;
        DatabaseTest::TearDown();
    }
    // The view on the album of title through index, as a step of the view leaves it.
    void view(const char* index, const std::string& title) {
        curindex = isamindex(curdb, index);
        ASSERT_NE(curindex, nullptr);
        for (int r = isamfirst(curdb, curindex); r == ISAM_OK; r = isamnext(curdb, curindex)) {
            ASSERT_EQ(catload(curdb, curindex), ISAM_OK);
            if (catrecord.title == title) {
                ASSERT_EQ(isammark(curdb, curindex), ISAM_OK);
                return;
            }
        }
        FAIL() << title;
    }
};

TEST_F(ViewPrint, MatchingPrintsTheViewsAlbumsAndTheViewStaysOnItsAlbum) {
    const char* beatles[] = {"BEATLES", nullptr};
    const char* ea[] = {"ea", nullptr};
    struct Case {
        const char* what;
        int16_t* mode;
        IsamFields values;
        const char* index;
        std::string shown;
        std::vector<std::string> printed;
        std::string next; // the view's Next afterwards
    };
    const Case cases[] = {
        {"exact: every album of the key, from the first",
         &locateexact,
         beatles,
         "Artist",
         "Beatles album",
         {"beatles album", "Beatles album"},
         ""},
        {"scan: every album whose key holds the text",
         &locatescan,
         ea,
         "Artist",
         "beatles album",
         {"beatles album", "Beatles album", "Bread album", "Cream album"},
         "Beatles album"},
        {"browse: the whole index from the first",
         &browsing,
         nullptr,
         "Artist_Year",
         "Bread album",
         {"Abba album", "beatles album", "Beatles album", "Bread album", "Cream album"},
         "Cream album"},
        {"browse in date order: from the album on view",
         &viewdate,
         nullptr,
         "DateModified",
         "beatles album",
         {"beatles album", "Bread album", "Beatles album"},
         "Bread album"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        locateexact = locatescan = browsing = viewdate = 0;
        *c.mode = 1;
        if (c.mode == &viewdate) browsing = 1;
        catsearchvalues = c.values;
        view(c.index, c.shown);
        for (int tag : {28003, 28005}) {
            printer.bytes.clear();
            rptviewtag(tag);
            EXPECT_EQ(printed(), c.printed) << tag;
            EXPECT_EQ(catrecord.title, c.shown);
            EXPECT_EQ(twopencount, 0);
            EXPECT_EQ(viewquiet, 0);
            EXPECT_EQ(rptrolodex, 0);
        }
        // The cursor is back on the album: the view's own step goes on from it.
        if (c.next.empty()) {
            expectmessage("Last Record!");
            catnext();
            EXPECT_EQ(catrecord.title, c.shown);
        } else {
            catnext();
            EXPECT_EQ(catrecord.title, c.next);
        }
        twcloseall();
        catviewpage1win = catviewpage2win = 0;
    }
}

TEST_F(ViewPrint, CurrentPrintsTheAlbumOnViewOnly) {
    browsing = 1;
    view("Artist_Year", "Bread album");
    rptviewtag(28000);
    EXPECT_EQ(printed(), std::vector<std::string>{"Bread album"});
    EXPECT_EQ(printer.bytes.substr(printer.bytes.size() - 2), std::string("\f\0", 2));
    // Saved: the prompt proposes the save file, Enter takes it. (Keys typed before the
    // choice are discarded: the key comes when the prompt reads one.)
    onkey([](platform::HeadlessConsole&) {}, KC_ENTER);
    rptviewtag(28001);
    const std::string text = readfile(dir / "OUT.FIL");
    EXPECT_NE(text.find("\"Bread album\" by Bread"), std::string::npos);
    EXPECT_EQ(text.find("Cream"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "\f\r\n\r\n");
    EXPECT_EQ(catrecord.title, std::string("Bread album"));
}

TEST_F(ViewPrint, EscAtTheFilePromptSavesNothing) {
    browsing = 1;
    twesc = 1; // as everywhere in the view
    view("Artist_Year", "Abba album");
    onkey(
        [](platform::HeadlessConsole& c) {
            EXPECT_TRUE(c.find("Enter File to Append Matching Records:"));
        },
        KC_ESC);
    rptviewtag(28004);
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT.FIL"));
    EXPECT_EQ(twopencount, 0);
    EXPECT_EQ(con->scriptleft(), 0u);
    twesc = 0;
}

} // namespace
