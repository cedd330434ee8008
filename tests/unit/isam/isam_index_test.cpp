#include "isamfixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/cbt/cbt.h"
#include "platform/fileio.h"

namespace {

using isamtest::Fields;

class IsamIndexes : public isamtest::IsamTest {
  protected:
    void SetUp() override {
        IsamTest::SetUp();
        db = isamcreate("ALBUMS", 512, Fields{"Title", "Artist", "Year", "Label"});
        ASSERT_NE(db, nullptr);
        phys = isamindex(db, "Physical Index");
    }
    void add(const Fields& rec) {
        ASSERT_EQ(isamadd(db, nullptr, rec), ISAM_OK) << isamerrstr(isamerror);
    }
    // The titles in the order of an index, walked forwards or backwards.
    std::vector<std::string> titles(IsamIndex* ix, bool backwards = false) {
        std::vector<std::string> out;
        int r = backwards ? isamlast(db, ix) : isamfirst(db, ix);
        while (r == ISAM_OK) {
            out.push_back(readrecord(db, ix, 4).at(0));
            r = backwards ? isamprev(db, ix) : isamnext(db, ix);
        }
        EXPECT_EQ(r, backwards ? ISAM_BEFORE_FIRST : ISAM_AFTER_LAST);
        return out;
    }
    // A failed definition leaves the database as it was, open and once reopened: the index is
    // unknown, and no definition, key or block of it is left behind.
    void expectNoIndex(const char* name) {
        EXPECT_EQ(isamindex(db, name), nullptr);
        EXPECT_EQ(isamcheck(db), "");
        ASSERT_EQ(isamclose(db), ISAM_OK);
        db = isamopen("ALBUMS");
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(isamerror, ISAME_NONE);
        phys = isamindex(db, "Physical Index");
        EXPECT_EQ(isamindex(db, name), nullptr);
        EXPECT_EQ(isamcheck(db), "");
    }
    IsamDb* db = nullptr;
    IsamIndex* phys = nullptr;
};

// The disk fails for a spell of as many writes as the pool has buffers (a fetch fails only
// when no buffer can be written back), from the write after this many; every write is
// counted.
int writesBeforeFailure = 0;
int writesSeen = 0;
long failAFewWrites(int, int64_t, size_t) {
    const int n = writesSeen++;
    return writesBeforeFailure >= 0 && n >= writesBeforeFailure && n < writesBeforeFailure + 5
               ? -1
               : platform::fileWriteGoesThrough;
}

TEST_F(IsamIndexes, NewDatabaseHasOnlyThePhysicalIndexWhichRefusesKeyedOperations) {
    EXPECT_EQ(isamindex(db, "Artist"), nullptr);
    EXPECT_EQ(isamerror, ISAME_UNKNOWNINDEX);
    const std::pair<const char*, int (*)(IsamDb*, IsamIndex*)> ops[] = {
        {"last", isamlast}, {"prev", isamprev}, {"mark", isammark}, {"findmark", isamfindmark}};
    for (auto [name, op] : ops) {
        EXPECT_EQ(op(db, phys), ISAM_FAILED) << name;
        EXPECT_EQ(isamerror, ISAME_NOTALLOWED) << name;
    }
    EXPECT_EQ(isamfind(db, phys, Fields{"x"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_NOTALLOWED);
    EXPECT_EQ(isamfirst(db, phys), ISAM_AFTER_LAST);
    EXPECT_EQ(isamnext(db, phys), ISAM_AFTER_LAST);
}

TEST_F(IsamIndexes, DefinitionsCheckNamesAndFieldsAndNumberInOrder) {
    ASSERT_EQ(isamaddindex(db, "Artist", Fields{"ARTIST"}), ISAM_OK); // field names ignore case
    EXPECT_EQ(isamaddindex(db, "aRTIST", Fields{"Title"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_DUPINDEX);
    EXPECT_EQ(isamaddindex(db, "Physical index", Fields{"Title"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_DUPINDEX);
    EXPECT_EQ(isamaddindex(db, "Genre", Fields{"Genre"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_BADFIELD);
    EXPECT_EQ(isamaddindex(db, std::string(600, 'n').c_str(), Fields{"Title"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_KEYTOOLONG);
    ASSERT_EQ(isamaddindex(db, "Title_Artist", Fields{"Title", "Artist"}), ISAM_OK);
    EXPECT_EQ(isamfirst(db, isamindex(db, "artist")), ISAM_AFTER_LAST);
    EXPECT_EQ(isamlast(db, isamindex(db, "artist")), ISAM_BEFORE_FIRST);
    EXPECT_EQ(isamcheck(db), "");
    // reopened, the definitions come back from the file
    ASSERT_EQ(isamclose(db), ISAM_OK);
    db = isamopen("ALBUMS");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(isamerror, ISAME_NONE);
    add(Fields{"T", "A", "70", "L"});
    EXPECT_NE(isamindex(db, "Title_Artist"), nullptr);
    EXPECT_EQ(isamcheck(db), "");
}

TEST_F(IsamIndexes, BuildingAnIndexReportsProgressAndCoversExistingRecords) {
    for (const char* t : {"c", "a", "b"})
        add(Fields{t, "x", "", ""});
    static std::vector<int32_t> counts;
    counts.clear();
    isamprogress([](int32_t n) { counts.push_back(n); });
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    isamprogress(nullptr);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3}));
    IsamIndex* title = isamindex(db, "Title");
    EXPECT_EQ(titles(title), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(titles(title, true), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(IsamIndexes, BuildingFromRecordsSplitsFieldsOfEveryLength) {
    // Field lengths 0 to 17 before the keyed field put its start at every offset around the
    // eight-byte steps the record scan takes.
    std::vector<std::string> want;
    for (int n = 0; n < 18; ++n) {
        const std::string label = std::string(1, char('a' + (n * 7) % 18)) + std::to_string(n);
        add(Fields{std::string(size_t(n), 't'), std::string(size_t(17 - n), 'r'), "", label});
        want.push_back(label);
    }
    ASSERT_EQ(isamaddindex(db, "Label", Fields{"Label"}), ISAM_OK);
    std::sort(want.begin(), want.end());
    std::vector<std::string> got;
    IsamIndex* label = isamindex(db, "Label");
    for (int r = isamfirst(db, label); r == ISAM_OK; r = isamnext(db, label))
        got.push_back(readrecord(db, label, 4).at(3));
    EXPECT_EQ(got, want);
    for (const std::string& l : want)
        EXPECT_EQ(isamfind(db, label, Fields{l}), ISAM_FOUND) << l;
}

TEST_F(IsamIndexes, BuildingAnIndexOnAnEarlyFieldStillRefusesARecordCutShort) {
    add(Fields{"t1", "a1", "1999", "Label one"});
    add(Fields{"t2", "a2", "2001", "LASTLABEL"});
    // Damage the data file: the last field of the second record loses its ending zero byte.
    std::string file;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".TRX" || e.path().extension() == ".trx")
            file = e.path().string();
    ASSERT_FALSE(file.empty());
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = bytes.find(std::string("LASTLABEL", 10));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 9] = 'X';
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The key needs only the first field, yet the record is judged by all four.
    EXPECT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_IOERROR);
}

TEST_F(IsamIndexes, AnIndexBuiltAfterChangesHoldsTheRecordsAsTheyAreNow) {
    // The first build walks every record; later builds may reuse what it learned, but only
    // while the data file is unchanged.
    add(Fields{"keep", "b", "", ""});
    add(Fields{"gone", "a", "", ""});
    add(Fields{"grow", "c", "", ""});
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    ASSERT_EQ(isamaddindex(db, "Year", Fields{"Year"}), ISAM_OK); // nothing changed in between
    IsamIndex* title = isamindex(db, "Title");
    ASSERT_EQ(isamfind(db, title, Fields{"gone"}), ISAM_FOUND);
    ASSERT_EQ(isamdelete(db, title), ISAM_OK);
    ASSERT_EQ(isamfind(db, title, Fields{"grow"}), ISAM_FOUND);
    ASSERT_EQ(isamrewrite(db, title, Fields{"grown", std::string(300, 'z'), "", ""}), ISAM_OK);
    add(Fields{"new", "d", "", ""});
    ASSERT_EQ(isamaddindex(db, "Artist", Fields{"Artist"}), ISAM_OK);
    EXPECT_EQ(titles(isamindex(db, "Artist")), (std::vector<std::string>{"keep", "new", "grown"}));
    // Built from what the first build learned: every record, by position.
    EXPECT_EQ(titles(isamindex(db, "Year")), titles(phys));
}

TEST_F(IsamIndexes, KeysIgnoreCaseAndKeepBothRecordsByPosition) {
    ASSERT_EQ(isamaddindex(db, "Artist", Fields{"Artist"}), ISAM_OK);
    add(Fields{"first", "abba", "", ""});
    add(Fields{"zz", "Zappa", "", ""});
    add(Fields{"second", "ABBA", "", ""});
    add(Fields{"mid", "Blur", "", ""});
    IsamIndex* artist = isamindex(db, "Artist");
    EXPECT_EQ(titles(artist), (std::vector<std::string>{"first", "second", "mid", "zz"}));
    EXPECT_EQ(isamfind(db, artist, Fields{"ABBA"}), ISAM_FOUND);
    EXPECT_EQ(readrecord(db, artist, 4).at(0), "first");
    EXPECT_EQ(isamnext(db, artist), ISAM_OK);
    EXPECT_EQ(readrecord(db, artist, 4).at(0), "second");
    EXPECT_EQ(isamfind(db, artist, Fields{"b"}), ISAM_NEXT_KEY); // lands on the next key
    EXPECT_EQ(readrecord(db, artist, 4).at(0), "mid");
    EXPECT_EQ(isamfind(db, artist, Fields{"zz"}), ISAM_NEXT_KEY); // beyond the last
    EXPECT_EQ(isamread(db, artist, nullptr, nullptr, 0), ISAM_AFTER_LAST);
    EXPECT_EQ(isamprev(db, artist), ISAM_OK);
    EXPECT_EQ(readrecord(db, artist, 4).at(0), "zz");
}

TEST_F(IsamIndexes, NextStopsAtTheEndOfItsIndexThoughAnotherFollows) {
    ASSERT_EQ(isamaddindex(db, "Artist", Fields{"Artist"}), ISAM_OK);
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    add(Fields{"t1", "a1", "", ""});
    add(Fields{"t2", "a2", "", ""});
    IsamIndex* artist = isamindex(db, "Artist");
    IsamIndex* title = isamindex(db, "Title");
    ASSERT_EQ(isamlast(db, artist), ISAM_OK);
    EXPECT_EQ(isamnext(db, artist), ISAM_AFTER_LAST);
    EXPECT_EQ(isamnext(db, artist), ISAM_AFTER_LAST);
    EXPECT_EQ(isamprev(db, artist), ISAM_OK); // from the end it re-enters at the last
    EXPECT_EQ(readrecord(db, artist, 4).at(1), "a2");
    ASSERT_EQ(isamfirst(db, title), ISAM_OK);
    EXPECT_EQ(isamprev(db, title), ISAM_BEFORE_FIRST); // entries of index 1 lie before it
    EXPECT_EQ(isamprev(db, title), ISAM_BEFORE_FIRST);
    EXPECT_EQ(isamnext(db, title), ISAM_OK);
    EXPECT_EQ(readrecord(db, title, 4).at(0), "t1");
}

// Skipping steps as isamnext does, a run at a time, and ends at its own index's end even
// with another index after it; the physical index and the start go through isamnext.
TEST_F(IsamIndexes, SkipStepsAsNextWouldAndStopsAtTheIndexsEnd) {
    ASSERT_EQ(isamaddindex(db, "Artist", Fields{"Artist"}), ISAM_OK);
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    const int n = 300;
    for (int i = 0; i < n; ++i)
        add(Fields{"t" + std::to_string(1000 + i), "a" + std::to_string(1000 + i), "", ""});
    for (IsamIndex* ix : {isamindex(db, "Artist"), phys}) {
        SCOPED_TRACE(ix == phys ? "physical" : "artist");
        ASSERT_EQ(isamfirst(db, ix), ISAM_OK);
        EXPECT_EQ(isamskip(db, ix, 0), 0);
        EXPECT_EQ(isamskip(db, ix, 100), 100);
        EXPECT_EQ(readrecord(db, ix, 4).at(1), "a1100"); // the 101st
        EXPECT_EQ(isamskip(db, ix, 1000), n - 101);
        EXPECT_EQ(isamnext(db, ix), ISAM_AFTER_LAST);
        EXPECT_EQ(isamskip(db, ix, 10), 0);
    }
    // From before the first record the first step lands on it.
    IsamIndex* title = isamindex(db, "Title");
    ASSERT_EQ(isamfirst(db, title), ISAM_OK);
    ASSERT_EQ(isamprev(db, title), ISAM_BEFORE_FIRST);
    EXPECT_EQ(isamskip(db, title, 1), 1);
    EXPECT_EQ(readrecord(db, title, 4).at(0), "t1000");
    EXPECT_EQ(isamskip(db, title, n), n - 1);
    EXPECT_EQ(isamskip(nullptr, title, 5), ISAM_FAILED);
}

TEST_F(IsamIndexes, KeyTestsCompareOrSearchEachField) {
    ASSERT_EQ(isamaddindex(db, "Artist_Label", Fields{"Artist", "Label"}), ISAM_OK);
    IsamIndex* ix = isamindex(db, "Artist_Label");
    EXPECT_EQ(isamkeyis(db, ix, Fields{"x"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_NOCURRENT);
    add(Fields{"t", "The Rolling Stones", "69", ""});
    ASSERT_EQ(isamfirst(db, ix), ISAM_OK);
    struct Case {
        Fields values;
        int is, scan;
    };
    const Case cases[] = {
        {Fields{"the rolling stones"}, 1, 1},
        {Fields{"THE ROLLING STONES", ""}, 1, 0}, // an empty field holds nothing
        {Fields{"rolling"}, 0, 1},
        {Fields{"ROLLING", "x"}, 0, 0},
        {Fields{""}, 0, 1}, // an empty value is in any non-empty field
        {Fields{"stones x"}, 0, 0},
        {Fields{"the rolling stones", "", "extra"}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isamkeyis(db, ix, c.values), c.is) << c.values.values()[0];
        EXPECT_EQ(isamkeyscan(db, ix, c.values), c.scan) << c.values.values()[0];
    }
}

TEST_F(IsamIndexes, MarksReturnToTheMarkedRecord) {
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    ASSERT_EQ(isamaddindex(db, "Year", Fields{"Year"}), ISAM_OK);
    IsamIndex* title = isamindex(db, "Title");
    IsamIndex* year = isamindex(db, "Year");
    EXPECT_EQ(isamfindmark(db, title), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_CBTERROR);
    for (const char* t : {"a", "b", "c"})
        add(Fields{t, "", "", ""});
    ASSERT_EQ(isamfind(db, title, Fields{"b"}), ISAM_FOUND);
    ASSERT_EQ(isammark(db, title), ISAM_OK);
    ASSERT_EQ(isamlast(db, title), ISAM_OK);
    EXPECT_EQ(isamfindmark(db, title), ISAM_OK);
    EXPECT_EQ(readrecord(db, title, 4).at(0), "b");
    // a mark set after the end of Year gives the end again
    ASSERT_EQ(isamlast(db, year), ISAM_OK);
    ASSERT_EQ(isamnext(db, year), ISAM_AFTER_LAST);
    ASSERT_EQ(isammark(db, year), ISAM_OK);
    EXPECT_EQ(isamfindmark(db, year), ISAM_AFTER_LAST);
}

TEST_F(IsamIndexes, FindRecFindsTheRecordAmongEqualKeys) {
    ASSERT_EQ(isamaddindex(db, "Artist", Fields{"Artist"}), ISAM_OK);
    IsamIndex* artist = isamindex(db, "Artist");
    add(Fields{"one", "Abba", "74", ""});
    add(Fields{"two", "abba", "76", ""});
    add(Fields{"three", "Blur", "94", ""});
    EXPECT_EQ(isamfindrec(db, artist, Fields{"TWO", "ABBA", "76", ""}), ISAM_FOUND);
    EXPECT_EQ(readrecord(db, artist, 4).at(0), "two");
    EXPECT_EQ(isamfindrec(db, artist, Fields{"two", "abba", "77", ""}), ISAM_NEXT_KEY);
    EXPECT_EQ(isamfindrec(db, artist, Fields{"x", "Cure", "", ""}), ISAM_NEXT_KEY);
    EXPECT_EQ(isamfindrec(db, phys, Fields{"x", "Cure", "", ""}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_NOTALLOWED);
}

TEST_F(IsamIndexes, ChangesThroughOneIndexKeepTheOthersInStep) {
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    ASSERT_EQ(isamaddindex(db, "Year", Fields{"Year", "Title"}), ISAM_OK);
    IsamIndex* title = isamindex(db, "Title");
    IsamIndex* year = isamindex(db, "Year");
    add(Fields{"b", "", "80", ""});
    ASSERT_EQ(isamadd(db, title, Fields{"a", "", "90", ""}), ISAM_OK);
    EXPECT_EQ(readrecord(db, title, 4).at(0), "a"); // positioned on the new record
    ASSERT_EQ(isamrewrite(db, title, Fields{"c", "", "70", ""}), ISAM_OK);
    EXPECT_EQ(titles(title), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(titles(year), (std::vector<std::string>{"c", "b"}));
    ASSERT_EQ(isamfind(db, year, Fields{"80"}), ISAM_NEXT_KEY);
    ASSERT_EQ(isamdelete(db, year), ISAM_OK);
    EXPECT_EQ(isamdelete(db, year), ISAM_FAILED); // after the last: no current record
    EXPECT_EQ(isamerror, ISAME_NOCURRENT);
    EXPECT_EQ(titles(title), (std::vector<std::string>{"c"}));
    EXPECT_EQ(isamcheck(db), "");
}

TEST_F(IsamIndexes, KeyLimits) {
    ASSERT_EQ(isamaddindex(db, "TA", Fields{"Title", "Artist"}), ISAM_OK);
    IsamIndex* ta = isamindex(db, "TA");
    // 1 + 300 + 1 + 300 + 1 bytes do not fit the 512-byte key buffer: nothing is stored
    EXPECT_EQ(isamadd(db, nullptr, Fields{std::string(300, 't'), std::string(300, 'a'), "", ""}),
              ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_KEYTOOLONG);
    EXPECT_EQ(isamfirst(db, phys), ISAM_AFTER_LAST);
    EXPECT_EQ(isamfind(db, ta, Fields{std::string(300, 't'), std::string(300, 'a')}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_KEYTOOLONG);
    // 500 bytes fit the buffer but not a tree node
    EXPECT_EQ(isamadd(db, nullptr, Fields{std::string(400, 't'), std::string(96, 'a'), "", ""}),
              ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_CBTERROR);
    // a key just inside the tree's limit is kept
    add(Fields{std::string(400, 't'), std::string(80, 'a'), "", ""});
    ASSERT_EQ(isamfirst(db, ta), ISAM_OK);
}

TEST_F(IsamIndexes, IndexNumbersRunOutAt253) {
    for (int i = 1; i <= 253; ++i)
        ASSERT_EQ(isamaddindex(db, ("I" + std::to_string(i)).c_str(), Fields{"Title"}), ISAM_OK)
            << i;
    EXPECT_EQ(isamaddindex(db, "One too many", Fields{"Title"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_TOOMANYINDEXES);
    add(Fields{"t", "", "", ""});
    EXPECT_EQ(isamfirst(db, isamindex(db, "I253")), ISAM_OK);
    EXPECT_EQ(isamcheck(db), "");
}

TEST_F(IsamIndexes, NewIndexFileKeepsOnlyThePhysicalIndexAndForgetsFreeSpace) {
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    add(Fields{"aaaa", "", "", ""});
    add(Fields{"bbbb", "", "", ""});
    ASSERT_EQ(isamfirst(db, phys), ISAM_OK);
    ASSERT_EQ(isamdelete(db, phys), ISAM_OK);
    EXPECT_EQ(isamnewindexfile(db, 512, 0), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_NOOVERWRITE);
    EXPECT_NE(isamindex(db, "Title"), nullptr); // a refused rebuild changes nothing
    ASSERT_EQ(isamnewindexfile(db, 512, 1), ISAM_OK);
    EXPECT_EQ(isamindex(db, "Title"), nullptr);
    EXPECT_EQ(isamerror, ISAME_UNKNOWNINDEX);
    phys = isamindex(db, "Physical Index");
    ASSERT_NE(phys, nullptr);
    const auto before = std::filesystem::file_size(path("ALBUMS.TRX"));
    add(Fields{"cccc", "", "", ""}); // the freed slot is not known any more
    EXPECT_GT(std::filesystem::file_size(path("ALBUMS.TRX")), before);
    EXPECT_EQ(isamcheck(db, false), "");
    EXPECT_NE(isamcheck(db, true), "");
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    EXPECT_EQ(titles(isamindex(db, "Title")), (std::vector<std::string>{"bbbb", "cccc"}));
    EXPECT_EQ(isamnewindexfile(db, 1024, 1), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_BLOCKTOOBIG);
    EXPECT_NE(isamindex(db, "Title"), nullptr);
}

TEST_F(IsamIndexes, ADefinitionCutShortByTheDiskLeavesTheDatabaseAsItWas) {
    for (int i = 0; i < 300; ++i)
        add(Fields{std::to_string(i * 7919 % 1000) + std::string(60, 't'), "a", "", ""});
    ASSERT_EQ(isamflush(db), ISAM_OK);
    // The definition's writes, the write of the new blocks, and the nodes written on their
    // own after that failed.
    for (int failing : {0, 2, 3}) {
        writesBeforeFailure = failing;
        writesSeen = 0;
        platform::setfilewritehook(failAFewWrites);
        EXPECT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_FAILED) << failing;
        platform::setfilewritehook(nullptr);
        EXPECT_EQ(isamerror, ISAME_CBTERROR) << failing;
        expectNoIndex("Title");
    }
    writesBeforeFailure = -1; // none fails: the writes of a whole build are counted
    writesSeen = 0;
    platform::setfilewritehook(failAFewWrites);
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    platform::setfilewritehook(nullptr);
    EXPECT_GT(writesSeen, 3); // so each failure above fell inside a build
    EXPECT_EQ(titles(isamindex(db, "Title")).size(), 300u);
    EXPECT_EQ(isamcheck(db), "");
}

TEST_F(IsamIndexes, ADefinitionMeetingAKeyTooLongLeavesTheDatabaseAsItWas) {
    // Such records are stored while no index takes their long field as a key.
    const struct {
        size_t length;
        int error;
    } cases[] = {
        {600, ISAME_KEYTOOLONG}, // longer than the key buffer
        {500, ISAME_CBTERROR},   // fits the buffer but not a tree node
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 100; ++i)
            add(Fields{std::to_string(i) + std::string(40, 't'), "", "", ""});
        add(Fields{std::string(c.length, 'x'), "", "", ""});
        add(Fields{"after", "", "", ""});
        EXPECT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_FAILED) << c.length;
        EXPECT_EQ(isamerror, c.error) << c.length;
        expectNoIndex("Title");
        ASSERT_EQ(isamaddindex(db, "Artist", Fields{"Artist"}), ISAM_OK) << c.length;
        EXPECT_EQ(isamcheck(db), "");
        // The next case starts from an empty database.
        ASSERT_EQ(isamclose(db), ISAM_OK);
        ASSERT_EQ(isamerase("ALBUMS"), ISAM_OK);
        db = isamcreate("ALBUMS", 512, Fields{"Title", "Artist", "Year", "Label"});
        ASSERT_NE(db, nullptr);
    }
}

TEST_F(IsamIndexes, HandlesAreChecked) {
    ASSERT_EQ(isamaddindex(db, "Title", Fields{"Title"}), ISAM_OK);
    IsamIndex* title = isamindex(db, "Title");
    IsamDb* other = isamcreate("OTHER", 512, Fields{"Title"});
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(isamfirst(other, title), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_BADINDEX);
    EXPECT_EQ(isamfirst(reinterpret_cast<IsamDb*>(title), title), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_BADDB);
    EXPECT_EQ(isamadd(other, title, Fields{"x"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_BADINDEX);
}

} // namespace
