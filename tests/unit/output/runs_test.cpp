// The main Print menu's runs over a real database where the end-to-end tests cannot reach:
// a disk that fills up, Esc between two albums of a file run, an empty database and a
// missing index.
#include "database_fixture.h"
#include "output/report.h"
#include "platform/fileio.h"
#include "shell/menutags.h"

namespace {

using namespace outputtest;

// The file seam: the nth write (from 1) is cut short, or brings an Esc to the keyboard.
int writes = 0;
int failat = 0;
int escat = 0;
platform::HeadlessConsole* keyboard = nullptr;
bool escmessage = false;

long seam(int, int64_t, size_t n) {
    ++writes;
    if (writes == escat) {
        keyboard->pushkey(KC_ESC);
        keyboard->pushaction(
            [](platform::HeadlessConsole& c) { escmessage = c.find("ESC Pressed... Aborted!"); });
        keyboard->pushkey(KC_ENTER);
    }
    if (writes == failat) return static_cast<long>(n / 2);
    return platform::fileWriteGoesThrough;
}

class Runs : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        writes = failat = escat = 0;
        keyboard = &*con;
        platform::setfilewritehook(seam);
    }
    void TearDown() override {
        platform::setfilewritehook(nullptr);
        DatabaseTest::TearDown();
    }
    // What every run leaves behind: no window, Esc off, no Rolodex mode, no keys.
    void expectclean() {
        EXPECT_EQ(twopencount, 0);
        EXPECT_EQ(twesc, 0);
        EXPECT_EQ(rptrolodex, 0);
        EXPECT_EQ(con->scriptleft(), 0u);
    }
    std::string saved() { return readfile(dir / "OUT.FIL"); }
};

TEST_F(Runs, AFullDiskIsToldAndTheProgramGoesOn) {
    indexes();
    add({"Abba", "Bread", "Cream"});
    struct Case {
        int tag;
        int failing; // the write that is cut short
    };
    // Detail pages are flushed one by one: the second page's write fails. Summary lines go
    // out together at the end.
    for (const Case& c : {Case{TAG_ORDERS_FILE_DETAIL, 2}, Case{TAG_ORDERS_FILE_SUMMARY, 1}}) {
        SCOPED_TRACE(c.tag);
        std::filesystem::remove(dir / "OUT.FIL");
        writes = 0;
        failat = c.failing;
        con->pushkey(KC_ENTER); // the proposed name
        expectmessage(" Insufficient Disk Space! ");
        rptmenutag(c.tag);
        expectclean();
        EXPECT_EQ(writes, c.failing) << "nothing written after the failure";
        // Half of the failing write reached the file, and nothing of the third album.
        const std::string text = saved();
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("Cream"), std::string::npos);
        EXPECT_NE(text.substr(text.size() - 3), "\f\r\n");
    }
}

TEST_F(Runs, EscBetweenTwoAlbumsOfAFileRunStopsIt) {
    indexes();
    add({"Abba", "Bread", "Cream", "Doors"});
    // Esc arrives while the second page is written; the run looks before the third.
    writes = 0;
    escat = 2;
    escmessage = false;
    con->pushkey(KC_ENTER);
    rptmenutag(TAG_ORDERS_FILE_DETAIL);
    expectclean();
    EXPECT_TRUE(escmessage);
    const std::string text = saved();
    EXPECT_NE(text.find("\"Bread album\""), std::string::npos);
    EXPECT_EQ(text.find("\"Cream album\""), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "\f\r\n\r\n") << "the second page is whole";
}

TEST_F(Runs, NothingIsPrintedFromAnEmptyDatabaseOrWithoutTheIndex) {
    // Without the album indexes the order's index is missing: the Isam error, and the run
    // does not start.
    const std::string missing = isamerrstr(ISAME_UNKNOWNINDEX);
    onkey([&](platform::HeadlessConsole& c) { EXPECT_TRUE(c.find(missing)) << missing; }, KC_ENTER);
    rptmenutag(TAG_ORDERS_PRINTER_DETAIL);
    expectclean();
    EXPECT_EQ(printer.bytes, "");

    indexes();
    for (int tag : {int{TAG_ORDERS_PRINTER_SUMMARY}, TAG_ORDERS_PRINTER_ROLODEX + 3,
                    TAG_ORDERS_FILE_SUMMARY + 5}) {
        SCOPED_TRACE(tag);
        if (tag >= TAG_ORDERS_FILE_DETAIL) con->pushkey(KC_ENTER);
        expectmessage("Data Base is Empty!");
        rptmenutag(tag);
        expectclean();
    }
    EXPECT_EQ(printer.bytes, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT.FIL"));
}

TEST_F(Runs, EveryOrderFindsItsIndex) {
    indexes();
    add({"Cream", "Abba", "Bread"});
    // Category, Year, Label and Format are all empty here, so every order comes down to
    // the artist; an order whose index name were wrong would print nothing.
    const std::vector<std::string> byartist = {"Abba album", "Bread album", "Cream album"};
    for (int order = 0; order < menuorders; ++order) {
        SCOPED_TRACE(order);
        printer.bytes.clear();
        rptmenutag(TAG_ORDERS_PRINTER_ROLODEX + order);
        expectclean();
        EXPECT_EQ(printed(), byartist);
        EXPECT_EQ(printer.bytes.substr(0, 3), std::string("\x1bO\0", 3));
        EXPECT_EQ(printer.bytes.substr(printer.bytes.size() - 3), std::string("\x1bN\0", 3));
    }
}

} // namespace
