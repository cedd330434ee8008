// Count on the headless screen: its words for one and for more albums, the empty database,
// Esc, and a count past what sixteen bits hold.
#include "dbmfixture.h"

namespace {

using dbmtest::idle;
using dbmtest::Maintenance;

// The count window's first line: rows 11-13, columns 19-59.
std::string countline(platform::HeadlessConsole& con) {
    return con.text(12, 20, 39);
}

std::string centred(const std::string& text) {
    std::string line(39, ' ');
    line.replace(39 / 2 - text.size() / 2, text.size(), text);
    return line;
}

TEST_F(Maintenance, CountSaysHowManyAlbumsTheDatabaseHolds) {
    const struct {
        int albums;
        std::string text;
    } cases[] = {
        {1, "There is 1 Record in \"ROCK\""},
        {2, "There are 2 Records in \"ROCK\""},
        {12, "There are 12 Records in \"ROCK\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.albums);
        current(dbmtest::numberedalbums(c.albums));
        bool quiet = true;
        idle = [&] {
            if (shows("Counting")) quiet = quiet && breakexit == 0;
        };
        std::string line;
        con->pushaction([&](platform::HeadlessConsole& h) { line = countline(h); });
        key(KC_SPACE);
        dbmcount();
        EXPECT_EQ(line, centred(c.text));
        EXPECT_TRUE(quiet);
        EXPECT_EQ(std::string(isamindexname(curindex)), "Artist_Year");
        expectswitchesback();
        isamclose(curdb);
        isamerase("ROCK");
    }
}

TEST_F(Maintenance, CountOfAnEmptyDatabaseSaysSo) {
    current({});
    std::string box;
    keyafter(&box);
    dbmcount();
    EXPECT_NE(box.find("Data Base is Empty!"), std::string::npos) << box;
    expectswitchesback();
}

TEST_F(Maintenance, EscStopsTheCount) {
    // The keyboard is looked at between runs of records: enough albums for a few runs.
    current(dbmtest::numberedalbums(1000));
    int calls = 0;
    std::string box;
    idle = [&] {
        if ((calls > 0 || shows("Counting")) && ++calls == 2) {
            con->pushkey(KC_ESC);
            keyafter(&box);
        }
    };
    dbmcount();
    EXPECT_NE(box.find("ESC Pressed... Aborted!"), std::string::npos) << box;
    EXPECT_EQ(keysleft(), 0u);
    expectswitchesback();
}

TEST_F(Maintenance, CountGoesPastSixteenBits) {
    // Small albums, with only the index Count walks, keep the database quick to make.
    IsamDb* db = isamcreate("BIG", 512, catfieldnames);
    ASSERT_NE(db, nullptr);
    catclear();
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(catrecord.title, sizeof catrecord.title, "%d", i);
        ASSERT_EQ(isamadd(db, nullptr, catfields), 1);
    }
    const char* keys[] = {"Artist", "Year", nullptr};
    ASSERT_EQ(isamaddindex(db, "Artist_Year", keys), 1);
    ASSERT_EQ(isamclose(db), 1);
    opencurrent(pcname("BIG"));
    std::string line;
    con->pushaction([&](platform::HeadlessConsole& h) { line = countline(h); });
    key(KC_SPACE);
    dbmcount();
    EXPECT_EQ(line, centred("There are 100000 Records in \"BIG\""));
}

} // namespace
