// The album schema on real databases: the indexes a new database gets, adding and loading
// the current album, and the orders the album indexes give.
#include "catalogue/album.h"
#include "config/factory.h"
#include "engine/cbt/cbt.h"
#include "engine/isam/isamcheck.h"
#include "platform/fileio.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "tests/support/tempdir.h"
#include "toolkit/toolkit.h"
#include "toolkit/windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class AlbumDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        catclear();
        // A failed add is reported in a message box; any other box waiting for a key fails
        // the test.
        twvideoinit();
        appconfig = cfgfactoryblock();
        std::snprintf(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase, "ROCK");
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("a box waited for a key"); });
    }
    void TearDown() override {
        twcloseall();
        isamprogress(nullptr);
        isamexit();
        curdb = nullptr;
        curindex = nullptr;
    }

    // A new album database ROCK with its indexes, made current through "Artist".
    // Adds the current album expecting the report of a failed add with the engine's error,
    // closed with Enter; catadd's result.
    bool failedadd(int error) {
        const std::string want =
            std::string("Error Adding Record to \"ROCK\": ") + isamerrstr(error);
        bool seen = false;
        con->pushaction([&](platform::HeadlessConsole& c) { seen = c.find(want); });
        con->pushkey(KC_ENTER);
        const bool added = catadd();
        EXPECT_TRUE(seen) << want;
        EXPECT_EQ(con->scriptleft(), 0u);
        return added;
    }

    void create() {
        curdb = isamcreate("ROCK", 512, catfieldnames);
        ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
        ASSERT_EQ(catbuildindexes(curdb), ISAM_OK) << isamerrstr(isamerror);
        curindex = isamindex(curdb, "Artist");
        ASSERT_NE(curindex, nullptr);
    }

    // Adds an album with these fields (the rest empty) through catadd.
    void add(const char* title, const char* artist, const char* date = "") {
        catclear();
        std::snprintf(catrecord.title, sizeof catrecord.title, "%s", title);
        std::snprintf(catrecord.artist, sizeof catrecord.artist, "%s", artist);
        std::snprintf(catrecord.datemodified, sizeof catrecord.datemodified, "%s", date);
        ASSERT_TRUE(catadd());
    }

    // The given field of every album, walking the named index from the start.
    std::vector<std::string> walk(const char* indexname, int field) {
        IsamIndex* ix = isamindex(curdb, indexname);
        std::vector<std::string> out;
        if (!ix) return out;
        for (int s = isamfirst(curdb, ix); s == ISAM_OK; s = isamnext(curdb, ix)) {
            if (catload(curdb, ix) != ISAM_OK) break;
            out.emplace_back(catfields[field]);
        }
        return out;
    }

    std::string bytes(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    support::TempDir dir{"opal-album"};
    support::WorkingDir cwd{dir.path()};
    platform::HeadlessScope con;
};

TEST_F(AlbumDatabase, NewDatabaseHoldsTheThirteenIndexDefinitionsAndNothingElse) {
    create();
    ASSERT_EQ(isamclose(curdb), ISAM_OK);
    curdb = nullptr;

    // Read the index file back entry by entry.
    TreeHandle* tree = cbopen((dir / "ROCK.IDX").c_str(), nullptr);
    ASSERT_NE(tree, nullptr);
    std::map<int32_t, std::vector<std::string>> definitions; // number -> name, key fields
    int others = 0;
    int32_t item = 0;
    for (int s = cbnext(tree, &item); s == CB_OK; s = cbnext(tree, &item)) {
        char key[512];
        int len = 0;
        ASSERT_EQ(cbkeylen(tree, &len), CB_OK);
        ASSERT_EQ(cbkey(tree, key, sizeof key), CB_OK);
        if (len == 0 || key[0] != 0) {
            ++others;
            continue;
        }
        std::vector<std::string> parts;
        for (int i = 1; i < len; i += static_cast<int>(std::strlen(key + i)) + 1)
            parts.emplace_back(key + i);
        EXPECT_EQ(definitions.count(item), 0u) << item;
        definitions[item] = parts;
    }
    cbclose(tree);

    const std::map<int32_t, std::vector<std::string>> expected = {
        {0, {"Physical Index"}},
        {1, {"Artist_Title_Label", "Artist", "Title", "Label"}},
        {2, {"Artist", "Artist"}},
        {3, {"Title", "Title"}},
        {4, {"Label", "Label"}},
        {5, {"Title_Artist", "Title", "Artist"}},
        {6, {"Title_Label", "Title", "Label"}},
        {7, {"Artist_Label", "Artist", "Label"}},
        {8, {"DateModified", "DateModified"}},
        {9, {"Artist_Year", "Artist", "Year"}},
        {10, {"Label_Artist_Year", "Label", "Artist", "Year"}},
        {11, {"Category_Artist_Year", "Category", "Artist", "Year"}},
        {12, {"Year_Artist", "Year", "Artist"}},
        {13, {"Format_Artist_Year", "Format", "Artist", "Year"}},
    };
    EXPECT_EQ(definitions, expected);
    EXPECT_EQ(others, 0); // no keys, no free space

    // Reopened, every index is there and empty, and the data file holds only its header.
    curdb = isamopen("ROCK");
    ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
    for (const CatIndexDefinition& def : catindexes) {
        IsamIndex* ix = isamindex(curdb, def.name);
        ASSERT_NE(ix, nullptr) << def.name;
        EXPECT_EQ(isamfirst(curdb, ix), ISAM_AFTER_LAST) << def.name;
    }
    size_t header = 4;
    for (int i = 0; i < catfieldcount; ++i)
        header += std::strlen(catfieldnames[i]) + 1;
    EXPECT_EQ(bytes("ROCK.TRX").size(), header);
}

TEST_F(AlbumDatabase, FullAlbumIsStoredAsLargestRecordAndLoadsBackWhole) {
    create();
    // Every field filled to its last byte but one, each with its own letters.
    for (int i = 0; i < catfieldcount; ++i) {
        for (int n = 0; n < catsizes[static_cast<size_t>(i)] - 1; ++n)
            catfields[i][n] = static_cast<char>('A' + (i + n) % 26);
        catfields[i][catsizes[static_cast<size_t>(i)] - 1] = '\0';
    }
    std::snprintf(catrecord.datemodified, sizeof catrecord.datemodified, "%10ld", 1234567890L);
    const AlbumRecord stored = catrecord;

    ASSERT_TRUE(catadd());
    EXPECT_FALSE(con->find("Error")) << "no report";

    // The flush put it on disk already: one slot of 1937 bytes after the header.
    const std::string trx = bytes("ROCK.TRX");
    size_t header = 4;
    for (int i = 0; i < catfieldcount; ++i)
        header += std::strlen(catfieldnames[i]) + 1;
    ASSERT_EQ(trx.size(), header + 2 + 1937);
    EXPECT_EQ(static_cast<uint8_t>(trx[header]) | (static_cast<uint8_t>(trx[header + 1]) << 8),
              1937);

    // catadd left curindex on the new album.
    std::memset(&catrecord, 0, sizeof catrecord);
    ASSERT_EQ(catload(curdb, curindex), ISAM_OK);
    EXPECT_EQ(std::memcmp(&catrecord, &stored, sizeof stored), 0);
    EXPECT_STREQ(catrecord.datemodified, "1234567890");
}

TEST_F(AlbumDatabase, LoadOverwritesOnlyTheTextAndKeepsBuffersTerminated) {
    create();
    add("Short", "Band");
    // Longer texts from before stay after the terminator; the strings are the stored ones.
    std::memset(&catrecord, 'q', sizeof catrecord);
    for (int i = 0; i < catfieldcount; ++i)
        catfields[i][catsizes[static_cast<size_t>(i)] - 1] = '\0';
    ASSERT_EQ(catload(curdb, curindex), ISAM_OK);
    EXPECT_STREQ(catrecord.title, "Short");
    EXPECT_STREQ(catrecord.artist, "Band");
    EXPECT_STREQ(catrecord.comments, "");
    EXPECT_STREQ(catrecord.songs[47].seconds, "");
}

TEST_F(AlbumDatabase, FailingLoadLeavesTheAlbumAlone) {
    create();
    add("Kept", "Someone");
    IsamIndex* title = isamindex(curdb, "Title");
    ASSERT_EQ(isamlast(curdb, title), ISAM_OK);
    ASSERT_EQ(isamnext(curdb, title), ISAM_AFTER_LAST);
    std::snprintf(catrecord.title, sizeof catrecord.title, "Typed");
    EXPECT_EQ(catload(curdb, title), ISAM_AFTER_LAST);
    EXPECT_STREQ(catrecord.title, "Typed");

    IsamDb* stale = curdb;
    ASSERT_EQ(isamclose(curdb), ISAM_OK);
    curdb = nullptr;
    EXPECT_EQ(catload(stale, title), ISAM_FAILED);
    EXPECT_STREQ(catrecord.title, "Typed");
}

TEST_F(AlbumDatabase, LoadFromADatabaseWithOtherFieldCountsStaysInItsBuffers) {
    // More fields than an album: only the album's 169 are taken. Fewer: the rest stay.
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("f" + std::to_string(i));
    std::vector<const char*> list;
    for (const std::string& n : names)
        list.push_back(n.c_str());
    list.push_back(nullptr);
    IsamDb* wide = isamcreate("WIDE", 512, list.data());
    ASSERT_NE(wide, nullptr);
    std::vector<std::string> values(200, "v");
    values[0] = "wide title";
    values[199] = "beyond";
    std::vector<const char*> record;
    for (const std::string& v : values)
        record.push_back(v.c_str());
    record.push_back(nullptr);
    IsamIndex* physical = isamindex(wide, "Physical Index");
    ASSERT_NE(physical, nullptr);
    ASSERT_EQ(isamadd(wide, physical, record.data()), ISAM_OK);
    catclear();
    ASSERT_EQ(catload(wide, physical), ISAM_OK);
    EXPECT_STREQ(catrecord.title, "wide title");
    EXPECT_STREQ(catrecord.reserved[6], "");

    const char* narrowfields[] = {"Title", "Artist", nullptr};
    IsamDb* narrow = isamcreate("NARROW", 512, narrowfields);
    ASSERT_NE(narrow, nullptr);
    const char* narrowrecord[] = {"narrow", "duo", nullptr};
    IsamIndex* np = isamindex(narrow, "Physical Index");
    ASSERT_EQ(isamadd(narrow, np, narrowrecord), ISAM_OK);
    std::snprintf(catrecord.comments, sizeof catrecord.comments, "kept");
    ASSERT_EQ(catload(narrow, np), ISAM_OK);
    EXPECT_STREQ(catrecord.title, "narrow");
    EXPECT_STREQ(catrecord.artist, "duo");
    EXPECT_STREQ(catrecord.comments, "kept");
}

long failwrites(int, int64_t, size_t) {
    return -1;
}

TEST_F(AlbumDatabase, FailedAddIsReportedAndTheAlbumCanBeAddedAgainOnceReopened) {
    create();
    std::snprintf(catrecord.title, sizeof catrecord.title, "Try Again");

    // The disk refuses the record: the report shows the add's own error.
    platform::setfilewritehook(failwrites);
    const bool added = failedadd(ISAME_IOERROR);
    platform::setfilewritehook(nullptr);
    EXPECT_FALSE(added);
    EXPECT_STREQ(catrecord.title, "Try Again");

    // Nothing more is written to the database until it is opened again.
    EXPECT_FALSE(failedadd(ISAME_IOERROR));
    ASSERT_EQ(isamclose(curdb), ISAM_OK);
    curdb = isamopen("ROCK");
    ASSERT_NE(curdb, nullptr);
    curindex = isamindex(curdb, "Artist");
    ASSERT_NE(curindex, nullptr);
    EXPECT_EQ(isamcheck(curdb), "");

    EXPECT_TRUE(catadd());
    EXPECT_FALSE(con->find("Error")) << "no report";
    EXPECT_EQ(walk("Title", FLD_TITLE), std::vector<std::string>{"Try Again"});

    // No open database at all.
    ASSERT_EQ(isamclose(curdb), ISAM_OK);
    curdb = nullptr;
    EXPECT_FALSE(failedadd(ISAME_BADDB));
}

TEST_F(AlbumDatabase, ArtistsDifferingOnlyInCaseSortTogether) {
    create();
    add("A", "the beatles");
    add("B", "Zappa");
    add("C", "The Beatles");
    add("D", "Abba");
    add("E", "THE BEATLES!");
    EXPECT_EQ(
        walk("Artist", FLD_ARTIST),
        (std::vector<std::string>{"Abba", "the beatles", "The Beatles", "THE BEATLES!", "Zappa"}));
    EXPECT_EQ(walk("Artist_Title_Label", FLD_TITLE),
              (std::vector<std::string>{"D", "A", "C", "E", "B"}));
}

TEST_F(AlbumDatabase, DateModifiedRunsFromOldestToNewestAcrossTenDigits) {
    create();
    add("ten", "x", "1000000000");
    add("nine", "x", " 999999999");
    add("newest", "x", "1700000000");
    add("eight", "x", "  99999999");
    EXPECT_EQ(walk("DateModified", FLD_TITLE),
              (std::vector<std::string>{"eight", "nine", "ten", "newest"}));
}

TEST_F(AlbumDatabase, BuildingShowsProgressAndCountsTheIndexes) {
    create();
    for (int i = 0; i < 25; ++i)
        add(("Album " + std::to_string(i)).c_str(), "Artist");

    // Rebuild the index file and define the indexes again over the 25 albums.
    ASSERT_GT(twopen(11, 25, 13, 53, 0, (0x17L << 16) | 0x1F), 0);
    ASSERT_EQ(isamnewindexfile(curdb, 512, 1), ISAM_OK);
    isamprogress(catprogress);
    dbmrebuilding = 1;
    catlastprogress = 0;
    EXPECT_EQ(catdefineindexes(curdb), ISAM_OK);
    dbmrebuilding = 0;
    EXPECT_EQ(catindexcounter, 0);
    EXPECT_EQ(catlastprogress, 20);
    EXPECT_EQ(con->text(12, 26, 27), "  Index: 13, Record:  20   ");
    twcloseall();

    EXPECT_EQ(walk("Title", FLD_TITLE).size(), 25u);
}

TEST_F(AlbumDatabase, FailingIndexDefinitionEndsTheProgram) {
    create();
    // The indexes exist already: defining them again fails on the first name.
    EXPECT_EQ(catbuildindexes(curdb), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_DUPINDEX);
    EXPECT_EQ(catindexcounter, 0);
    // The fatal exit clears the screen (the headless one) before it writes its message.
    EXPECT_EXIT(catdefineindexes(curdb), ::testing::ExitedWithCode(4), "Database Error");
}

} // namespace
