// Rebuild on the headless screen: a lost or damaged index file made whole again, the
// progress line, the question, and a disk that fills while the indexes are built.
#include "dbmfixture.h"
#include "engine/isam/isamint.h"

#include <algorithm>

#include <climits>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace {

using dbmtest::Album;
using dbmtest::Maintenance;
namespace fs = std::filesystem;

// The seven index orders compared before and after a rebuild: SetUp walks each of them on WHOLE,
// and expectwhole walks the same names, in the same order, on the rebuilt database.
constexpr const char* browseorders[] = {
    "Artist_Year",        "Title",       "Category_Artist_Year", "Year_Artist", "Label_Artist_Year",
    "Format_Artist_Year", "DateModified"};

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a
// missing file compares equal to an empty one.
std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the rebuild window's first line showed each time the disk was written.
std::set<std::string> shown;
// Must point at the fixture's console before watchline is installed as the write hook, because the
// hook reads the screen through it on every write.
platform::HeadlessConsole* screen = nullptr;
long watchline(int, int64_t, size_t) {
    shown.insert(screen->text(12, 26, 27));
    return platform::fileWriteGoesThrough;
}

// Writes to the index file fail once this many have gone through.
int writesleft = 0;
// Finds the path behind the handle through /proc/self/fd, and only writes to ROCK.IDX are counted.
// readlink adds no closing zero, so the string is bounded by its length. With writesleft at 40,
// the checks see 40 down to 1 and those writes pass. The 41st write sees 0 and gets -1, which
// leaves the counter negative.
long indexdiskfull(int handle, int64_t, size_t) {
    char buf[PATH_MAX];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), buf, sizeof buf);
    if (n <= 0 || std::string(buf, static_cast<size_t>(n)).find("ROCK.IDX") == std::string::npos)
        return platform::fileWriteGoesThrough;
    return writesleft-- > 0 ? platform::fileWriteGoesThrough : -1;
}

class Rebuilding : public Maintenance {
  protected:
    // WHOLE is built, walked and closed before ROCK is made from the same albums, so its orders
    // are the reference. ROCK.TRX is saved here, before any rebuild touches it.
    void SetUp() override {
        Maintenance::SetUp();
        albums = dbmtest::numberedalbums(300);
        // The orders a database made whole from the start gives.
        dbmtest::makedatabase("WHOLE", albums);
        IsamDb* whole = isamopen("WHOLE");
        ASSERT_NE(whole, nullptr);
        for (const char* order : browseorders)
            orders.push_back(dbmtest::titles(dbmtest::albumsof(whole, order)));
        isamclose(whole);
        dbmtest::makedatabase("ROCK", albums);
        records = bytes("ROCK.TRX");
    }
    void rebuild() {
        // Keys are queued before the command runs, so this y answers the rebuild's question.
        type("y");
        dbmrebuild();
    }
    void expectwhole() {
        EXPECT_EQ(isamcheck(curdb, false), "");
        for (size_t i = 0; i < std::size(browseorders); ++i)
            EXPECT_EQ(dbmtest::titles(dbmtest::albumsof(curdb, browseorders[i])), orders[i])
                << browseorders[i];
        for (const CatIndexDefinition& ix : catindexes)
            EXPECT_NE(isamindex(curdb, ix.name), nullptr) << ix.name;
        EXPECT_EQ(bytes("ROCK.TRX"), records) << "the records are not touched";
        expectswitchesback();
        EXPECT_EQ(dbmrebuilding, 0);
    }
    std::vector<Album> albums;
    std::vector<std::vector<std::string>> orders;
    std::string records;
};

TEST_F(Rebuilding, AMissingIndexFileIsBuiltAgain) {
    fs::remove("ROCK.IDX");
    opencurrent(pcname("ROCK"));
    EXPECT_EQ(isamindex(curdb, "Title"), nullptr);
    rebuild();
    expectwhole();
}

TEST_F(Rebuilding, ADamagedIndexFileIsBuiltAgain) {
    std::string idx = bytes("ROCK.IDX");
    for (size_t i = 2; i < idx.size(); i += 7)
        idx[i] = static_cast<char>(0xA5);
    std::ofstream("ROCK.IDX", std::ios::binary | std::ios::trunc) << idx;
    opencurrent(pcname("ROCK"));
    rebuild();
    expectwhole();
}

TEST_F(Rebuilding, ARecordCutShortByAPowerCutIsFreedAndTheRestIndexed) {
    IsamDb* db = isamopen("ROCK");
    ASSERT_NE(db, nullptr);
    // Only the offset of the first record slot is needed; the database is closed so the data file
    // can be rewritten by hand.
    const int64_t first = db->firstSlot;
    isamclose(db);
    // The slot of "Album 00150" as a write torn between its sectors leaves it: its fields
    // overwritten without their closing zero bytes, or its second half never written (zeros,
    // which read as empty fields that end before the slot does).
    const struct {
        const char* what;
        char fill;
        bool fromhalf;
    } damages[] = {{"no closing zeros", 'x', false}, {"a sector of zeros", '\0', true}};
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string trx = records;
        bool torn = false;
        // Slots are walked from firstSlot. Each starts with a little-endian 16-bit word whose
        // magnitude is the slot's length, so bytes 0x20 0x00 and 0xE0 0xFF both step over 2 + 32
        // bytes. Only a slot with a positive word is damaged.
        for (int64_t pos = first; pos + 2 <= static_cast<int64_t>(trx.size()) && !torn;) {
            const auto word =
                static_cast<int16_t>(static_cast<uint8_t>(trx[size_t(pos)]) |
                                     (static_cast<uint8_t>(trx[size_t(pos) + 1]) << 8));
            const int64_t len = word < 0 ? -word : word;
            const size_t title = trx.find("Album 00150", size_t(pos));
            // The title must start inside this slot's payload. When find fails it returns npos,
            // which is above any bound, so an absent title never matches.
            if (word > 0 && title < size_t(pos + 2 + len)) {
                // With fromhalf, a 100-byte slot at offset 1000 keeps bytes 1002 to 1051 and has
                // 1052 to 1101 filled. Without it, the whole payload is overwritten.
                const int64_t from = pos + 2 + (damage.fromhalf ? len / 2 : 0);
                std::fill(trx.begin() + from, trx.begin() + pos + 2 + len, damage.fill);
                torn = true;
            }
            pos += 2 + len;
        }
        ASSERT_TRUE(torn);
        std::ofstream("ROCK.TRX", std::ios::binary | std::ios::trunc) << trx;
        opencurrent(pcname("ROCK"));
        rebuild();
        EXPECT_EQ(isamcheck(curdb, false), "");
        // Every title but the torn one, sorted to match the walk of the Title order.
        std::vector<std::string> expected = dbmtest::titles(albums);
        std::erase(expected, "Album 00150");
        std::vector<std::string> found = dbmtest::titles(dbmtest::albumsof(curdb, "Title"));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        // Closed so the next damage case can rewrite ROCK.TRX from the saved bytes.
        ASSERT_EQ(isamclose(curdb), ISAM_OK);
        curdb = nullptr;
    }
}

TEST_F(Rebuilding, TheProgressLineNamesTheIndexAndTheRecordCount) {
    opencurrent(pcname("ROCK"));
    shown.clear();
    screen = &*con;
    platform::setfilewritehook(watchline);
    rebuild();
    // Removed before the checks, so their writes add no screen text.
    platform::setfilewritehook(nullptr);
    expectwhole();
    // The index number right-aligned in two places, the count in three.
    EXPECT_TRUE(shown.count("  Index:  1, Record:  10   ")) << ::testing::PrintToString(shown);
    EXPECT_TRUE(shown.count("  Index: 13, Record: 300   ")) << ::testing::PrintToString(shown);
    // Apart from the window heading and blank lines, each line must read as exactly an index and a
    // count. A third conversion would mean text trails the count.
    for (const std::string& line : shown) {
        if (line == "   Rebuilding \"ROCK.IDX\"   " ||
            line.find_first_not_of(' ') == std::string::npos)
            continue;
        int index = 0;
        long record = 0;
        char tail = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), " Index: %d, Record: %ld %c", &index, &record, &tail),
                  2)
            << line;
        // The count shown moves in steps of 10 and never passes the 300 albums.
        EXPECT_TRUE(index >= 1 && index <= 13 && record % 10 == 0 && record <= 300) << line;
    }
}

TEST_F(Rebuilding, NoMeansNothingIsDone) {
    opencurrent(pcname("ROCK"));
    const std::string idx = bytes("ROCK.IDX");
    type("n");
    dbmrebuild();
    // Answering n leaves the index file byte for byte as it was.
    EXPECT_EQ(bytes("ROCK.IDX"), idx);
    EXPECT_EQ(twopencount, 0);
    EXPECT_EQ(breakexit, 1);
}

TEST_F(Rebuilding, AFullDiskLeavesTheRecordsForTheNextRebuild) {
    opencurrent(pcname("ROCK"));
    // Forty writes to the index file succeed; every write after them fails.
    writesleft = 40;
    platform::setfilewritehook(indexdiskfull);
    std::string box;
    type("y");
    keyafter(&box);
    dbmrebuild();
    platform::setfilewritehook(nullptr);
    EXPECT_LT(writesleft, 0);
    EXPECT_NE(box.find("[ Error ]"), std::string::npos) << box;
    EXPECT_EQ(bytes("ROCK.TRX"), records);
    expectswitchesback();
    // The records come through the failed rebuild untouched, so a second rebuild, with writes
    // going through, makes the database whole.
    rebuild();
    expectwhole();
}

} // namespace
