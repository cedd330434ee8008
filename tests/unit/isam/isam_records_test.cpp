/*
 * Checks the record layer's files byte by byte: the header and index file made on create, the
 * error texts, and the reuse, splitting and merging of free slots in the data file. Further cases
 * cover reads cut by the caller's buffer, fields passed as views, and damaged or torn data files.
 * Renames, erases and failed writes are covered too. The Slots fixture keeps one database of one
 * field, reopened empty by fresh(), and reads length words straight from the file through slotword
 * after a flush. Each test runs in its own working directory and stops the engine when it ends.
 */
#include "albumschema.h"
#include "isamfixture.h"

#include "engine/cbt/cbt.h"
#include "platform/fileio.h"

namespace {

using isamtest::Fields;
using isamtest::slotword;

// Whole database files in a fresh working directory.
class IsamFiles : public isamtest::IsamTest {};

// A database of one field, so a record of n bytes is a value of n - 1 characters.
class Slots : public isamtest::IsamTest {
  protected:
    void SetUp() override {
        IsamTest::SetUp();
        // Called with db still null, so fresh() only creates the database and does not close or
        // erase one.
        fresh();
    }
    // Starts again with an empty database.
    void fresh() {
        // A database left from an earlier case is closed before its files are erased, since an
        // open database cannot be erased.
        if (db) {
            ASSERT_EQ(isamclose(db), ISAM_OK);
            ASSERT_EQ(isamerase("DATA"), ISAM_OK);
        }
        db = isamcreate("DATA", 512, Fields{"Data"});
        ASSERT_NE(db, nullptr) << isamerrstr(isamerror);
        phys = isamindex(db, "Physical Index");
        ASSERT_NE(phys, nullptr);
    }
    void add(int bytes) {
        // The value has bytes - 1 characters, and its zero byte brings the record to bytes, so
        // add(100) stores a 100-byte record.
        ASSERT_EQ(isamadd(db, phys, Fields{std::string(bytes - 1, 'a')}), ISAM_OK);
    }
    // Deletes the k-th record in file order (0-based).
    void remove(int k) {
        ASSERT_EQ(isamfirst(db, phys), ISAM_OK);
        for (int i = 0; i < k; ++i)
            ASSERT_EQ(isamnext(db, phys), ISAM_OK);
        ASSERT_EQ(isamdelete(db, phys), ISAM_OK) << isamerrstr(isamerror);
    }
    int word(long pos) {
        // Flushes first so that buffered writes have reached the file before its bytes are read.
        isamflush(db);
        return slotword(path("DATA.TRX"), pos);
    }
    // An empty report from isamcheck means the check found nothing wrong.
    void check() { EXPECT_EQ(isamcheck(db), ""); }

    // Each slot is a two-byte signed length word followed by its bytes, so a 100-byte record at
    // first is followed by the next slot at first + 102.
    static constexpr long first = 9; // 4 + "Data\0"
    IsamDb* db = nullptr;
    IsamIndex* phys = nullptr;
};

TEST_F(IsamFiles, CreateAndCloseLeavesHeaderAndTwoBlockIndexFile) {
    IsamDb* db = isamcreate("ALBUMS", 512, Fields{"Title", "Artist"});
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(isamclose(db), ISAM_OK);
    // The header is four bytes: 13, the size of "Title\0Artist\0", then 2, the field count; the
    // names follow, and no records yet.
    EXPECT_EQ(isamtest::readbytes(path("ALBUMS.TRX")),
              std::string("\x0d\x00\x02\x00Title\0Artist\0", 17));
    // Two index blocks of the 512 given to create.
    EXPECT_EQ(isamtest::readbytes(path("ALBUMS.IDX")).size(), 1024u);
    // Opened by a lowercase name without an extension, and the index is found by its name in
    // capitals.
    db = isamopen("albums");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(isamerror, ISAME_NONE);
    EXPECT_EQ(isamfieldcount(db), 2);
    IsamIndex* phys = isamindex(db, "PHYSICAL INDEX");
    ASSERT_NE(phys, nullptr);
    EXPECT_STREQ(isamindexname(phys), "Physical Index");
    // The database is empty, so the first move goes straight past the end.
    EXPECT_EQ(isamfirst(db, phys), ISAM_AFTER_LAST);
}

TEST(IsamErrors, TextsByCode) {
    const std::pair<int, const char*> cases[] = {
        {0, "No Isam error"},
        {3, "Database in use; cannot perform operation"},
        {9, "Error from cbt level"},
        {12, "Isam index file possibly corrupted"},
        {15, "Cannot rename data base"},
        {22, "isaminit already called"},
        {23, "Unknown isam error number"},
        {-1, "Unknown isam error number"},
    };
    // Codes past the last known one and negative codes both get the fallback text.
    for (auto [code, text] : cases)
        EXPECT_STREQ(isamerrstr(code), text) << code;
}

TEST_F(IsamFiles, InitTwiceIsRefusedAndExitStopsTheEngine) {
    EXPECT_EQ(isaminit(5, 512), ISAM_OK);
    // A second init is refused while the first is still in force.
    EXPECT_EQ(isaminit(5, 512), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_INITCALLED);
    IsamDb* db = isamcreate("A", 512, Fields{"F"});
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(isamexit(), ISAM_OK);
    // After exit no buffer space is left and the handle from before is no longer valid.
    EXPECT_EQ(cbbufsize(), 0);
    EXPECT_EQ(isamclose(db), ISAM_FAILED); // closed by the exit
    EXPECT_EQ(isamerror, ISAME_BADDB);
}

TEST_F(Slots, LargestFreeSlotIsReusedWholeOrSplit) {
    struct Case {
        int bytes;    // the new record
        int word;     // its length word
        int restword; // the word after it (0: none, the next record follows)
    };
    // A 200-byte hole lies in the middle. A record of 150 leaves 50 bytes, split off as a hole of
    // 48 behind its own word. At 199 or 198 the 1 or 2 bytes left cannot hold a word and one byte,
    // so the whole slot of 200 is taken. At 197 the 3 left make a hole of 1.
    const Case cases[] = {{150, 150, -48}, {199, 200, 0}, {198, 200, 0}, {197, 197, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The second record of 200 bytes is deleted, leaving a hole at first + 102 between two
        // records of 100.
        add(100), add(200), add(100);
        remove(1);
        const long middle = first + 102;
        EXPECT_EQ(word(middle), -200);
        add(c.bytes);
        EXPECT_EQ(word(middle), c.word);
        if (c.restword) {
            EXPECT_EQ(word(middle + 2 + c.bytes), c.restword);
        }
        // Whatever the split, the slot after the hole still starts 202 bytes on, so nothing was
        // moved.
        EXPECT_EQ(word(middle + 202), 100); // the third record has not moved
        check();
        // Every case starts again from an empty database so its slots sit at the same positions.
        fresh();
    }
}

TEST_F(Slots, NoFreeSlotBigEnoughAppends) {
    add(100), add(50), add(100);
    remove(1);
    add(60);
    // The 60-byte record does not fit the 50-byte hole, which stays free.
    EXPECT_EQ(word(first + 102), -50);
    // The new record goes at the end: 102 + 52 + 102 bytes after first, behind the third record.
    EXPECT_EQ(word(first + 102 + 52 + 102), 60);
    check();
}

TEST_F(Slots, AdjacentFreeSlotsMerge) {
    struct Case {
        std::vector<int> deletes; // in file order positions of the records left
        long pos;
        int size;
    };
    // records of 100, 200 and 100 bytes at first, first + 102, first + 304
    const Case cases[] = {
        {{0, 0}, first, 302},       // first, then the second (now first): merge below
        {{1, 0}, first, 302},       // second, then first: merge above
        {{0, 1, 0}, first, 404},    // first, third, then the middle: all three
        {{1, 1}, first + 102, 302}, // second then third
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos + c.size);
        add(100), add(200), add(100);
        for (int k : c.deletes)
            remove(k);
        EXPECT_EQ(word(c.pos), -c.size);
        check();
        // The record has exactly the merged size, so it fits with no split.
        add(c.size); // the merged slot is the largest and is taken whole
        EXPECT_EQ(word(c.pos), c.size);
        check();
        fresh();
    }
}

TEST_F(Slots, MergeNeverPassesTheSlotLimit) {
    // Two holes of 20000 would merge into 40002 bytes, more than a signed 16-bit length word
    // holds, so they stay two slots.
    add(20000), add(20000);
    remove(0);
    remove(0);
    EXPECT_EQ(word(first), -20000);
    EXPECT_EQ(word(first + 20002), -20000);
    check();
    // With both records gone the physical index walks no record.
    EXPECT_EQ(isamfirst(db, phys), ISAM_AFTER_LAST);
}

TEST_F(Slots, RecordsOverTheSlotLimitAreRefused) {
    // A value of 32767 characters makes a record of 32768 bytes, one over the largest length word;
    // nothing is stored.
    EXPECT_EQ(isamadd(db, phys, Fields{std::string(32767, 'x')}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_IOERROR);
    EXPECT_EQ(isamfirst(db, phys), ISAM_AFTER_LAST);
    // 32766 characters make a record of 32767 bytes, the largest that fits.
    add(32767);
    check();
}

TEST_F(Slots, RewriteShorterStaysLongerMoves) {
    add(100), add(100);
    ASSERT_EQ(isamfirst(db, phys), ISAM_OK);
    // 49 characters make 50 bytes, which stay in the 100-byte slot; the rest, 100 - 50 - 2 = 48,
    // becomes a hole.
    ASSERT_EQ(isamrewrite(db, phys, Fields{std::string(49, 'b')}), ISAM_OK);
    EXPECT_EQ(word(first), 50);
    EXPECT_EQ(word(first + 52), -48);
    check();
    ASSERT_EQ(isamrewrite(db, phys, Fields{std::string(48, 'c')}), ISAM_OK);
    EXPECT_EQ(word(first), 50); // one byte shorter still fills the slot
    // 300 bytes no longer fit, so the record moves to the end, and its old 50-byte slot merges
    // with the 48-byte hole after it: 50 + 2 + 48 = 100.
    ASSERT_EQ(isamrewrite(db, phys, Fields{std::string(299, 'd')}), ISAM_OK);
    EXPECT_EQ(word(first), -100); // moved out; the old slot merged with the hole after it
    EXPECT_EQ(readrecord(db, phys, 1), std::vector<std::string>{std::string(299, 'd')});
    check();
}

TEST_F(Slots, ReadCutsAtBufferSize) {
    ASSERT_EQ(isamclose(db), ISAM_OK);
    db = isamcreate("CUT", 512, Fields{"A", "B", "C"});
    ASSERT_NE(db, nullptr);
    phys = isamindex(db, "Physical Index");
    // The record is "abc\0defgh\0ij\0", 13 bytes.
    ASSERT_EQ(isamadd(db, phys, Fields{"abc", "defgh", "ij"}), ISAM_OK);
    char* f[4] = {};
    char buf[7];
    // Seven bytes take "abc\0", then "de" and a closing zero; the third field gets no pointer.
    ASSERT_EQ(isamread(db, phys, f, buf, sizeof buf), ISAM_OK);
    EXPECT_STREQ(f[0], "abc");
    EXPECT_STREQ(f[1], "de");
    EXPECT_EQ(f[2], nullptr);
    EXPECT_EQ(f[3], nullptr);
    char big[64];
    ASSERT_EQ(isamread(db, phys, f, big, sizeof big), ISAM_OK);
    EXPECT_STREQ(f[2], "ij");
    EXPECT_EQ(f[3], nullptr);

    // As texts with their lengths, each cut to its limit; a field asked for past the
    // record's fields is empty, as are those past the bytes the buffer took.
    using Views = std::vector<std::string_view>;
    Views v(4, "x");
    const size_t limits[] = {2, 10, 10, 10};
    // The first view is cut to its limit of 2, and the fourth, past the record's three fields, is
    // empty with no data.
    ASSERT_EQ(isamreadviews(db, phys, v.data(), v.size(), limits, big, sizeof big), ISAM_OK);
    EXPECT_EQ(v, (Views{"ab", "defgh", "ij", ""}));
    EXPECT_EQ(v[3].data(), nullptr);
    // A null limits array leaves the views uncut, so only the buffer cuts them, as with isamread
    // above.
    ASSERT_EQ(isamreadviews(db, phys, v.data(), v.size(), nullptr, buf, sizeof buf), ISAM_OK);
    EXPECT_EQ(v, (Views{"abc", "de", "", ""}));
    EXPECT_EQ(v[2].data(), nullptr);
}

// A record of many short fields, read whole, only in part, and cut short by the buffer at
// places before, on and after the record's pieces of sixty-four bytes: every field found is
// the field stored.
TEST_F(Slots, LongRecordsSplitIntoTheirFields) {
    ASSERT_EQ(isamclose(db), ISAM_OK);
    std::vector<std::string> names, values;
    for (int i = 0; i < 60; ++i) {
        names.push_back("F" + std::to_string(i));
        // Field i holds i % 7 copies of one letter, so lengths run 0 to 6 and some fields are
        // empty.
        values.push_back(std::string(static_cast<size_t>(i % 7), static_cast<char>('a' + i % 26)));
    }
    db = isamcreate("LONG", 512, Fields(names));
    ASSERT_NE(db, nullptr);
    phys = isamindex(db, "Physical Index");
    ASSERT_EQ(isamadd(db, phys, Fields(values)), ISAM_OK);
    size_t stored = 0; // the record's bytes
    // Each field takes its length plus its zero byte.
    for (const std::string& v : values)
        stored += v.size() + 1;
    using Views = std::vector<std::string_view>;
    for (const size_t asked : {size_t(60), size_t(31), size_t(1)}) {
        // stored + 1 holds the whole record; the other sizes cut it in different places.
        for (const size_t room : {stored + 1, size_t(64), size_t(65), size_t(130), size_t(20)}) {
            SCOPED_TRACE("fields " + std::to_string(asked) + ", buffer " + std::to_string(room));
            std::vector<char> buffer(room);
            Views v(asked, "x");
            ASSERT_EQ(isamreadviews(db, phys, v.data(), v.size(), nullptr, buffer.data(),
                                    static_cast<int>(room)),
                      ISAM_OK);
            // The fields whole inside the bytes taken, then the one they cut, then none.
            size_t at = 0;
            for (size_t i = 0; i < asked; ++i) {
                const size_t len = values[i].size();
                // A field is whole only if its characters end before the buffer's last byte. With
                // 20 bytes, lengths 0 to 4 start at 0, 1, 3, 6 and 10 and fit whole; the one of 5
                // at 15 is cut to 20 - 1 - 15 = 4 characters; the next, at 21, gets no data.
                if (at + len < room) {
                    EXPECT_EQ(v[i], values[i]) << i;
                } else if (at < room - 1) {
                    EXPECT_EQ(v[i], std::string_view(values[i]).substr(0, room - 1 - at)) << i;
                } else {
                    EXPECT_EQ(v[i].data(), nullptr) << i;
                }
                at += len + 1;
            }
        }
    }
}

TEST_F(Slots, MissingTrailingFieldsAreStoredEmpty) {
    ASSERT_EQ(isamclose(db), ISAM_OK);
    db = isamcreate("SHORT", 512, Fields{"A", "B"});
    phys = isamindex(db, "Physical Index");
    // The database has two fields but only one value is given; the second is read back empty.
    ASSERT_EQ(isamadd(db, phys, Fields{"only"}), ISAM_OK);
    EXPECT_EQ(readrecord(db, phys, 2), (std::vector<std::string>{"only", ""}));
    check();
}

// Fields given with their lengths are stored as their texts alone, whether they lie one
// after the other with their zero bytes (copied in one piece) or not; the files end as
// isamadd makes them.
TEST_F(IsamFiles, FieldViewsAreStoredAsTheirTexts) {
    using Views = std::vector<std::string_view>;
    // together keeps "abc", "de" and "f" at offsets 0, 4 and 7 with zero bytes between them;
    // nozeros puts other characters there; cut has "abcd", so a view of 3 stops before its zero
    // byte.
    static const char together[] = "abc\0de\0f";
    static const char nozeros[] = "abcXdeYf";
    static const char cut[] = "abcd\0de\0f";
    const struct {
        const char* what;
        Views views;
        Fields stored;
    } cases[] = {
        {"in one buffer with zero bytes",
         {{together, 3}, {together + 4, 2}, {together + 7, 1}},
         Fields{"abc", "de", "f"}},
        {"next to each other without zero bytes",
         {{nozeros, 3}, {nozeros + 4, 2}, {nozeros + 7, 1}},
         Fields{"abc", "de", "f"}},
        {"one cut short of its zero byte",
         {{cut, 3}, {cut + 5, 2}, {cut + 8, 1}},
         Fields{"abc", "de", "f"}},
        {"fewer than the fields", {{together, 3}}, Fields{"abc", "", ""}},
        {"an empty one pointing nowhere",
         {{together, 3}, {}, {together + 7, 1}},
         Fields{"abc", "", "f"}},
    };
    // Both databases get the same fields and a B index. One is filled through views and the other
    // through isamadd with the expected texts, so equal files prove the views were stored as those
    // texts.
    IsamDb* viewed = isamcreate("VIEWED", 512, Fields{"A", "B", "C"});
    IsamDb* added = isamcreate("ADDED", 512, Fields{"A", "B", "C"});
    ASSERT_NE(viewed, nullptr);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(isamaddindex(viewed, "B", Fields{"B"}), ISAM_OK);
    ASSERT_EQ(isamaddindex(added, "B", Fields{"B"}), ISAM_OK);
    IsamIndex* phys = isamindex(viewed, "Physical Index");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds one more record, so both files grow case by case in step.
        ASSERT_EQ(isamaddviews(viewed, phys, c.views.data(), c.views.size()), ISAM_OK);
        EXPECT_EQ(readrecord(viewed, phys, 3), c.stored.values());
        ASSERT_EQ(isamadd(added, nullptr, c.stored), ISAM_OK);
    }
    EXPECT_EQ(isamcheck(viewed), "");
    ASSERT_EQ(isamclose(viewed), ISAM_OK);
    ASSERT_EQ(isamclose(added), ISAM_OK);
    EXPECT_EQ(isamtest::readbytes(path("VIEWED.TRX")), isamtest::readbytes(path("ADDED.TRX")));
    EXPECT_EQ(isamtest::readbytes(path("VIEWED.IDX")), isamtest::readbytes(path("ADDED.IDX")));
}

// Files that this engine never writes: every read stays inside the bytes there and fails.
TEST_F(IsamFiles, DamagedDataFilesAreErrorsNotCrashes) {
    IsamDb* db = isamcreate("BAD", 512, Fields{"A", "B"});
    IsamIndex* phys = isamindex(db, "Physical Index");
    ASSERT_EQ(isamadd(db, phys, Fields{"one", "two"}), ISAM_OK);
    ASSERT_EQ(isamclose(db), ISAM_OK);
    const std::string good = isamtest::readbytes(path("BAD.TRX"));
    // The record's slot starts after the 4-byte header and "A\0B\0", its length word taking two
    // bytes before "one\0two\0".
    const long rec = 4 + 4; // "A\0B\0"
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
    };
    // A record that is not the last one: "x\0y\0" follows it.
    std::string nozero = good + std::string("\x04\x00x\0y\0", 6);
    std::string header = good, shortheader = good.substr(0, 3);
    // Offsets 2 + 3 and 2 + 7 from the slot are the zero bytes after "one" and "two"; without them
    // the record's bytes have no field end before the slot that follows.
    nozero[rec + 2 + 3] = 'x';                // "one" loses its zero byte
    nozero[rec + 2 + 7] = 'y';                // and "two" too
    // Offsets 5 and 7 are the zero bytes after the names "A" and "B".
    header[4 + 1] = 'x', header[4 + 3] = 'y'; // names without zero bytes
    const Case cases[] = {{"no zero bytes", nozero, true},
                          {"header without names", header, false},
                          {"header cut", shortheader, false}};
    // Each case overwrites the closed data file; an unreadable header fails the open, while a bad
    // record fails only the reads, delete and check, and close still works.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        isamtest::writebytes(path("BAD.TRX"), c.bytes);
        db = isamopen("BAD");
        if (!c.opens) {
            EXPECT_EQ(db, nullptr);
            EXPECT_EQ(isamerror, ISAME_IOERROR);
            continue;
        }
        ASSERT_NE(db, nullptr);
        phys = isamindex(db, "Physical Index");
        ASSERT_EQ(isamfirst(db, phys), ISAM_OK);
        char* f[3] = {};
        char buf[512];
        EXPECT_EQ(isamread(db, phys, f, buf, sizeof buf), ISAM_FAILED);
        EXPECT_EQ(isamerror, ISAME_IOERROR);
        std::string_view v[2];
        EXPECT_EQ(isamreadviews(db, phys, v, 2, nullptr, buf, sizeof buf), ISAM_FAILED);
        EXPECT_EQ(isamerror, ISAME_IOERROR);
        EXPECT_EQ(isamdelete(db, phys), ISAM_FAILED);
        EXPECT_NE(isamcheck(db), "");
        EXPECT_EQ(isamclose(db), ISAM_OK);
    }
}

// A data file this process closed whole and then finds changed by someone else, even to
// the same size, is walked to its end again when it is opened: a torn last record is cut off.
TEST_F(IsamFiles, AFileChangedSinceItWasClosedWholeIsWalkedAgain) {
    IsamDb* db = isamcreate("AGAIN", 512, Fields{"A", "B"});
    ASSERT_EQ(isamadd(db, nullptr, Fields{"one", "two"}), ISAM_OK);
    ASSERT_EQ(isamclose(db), ISAM_OK);
    const std::string one = isamtest::readbytes(path("AGAIN.TRX"));
    db = isamopen("AGAIN");
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(isamadd(db, nullptr, Fields{"three", "x"}), ISAM_OK);
    ASSERT_EQ(isamclose(db), ISAM_OK);
    std::string bytes = isamtest::readbytes(path("AGAIN.TRX"));
    // The second record adds its 2-byte word and the 8 bytes of "three\0x\0".
    ASSERT_EQ(bytes.size(), one.size() + 10);
    // Offsets 4 to 7 of the slot cover "ree" and the zero after it; the file keeps its size, so
    // only walking it again finds the damage.
    bytes.replace(one.size() + 4, 4, 4, '\0'); // the middle of "three" never written
    isamtest::writebytes(path("AGAIN.TRX"), bytes);
    db = isamopen("AGAIN");
    ASSERT_NE(db, nullptr);
    // Opening cuts the damaged record off, leaving the file as it was after the first close.
    EXPECT_EQ(isamtest::readbytes(path("AGAIN.TRX")), one);
    ASSERT_EQ(isamclose(db), ISAM_OK);
}

// What a power cut can leave of the record being added at the end of the data file (never
// reported stored) is cut off when the database is next opened, so that the records added
// after it are not hidden behind it.
TEST_F(IsamFiles, TornLastRecordIsCutOffWhenOpened) {
    IsamDb* db = isamcreate("TORN", 512, Fields{"A", "B"});
    ASSERT_EQ(isamadd(db, nullptr, Fields{"one", "two"}), ISAM_OK);
    ASSERT_EQ(isamclose(db), ISAM_OK);
    const std::string good = isamtest::readbytes(path("TORN.TRX"));
    const std::string added = std::string("\x08\x00three\0x\0", 10);
    struct Case {
        const char* what;
        std::string tail;
    };
    // In turn: the length word is zero, the slot claims more bytes than are left, or four bytes
    // inside are zero; only the last case is the whole record.
    const Case cases[] = {
        {"length word not written", std::string(2, '\0') + added.substr(2)},
        {"slot past the end", added.substr(0, 6)},
        {"middle not written", added.substr(0, 4) + std::string(4, '\0') + added.substr(8)},
        {"whole", added},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        isamtest::writebytes(path("TORN.TRX"), good + c.tail);
        db = isamopen("TORN");
        ASSERT_NE(db, nullptr);
        const bool whole = c.tail == added;
        // Only the whole record survives the open; every torn tail is cut off, back to the good
        // file.
        EXPECT_EQ(isamtest::readbytes(path("TORN.TRX")), whole ? good + added : good);
        ASSERT_EQ(isamadd(db, nullptr, Fields{"four", "five"}), ISAM_OK);
        IsamIndex* phys = isamindex(db, "Physical Index");
        std::vector<std::string> titles;
        // The record added after the open must be reachable, not left behind the torn bytes.
        for (int r = isamfirst(db, phys); r == ISAM_OK; r = isamnext(db, phys))
            titles.push_back(readrecord(db, phys, 2).at(0));
        EXPECT_EQ(titles, whole ? (std::vector<std::string>{"one", "three", "four"})
                                : (std::vector<std::string>{"one", "four"}));
        EXPECT_EQ(isamclose(db), ISAM_OK);
    }
}

TEST_F(IsamFiles, MissingIndexFileLeavesThePhysicalIndex) {
    IsamDb* db = isamcreate("NOIDX", 512, Fields{"Artist"});
    ASSERT_EQ(isamaddindex(db, "Artist", Fields{"Artist"}), ISAM_OK);
    for (const char* a : {"b", "a", "c"})
        ASSERT_EQ(isamadd(db, nullptr, Fields{a}), ISAM_OK);
    ASSERT_EQ(isamclose(db), ISAM_OK);
    ASSERT_EQ(platform::fileremove(path("NOIDX.IDX").c_str()), 0);
    db = isamopen("NOIDX");
    ASSERT_NE(db, nullptr);
    // The open succeeds but reports the index file as corrupt.
    EXPECT_EQ(isamerror, ISAME_CORRUPTINDEX);
    // The named index is unavailable, while the physical one still walks the records in the order
    // they were added.
    EXPECT_EQ(isamindex(db, "Artist"), nullptr);
    EXPECT_EQ(isamerror, ISAME_CORRUPTINDEX);
    IsamIndex* phys = isamindex(db, "Physical Index");
    ASSERT_NE(phys, nullptr);
    std::vector<std::string> seen;
    for (int r = isamfirst(db, phys); r == ISAM_OK; r = isamnext(db, phys))
        seen.push_back(readrecord(db, phys, 1).at(0));
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(IsamFiles, EraseAndRenameRefuseOpenDatabases) {
    IsamDb* db = isamcreate("ONE", 512, Fields{"F"});
    ASSERT_NE(db, nullptr);
    // The lowercase name reaches the open database, and erase, rename and a second create are all
    // refused while it stays open.
    EXPECT_EQ(isamerase("one"), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    EXPECT_EQ(isamrename("ONE", "TWO"), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    EXPECT_TRUE(platform::fileexists(path("ONE.TRX").c_str()));
    EXPECT_EQ(isamcreate("ONE", 512, Fields{"F"}), nullptr);
    EXPECT_EQ(isamerror, ISAME_INUSE);
    ASSERT_EQ(isamclose(db), ISAM_OK);

    ASSERT_EQ(isamrename("ONE", "TWO"), ISAM_OK);
    EXPECT_FALSE(platform::fileexists(path("ONE.IDX").c_str()));
    EXPECT_TRUE(platform::fileexists(path("TWO.IDX").c_str()));
    EXPECT_TRUE(platform::fileexists(path("TWO.TRX").c_str()));
    ASSERT_EQ(isamerase("TWO"), ISAM_OK);
    EXPECT_FALSE(platform::fileexists(path("TWO.TRX").c_str()));
    // A second erase finds no files.
    EXPECT_EQ(isamerase("TWO"), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_FILENOTFOUND);
}

TEST_F(IsamFiles, RenameIsUndoneWhenTheIndexFileCannotMove) {
    ASSERT_EQ(isamclose(isamcreate("ONE", 512, Fields{"F"})), ISAM_OK);
    ASSERT_EQ(platform::fileremove(path("ONE.IDX").c_str()), 0);
    // With the index file missing, the rename fails and the data file is moved back under its old
    // name.
    EXPECT_EQ(isamrename("ONE", "TWO"), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_NORENAME);
    EXPECT_TRUE(platform::fileexists(path("ONE.TRX").c_str()));
    EXPECT_FALSE(platform::fileexists(path("TWO.TRX").c_str()));
}

TEST_F(IsamFiles, RenameNeverReplacesAnotherDatabase) {
    ASSERT_EQ(isamclose(isamcreate("ONE", 512, Fields{"F"})), ISAM_OK);
    ASSERT_EQ(isamclose(isamcreate("TWO", 512, Fields{"G"})), ISAM_OK);
    const std::string two = isamtest::readbytes(path("TWO.TRX"));
    // The rename is refused and the other database's data file is left unchanged.
    EXPECT_EQ(isamrename("ONE", "TWO"), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_NORENAME);
    EXPECT_EQ(isamtest::readbytes(path("TWO.TRX")), two);
    EXPECT_TRUE(platform::fileexists(path("ONE.TRX").c_str()));
}

TEST_F(IsamFiles, CreateFailureRemovesItsFiles) {
    // A 1024-byte block is refused, and create leaves neither file behind.
    EXPECT_EQ(isamcreate("BIG", 1024, Fields{"F"}), nullptr);
    EXPECT_EQ(isamerror, ISAME_BLOCKTOOBIG);
    EXPECT_FALSE(platform::fileexists(path("BIG.TRX").c_str()));
    EXPECT_FALSE(platform::fileexists(path("BIG.IDX").c_str()));
}

} // namespace

namespace {

TEST_F(IsamFiles, FullAlbumRecordIs1937BytesAndReadsBackComplete) {
    std::vector<std::string> names, full;
    for (const auto& f : albumschema::fields()) {
        names.push_back(f.name);
        // Each field is filled to its full size less its zero byte; DateModified gets '7' so it
        // can be picked out below.
        full.push_back(
            std::string(static_cast<size_t>(f.size - 1), f.name == "DateModified" ? '7' : 'w'));
    }
    IsamDb* db = isamcreate("ALBUMS", 512, Fields(names));
    ASSERT_NE(db, nullptr);
    for (const auto& [name, keys] : albumschema::indexes())
        ASSERT_EQ(isamaddindex(db, name.c_str(), Fields(keys)), ISAM_OK);
    IsamIndex* artist = isamindex(db, "Artist");
    ASSERT_EQ(isamadd(db, artist, Fields(full)), ISAM_OK);
    // The record is the last slot, so its length word lies 1939 bytes, 2 + 1937, before the end of
    // the file.
    const long header = static_cast<long>(std::filesystem::file_size(path("ALBUMS.TRX"))) - 1939;
    EXPECT_EQ(slotword(path("ALBUMS.TRX"), header), 1937);
    // The 169 fields get pointers, and the 170th must stay null.
    std::vector<char*> f(170);
    std::vector<char> buf(1938);
    ASSERT_EQ(isamread(db, artist, f.data(), buf.data(), 1938), ISAM_OK);
    for (size_t i = 0; i < 169; ++i)
        ASSERT_EQ(std::string(f[i] ? f[i] : "(null)"), full[i]) << i;
    EXPECT_EQ(f[169], nullptr);
    EXPECT_STREQ(f[161], "7777777777");
    EXPECT_EQ(isamcheck(db), "");
}

} // namespace

namespace {

TEST_F(IsamFiles, RecordsOfNoFieldsStillTakeASlot) {
    IsamDb* db = isamcreate("EMPTY", 512, Fields(std::vector<std::string>{}));
    ASSERT_NE(db, nullptr);
    IsamIndex* phys = isamindex(db, "Physical Index");
    // A record with no fields still gets a slot, so the walk counts two.
    ASSERT_EQ(isamadd(db, phys, Fields(std::vector<std::string>{})), ISAM_OK);
    ASSERT_EQ(isamadd(db, phys, Fields(std::vector<std::string>{})), ISAM_OK);
    int count = 0;
    for (int r = isamfirst(db, phys); r == ISAM_OK; r = isamnext(db, phys))
        ++count;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(isamcheck(db), "");
}

} // namespace

namespace {

// A write hook that reports every write as failed, whatever its arguments.
long failEveryWrite(int, int64_t, size_t) {
    return -1;
}
// A write hook that reports only half of each write as done, a short write.
long halfOfEveryWrite(int, int64_t, size_t n) {
    return static_cast<long>(n / 2);
}

TEST_F(IsamFiles, FailedDataFileWritesAreReported) {
    // Under either hook create fails, reports an I/O error and removes both files; the hook is
    // cleared before the next create.
    for (auto hook : {failEveryWrite, halfOfEveryWrite}) {
        platform::setfilewritehook(hook);
        EXPECT_EQ(isamcreate("DISK", 512, Fields{"F"}), nullptr);
        platform::setfilewritehook(nullptr);
        EXPECT_EQ(isamerror, ISAME_IOERROR);
        EXPECT_FALSE(platform::fileexists(path("DISK.TRX").c_str()));
        EXPECT_FALSE(platform::fileexists(path("DISK.IDX").c_str()));
    }
    IsamDb* db = isamcreate("DISK", 512, Fields{"F"});
    ASSERT_NE(db, nullptr);
    IsamIndex* phys = isamindex(db, "Physical Index");
    ASSERT_EQ(isamadd(db, phys, Fields{"kept"}), ISAM_OK);
    platform::setfilewritehook(failEveryWrite);
    // With every write failing, the add and the rewrite both fail, and the one record stored
    // before is left as it was.
    EXPECT_EQ(isamadd(db, nullptr, Fields{"lost"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_IOERROR);
    EXPECT_EQ(isamrewrite(db, phys, Fields{"changed"}), ISAM_FAILED);
    EXPECT_EQ(isamerror, ISAME_IOERROR);
    platform::setfilewritehook(nullptr);
    ASSERT_EQ(isamfirst(db, phys), ISAM_OK);
    EXPECT_EQ(readrecord(db, phys, 1), std::vector<std::string>{"kept"});
    EXPECT_EQ(isamnext(db, phys), ISAM_AFTER_LAST);
}

} // namespace
