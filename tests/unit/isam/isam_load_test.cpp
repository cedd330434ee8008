// Loading many records at once: the indexes end as adding the records one by one makes
// them, whether the kept keys are appended (a new database) or inserted (free space is
// recorded, and its keys come last); closing ends a load too; a refused record leaves none
// of its keys.
#include "isamfixture.h"

#include "platform/fileio.h"

#include <string>
#include <vector>

namespace {

using isamtest::Fields;

constexpr const char* indexes[] = {"Artist", "Title_Year", "Label"};

class IsamLoading : public isamtest::IsamTest {
  protected:
    static IsamDb* make(const char* name) {
        IsamDb* db = isamcreate(name, 512, Fields{"Title", "Artist", "Year", "Label"});
        EXPECT_NE(db, nullptr);
        EXPECT_EQ(isamaddindex(db, "Artist", Fields{"Artist"}), ISAM_OK);
        EXPECT_EQ(isamaddindex(db, "Title_Year", Fields{"Title", "Year"}), ISAM_OK);
        EXPECT_EQ(isamaddindex(db, "Label", Fields{"Label"}), ISAM_OK);
        return db;
    }
    // Artists repeat, in other letter case too, share their first eight or sixteen bytes,
    // or carry bytes above 127 there; some labels are long.
    static Fields album(int i) {
        static const char* artists[] = {"abba",
                                        "ABBA",
                                        "Blur",
                                        "blur",
                                        "Cream",
                                        "Abba",
                                        "Cream of the Crop",
                                        "cream of the CROP",
                                        "Cream of the Crop and More",
                                        "CREAM OF THE CROP and less",
                                        "Cream of the Crop~",
                                        "\x8E\x84z",
                                        "\x84z",
                                        "\x84Z",
                                        "\x8Ez{|}"};
        constexpr size_t n = sizeof artists / sizeof *artists;
        return Fields{"t" + std::to_string(i * 7919 % 1000), artists[size_t(i) * 7 % n],
                      std::to_string(1960 + i % 40),
                      "L" + std::string(size_t(i % 17 == 0 ? 300 : i % 9), 'x')};
    }
    // The titles (and years) in the order of an index.
    static std::vector<std::string> order(IsamDb* db, const char* name) {
        IsamIndex* ix = isamindex(db, name);
        std::vector<std::string> out;
        for (int r = isamfirst(db, ix); r == ISAM_OK; r = isamnext(db, ix)) {
            const std::vector<std::string> rec = readrecord(db, ix, 4);
            out.push_back(rec.at(0) + "/" + rec.at(2));
        }
        return out;
    }
};

TEST_F(IsamLoading, ALoadGivesTheIndexesThatAddingOneByOneGives) {
    const struct {
        const char* what;
        bool freespace;
        bool freedduring; // a record from before the load is deleted halfway through it
        bool close;       // the load is ended by closing the database
    } cases[] = {
        {"new database", false, false, false},
        {"free space recorded", true, false, false},
        {"a slot freed during the load", false, true, false},
        {"ended by closing", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IsamDb* plain = make("PLAIN");
        IsamDb* loaded = make("LOADED");
        auto gone = [](IsamDb* db) {
            IsamIndex* artist = isamindex(db, "Artist");
            ASSERT_EQ(isamfind(db, artist, Fields{"x"}), ISAM_FOUND);
            ASSERT_EQ(isamdelete(db, artist), ISAM_OK);
        };
        if (c.freespace || c.freedduring) {
            for (IsamDb* db : {plain, loaded}) {
                ASSERT_EQ(isamadd(db, nullptr, Fields{"gone", "x", "", std::string(200, 'g')}),
                          ISAM_OK);
                if (c.freespace) gone(db);
            }
        }
        ASSERT_EQ(isamloadstart(loaded), ISAM_OK);
        for (int i = 0; i < 1500; ++i) {
            if (c.freedduring && i == 750) {
                gone(plain);
                gone(loaded);
            }
            ASSERT_EQ(isamadd(plain, nullptr, album(i)), ISAM_OK);
            ASSERT_EQ(isamadd(loaded, isamindex(loaded, "Artist"), album(i)), ISAM_OK);
        }
        if (c.close) {
            ASSERT_EQ(isamclose(loaded), ISAM_OK);
            loaded = isamopen("LOADED");
            ASSERT_NE(loaded, nullptr);
        } else {
            ASSERT_EQ(isamloadend(loaded), ISAM_OK);
        }
        EXPECT_EQ(isamcheck(loaded), "");
        for (const char* ix : indexes)
            EXPECT_EQ(order(loaded, ix), order(plain, ix)) << ix;
        EXPECT_EQ(isamfind(loaded, isamindex(loaded, "Title_Year"), Fields{"t919", "1961"}),
                  ISAM_FOUND);
        ASSERT_EQ(isamclose(plain), ISAM_OK);
        ASSERT_EQ(isamclose(loaded), ISAM_OK);
        EXPECT_EQ(isamtest::readbytes(path("LOADED.TRX")), isamtest::readbytes(path("PLAIN.TRX")));
        loaded = isamopen("LOADED");
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(isamcheck(loaded), "");
        ASSERT_EQ(isamclose(loaded), ISAM_OK);
        ASSERT_EQ(isamerase("PLAIN"), ISAM_OK);
        ASSERT_EQ(isamerase("LOADED"), ISAM_OK);
    }
}

TEST_F(IsamLoading, ARefusedRecordLeavesNoKeyAndIndexesWaitForTheEnd) {
    IsamDb* db = make("LOADED");
    ASSERT_EQ(isamloadstart(db), ISAM_OK);
    ASSERT_EQ(isamadd(db, nullptr, Fields{"a", "first", "", ""}), ISAM_OK);
    // Too long for the key buffer as the Label key, though the Artist key came first.
    EXPECT_EQ(isamadd(db, nullptr, Fields{"b", "second", "", std::string(600, 'x')}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_KEYTOOLONG);
    ASSERT_EQ(isamadd(db, nullptr, Fields{"c", "third", "", ""}), ISAM_OK);
    EXPECT_EQ(isamaddindex(db, "Year", Fields{"Year"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    ASSERT_EQ(isamloadend(db), ISAM_OK);
    EXPECT_EQ(order(db, "Artist"), (std::vector<std::string>{"a/", "c/"}));
    EXPECT_EQ(isamcheck(db), "");
    ASSERT_EQ(isamclose(db), ISAM_OK);
}

// While loading, records for the end of the data file go out many at a time; any other
// call sees them all, and a write of them that fails leaves none of them in the file.
TEST_F(IsamLoading, GatheredRecordsAreSeenAtOnceAndAFailedWriteLeavesNoneOfThem) {
    IsamDb* db = make("LOADED");
    ASSERT_EQ(isamadd(db, nullptr, album(0)), ISAM_OK);
    ASSERT_EQ(isamloadstart(db), ISAM_OK);
    for (int i = 1; i <= 10; ++i)
        ASSERT_EQ(isamadd(db, nullptr, album(i)), ISAM_OK);
    IsamIndex* phys = isamindex(db, "Physical Index");
    auto count = [&] {
        int n = 0;
        for (int r = isamfirst(db, phys); r == ISAM_OK; r = isamnext(db, phys))
            ++n;
        return n;
    };
    EXPECT_EQ(count(), 11);
    const std::string before = isamtest::readbytes(path("LOADED.TRX"));
    for (int i = 11; i <= 400; ++i)
        ASSERT_EQ(isamadd(db, nullptr, album(i)), ISAM_OK);
    // The disk refuses the write of the gathered records.
    platform::setfilewritehook([](int, int64_t, size_t n) -> long {
        return n > 2000 ? -1 : platform::fileWriteGoesThrough;
    });
    EXPECT_EQ(isamloadend(db), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_IOERROR);
    platform::setfilewritehook(nullptr);
    EXPECT_EQ(isamadd(db, nullptr, album(401)), ISAM_FAILED); // nothing more is written
    isamclose(db);
    EXPECT_EQ(isamtest::readbytes(path("LOADED.TRX")), before);
    db = isamopen("LOADED");
    ASSERT_NE(db, nullptr);
    phys = isamindex(db, "Physical Index");
    EXPECT_EQ(count(), 11);
    ASSERT_EQ(isamclose(db), ISAM_OK);
}

} // namespace
