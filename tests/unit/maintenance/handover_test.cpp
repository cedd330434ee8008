// The hand-over of a compressed database to the old one's name, stopped at every step by a
// failing rename or delete (the files are then as a crash at that step leaves them) and
// finished by the next opening.
#include "dbmfixture.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace {

using dbmtest::Album;
using dbmtest::Maintenance;
namespace fs = std::filesystem;

// The n-th remove or rename from now on fails (0: none); persistent: every one from then.
int failat = 0;
bool failpersistent = false;
int changes = 0;
int failnth(const char*, const char*) {
    ++changes;
    return (changes == failat || (failpersistent && changes >= failat)) ? EACCES : 0;
}

class Handover : public Maintenance {
  protected:
    void SetUp() override {
        Maintenance::SetUp();
        failat = changes = 0;
        failpersistent = false;
        oldalbums = dbmtest::numberedalbums(7);
        newalbums = dbmtest::numberedalbums(12, 100);
        dbmtest::makedatabase("ROCK", oldalbums);
        dbmtest::makedatabase("TMP1", newalbums);
        rock = pcname("ROCK");
        temp = pcname("TMP1");
    }
    // Only the database itself is left in the directory.
    void expectonlyrock() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("."))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
    }
    std::vector<Album> oldalbums, newalbums;
    std::string rock, temp;
};

TEST_F(Handover, ARenameFailingAtAnyStepIsFinishedByTheNextOpening) {
    // The moves: ROCK.TRX aside, TMP1.TRX in, ROCK.IDX aside, TMP1.IDX in.
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE("failing rename " + std::to_string(step));
        if (step > 1) {
            dbmtest::makedatabase("ROCK", oldalbums);
            dbmtest::makedatabase("TMP1", newalbums);
        }
        ASSERT_TRUE(dbmcommitcompress(rock, temp));
        failat = step;
        changes = 0;
        platform::setfilechangehook(failnth);
        std::string where;
        EXPECT_EQ(dbmfinishcompress(rock.c_str(), &where), DBM_UNFINISHED);
        EXPECT_EQ(isamerror, ISAME_NORENAME);
        // Until the record file is in, the albums are under the temporary name.
        const std::string holder = step <= 2 ? temp : rock;
        EXPECT_EQ(where, "Compress of \"ROCK\" not finished: its albums are in " + holder + ".TRX");
        platform::setfilechangehook(nullptr);
        std::string message;
        EXPECT_TRUE(dbmstartfinish(rock.c_str(), &message));
        EXPECT_EQ(dbmtest::storedalbums("ROCK", "Title"), newalbums);
        expectonlyrock();
    }
}

TEST_F(Handover, OldFilesThatCannotBeDeletedGoAtTheNextOpening) {
    for (int step = 5; step <= 7; ++step) {
        SCOPED_TRACE("failing delete " + std::to_string(step));
        if (step > 5) {
            dbmtest::makedatabase("ROCK", oldalbums);
            dbmtest::makedatabase("TMP1", newalbums);
        }
        ASSERT_TRUE(dbmcommitcompress(rock, temp));
        failat = step;
        changes = 0;
        platform::setfilechangehook(failnth);
        std::string where;
        // Steps 5 and 6 delete the old pair, 7 the marker: the new database is in place.
        EXPECT_EQ(dbmfinishcompress(rock.c_str(), &where), step < 7 ? DBM_OLDLEFT : DBM_FINISHED);
        platform::setfilechangehook(nullptr);
        IsamDb* db = dbmopendb(rock.c_str());
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(dbmtest::albumsof(db, "Artist_Year").size(), newalbums.size());
        isamclose(db);
        expectonlyrock();
    }
}

TEST_F(Handover, AMarkerNotWhollyWrittenMovesNothing) {
    const std::string text = temp + "\n123\n45"; // its last line never arrived
    std::ofstream("ROCK.CMP") << text;
    EXPECT_EQ(dbmfinishcompress(rock.c_str(), nullptr), DBM_NOTHING);
    EXPECT_FALSE(fs::exists("ROCK.CMP"));
    EXPECT_EQ(dbmtest::storedalbums("ROCK").size(), oldalbums.size());
    EXPECT_TRUE(fs::exists("TMP1.TRX"));
}

TEST_F(Handover, AFileOfAnotherSizeUnderTheTemporaryNameIsNotMovedIn) {
    ASSERT_TRUE(dbmcommitcompress(rock, temp));
    ASSERT_EQ(dbmfinishcompress(rock.c_str(), nullptr), DBM_FINISHED);
    // A later database that happens to take the temporary name, and a marker left over.
    dbmtest::makedatabase("TMP1", dbmtest::numberedalbums(3, 500));
    std::ofstream("ROCK.CMP") << temp + "\n1\n1\n";
    EXPECT_EQ(dbmfinishcompress(rock.c_str(), nullptr), DBM_FINISHED);
    EXPECT_FALSE(fs::exists("ROCK.CMP"));
    EXPECT_EQ(dbmtest::storedalbums("ROCK", "Title"), newalbums);
    EXPECT_EQ(dbmtest::storedalbums("TMP1").size(), 3u);
}

long failwrites(int, int64_t, size_t) {
    return -1;
}

TEST_F(Handover, AMarkerThatCannotBeWrittenHandsNothingOver) {
    platform::setfilewritehook(failwrites);
    EXPECT_FALSE(dbmcommitcompress(rock, temp));
    platform::setfilewritehook(nullptr);
    EXPECT_EQ(isamerror, ISAME_IOERROR);
    EXPECT_FALSE(fs::exists("ROCK.CMP"));
    EXPECT_EQ(dbmfinishcompress(rock.c_str(), nullptr), DBM_NOTHING);
    EXPECT_EQ(dbmtest::storedalbums("ROCK").size(), oldalbums.size());
}

TEST_F(Handover, WhenTheMovesKeepFailingOpeningSaysWhereTheAlbumsAre) {
    ASSERT_TRUE(dbmcommitcompress(rock, temp));
    failat = 1;
    failpersistent = true;
    platform::setfilechangehook(failnth);
    std::string unfinished, message;
    EXPECT_EQ(dbmopendb(rock.c_str(), &unfinished), nullptr);
    EXPECT_EQ(unfinished, "Compress of \"ROCK\" not finished: its albums are in " + temp + ".TRX");
    EXPECT_FALSE(dbmstartfinish(rock.c_str(), &message));
    EXPECT_EQ(message, unfinished);
    platform::setfilechangehook(nullptr);
    EXPECT_TRUE(dbmstartfinish(rock.c_str(), &message));
    EXPECT_EQ(dbmtest::storedalbums("ROCK", "Title"), newalbums);
}

} // namespace
