// Compress on the headless screen: what it leaves, where it works, the temporary names, the
// total times, and a disk or a file system that fails at each of its steps, after which the
// next start of the program finds every album.
#include "dbmfixture.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using dbmtest::Album;
using dbmtest::Maintenance;
namespace fs = std::filesystem;

// Reads the whole file as one string of bytes, so a file can be compared before and after compress
// byte for byte; a file that does not open gives an empty string.
std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// readlink does not end the text with a zero byte, so the count it returns bounds the string; a
// failed lookup (-1) or an empty link gives "".
std::string pathof(int handle) {
    char buf[PATH_MAX];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

// The words of a screen in reading order, frames left out, so that a wrapped message reads
// as one text.
std::string words(const std::string& screen) {
    std::string out;
    for (char c : screen) {
        // Only printable ASCII other than space is kept; each run of spaces, control bytes or
        // bytes at or above 0x7F becomes one space, and never a leading one, so "ab\n\n  cd" reads
        // "ab cd".
        const bool text = c > ' ' && c < 0x7F;
        if (text)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

// Sorted, so that the comparison with an expected list does not depend on the order the directory
// is walked in; the contents of subdirectories are not listed.
std::vector<std::string> listing(const fs::path& where) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(where))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file written to, by its name.
std::vector<std::string> written;
// A write hook that keeps each path once, in the order of its first write, and lets every write go
// through.
long notewrites(int handle, int64_t, size_t) {
    const std::string path = pathof(handle);
    if (std::find(written.begin(), written.end(), path) == written.end()) written.push_back(path);
    return platform::fileWriteGoesThrough;
}

// The failure a test gives the file system: writes to files whose path holds `failname`
// fail after `writesleft` went through; removes and renames number `failchange` (1-based,
// from the first one) fail, and every later one too when `failafter`.
std::string failname;
int writesleft = 0;
int failchange = 0;
bool failafter = false;
// Counts each remove or rename that failchanges has seen since a test last set it to zero.
int changes = 0;
// On Linux the link of a handle whose file was removed reads as the old path with " (deleted)"
// after it, so fs::exists fails and such writes pass. Each matching write uses one of writesleft:
// with 60, writes 1 to 60 pass, the 61st and every later one fails, and writesleft ends below
// zero. The hook is only set when failname is not empty, since "" is found in every path.
long failwrites(int handle, int64_t, size_t) {
    // Deleting the files gives their room back.
    const std::string path = pathof(handle);
    if (path.find(failname) == std::string::npos || !fs::exists(path))
        return platform::fileWriteGoesThrough;
    return writesleft-- > 0 ? platform::fileWriteGoesThrough : -1;
}
// With failchange 2 and failafter, calls 1 passes and 2, 3, 4 and on fail; without failafter only
// call 2 fails. The hook is only set when failchange is not zero.
int failchanges(const char*, const char*) {
    ++changes;
    return changes == failchange || (failafter && changes > failchange) ? EACCES : 0;
}

class Compressing : public Maintenance {
  protected:
    // The hook state lives in globals that outlast a test, so each one starts from zero here; ROCK
    // then holds 30 albums.
    void SetUp() override {
        Maintenance::SetUp();
        albums = dbmtest::numberedalbums(30);
        current(albums);
        rock = pcname("ROCK");
        written.clear();
        changes = failchange = writesleft = 0;
        failafter = false;
        failname.clear();
    }
    // The program starts again on ROCK: it finds every album, and nothing else is left.
    void expectrestartfinds(const std::vector<Album>& want) {
        // The database is closed and the pointers cleared before isamexit, so the start runs with
        // nothing open, as a new start of the program would; any temporary or marker files left
        // must be gone by the listing.
        if (curdb) isamclose(curdb);
        dbmforget();
        isamexit();
        std::string message;
        EXPECT_TRUE(dbmstartfinish(rock.c_str(), &message)) << message;
        EXPECT_EQ(dbmtest::storedalbums("ROCK", "Title"), want);
        EXPECT_EQ(listing("."), (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
    }
    // Only clears the pointers; callers close the database first.
    static void dbmforget() {
        curdb = nullptr;
        curindex = nullptr;
    }
    std::vector<Album> albums;
    std::string rock;
};

// Titles sort by their number, so deleting the first one ten times removes Album 00000 to 00009
// and leaves the last 20 albums.
TEST_F(Compressing, TheAlbumsStayAndTheRoomOfDeletedOnesGoes) {
    IsamIndex* title = isamindex(curdb, "Title");
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(isamfirst(curdb, title), 1);
        ASSERT_EQ(isamdelete(curdb, title), 1);
    }
    const size_t before = fs::file_size("ROCK.TRX");
    // The answer is queued before the command runs and is read when its question is asked.
    type("y");
    dbmcompress();
    expectcurrent(rock);
    expectswitchesback();
    EXPECT_LT(fs::file_size("ROCK.TRX"), before);
    EXPECT_EQ(dbmtest::albumsof(curdb, "Title"),
              std::vector<Album>(albums.begin() + 10, albums.end()));
    EXPECT_EQ(isamcheck(curdb), "");
    EXPECT_EQ(listing("."), (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
}

TEST_F(Compressing, TotalTimesAreStoredWithTheirSecondsBelowSixty) {
    isamclose(curdb);
    dbmforget();
    std::vector<Album> odd = dbmtest::numberedalbums(3);
    // 75 seconds is 1:15, so 12:75 must come back as 13:15; a blank minutes field counts as zero,
    // so 130 seconds gives 2:10.
    odd[0][FLD_TOTALMINUTES] = "12";
    odd[0][FLD_TOTALSECONDS] = "75";
    odd[1][FLD_TOTALMINUTES] = "";
    odd[1][FLD_TOTALSECONDS] = "130";
    // ROCK is closed first so that it can be erased and made again with the odd totals.
    isamerase("ROCK");
    current(odd);
    type("y");
    dbmcompress();
    const std::vector<Album> after = dbmtest::albumsof(curdb, "Title");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0][FLD_TOTALMINUTES] + ":" + after[0][FLD_TOTALSECONDS], "13:15");
    EXPECT_EQ(after[1][FLD_TOTALMINUTES] + ":" + after[1][FLD_TOTALSECONDS], "2:10");
    EXPECT_EQ(after[2], odd[2]) << "a total already in shape is kept as it was";
}

TEST_F(Compressing, AnEmptyDatabaseIsLeftAsItWas) {
    isamclose(curdb);
    dbmforget();
    isamerase("ROCK");
    current({});
    // Both files are read before compress so that any write to them shows as a difference.
    const std::string trx = bytes("ROCK.TRX"), idx = bytes("ROCK.IDX");
    std::string box;
    type("y");
    keyafter(&box);
    dbmcompress();
    EXPECT_NE(box.find("Data Base is Empty!"), std::string::npos) << box;
    expectcurrent(rock);
    expectswitchesback();
    EXPECT_EQ(bytes("ROCK.TRX"), trx);
    EXPECT_EQ(bytes("ROCK.IDX"), idx);
    EXPECT_EQ(listing("."), (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
}

TEST_F(Compressing, TheTemporaryDatabaseIsMadeInTheDatabasesDirectory) {
    isamclose(curdb);
    dbmforget();
    // The database is moved to other/ and opened by its DOS-style path, so compress must put TMP1
    // there and write nothing outside other/.
    fs::create_directory("other");
    fs::rename("ROCK.TRX", "other/ROCK.TRX");
    fs::rename("ROCK.IDX", "other/ROCK.IDX");
    opencurrent(pcdir + "\\OTHER\\ROCK");
    platform::setfilewritehook(notewrites);
    type("y");
    dbmcompress();
    platform::setfilewritehook(nullptr);
    for (const char* file : {"/other/TMP1.TRX", "/other/TMP1.IDX"})
        EXPECT_NE(std::find(written.begin(), written.end(), dir + file), written.end()) << file;
    for (const std::string& w : written)
        EXPECT_NE(w.find("/other/"), std::string::npos) << w;
    expectcurrent(pcdir + "\\OTHER\\ROCK");
    EXPECT_EQ(dbmtest::albumsof(curdb, "Title"), albums);
    EXPECT_EQ(listing("other"), (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
    EXPECT_EQ(listing("."), std::vector<std::string>{"other"});
}

// Run one takes TMP1 and run two TMP2; before run three an existing TMP3.$$$ makes it skip to
// TMP4. The No after that uses 5, so the counter ends at 6.
TEST_F(Compressing, EachCompressOfTheRunTakesTheNextFreeTemporaryNumber) {
    std::vector<std::string> temps;
    platform::setfilewritehook(notewrites);
    for (int run = 0; run < 3; ++run) {
        // The temporary stream creates an empty file and closes at once.
        if (run == 2) std::ofstream("TMP3.$$$") << "";
        written.clear();
        type("y");
        dbmcompress();
        // Only the .TRX file of a TMP name is kept, one per run.
        for (const std::string& w : written)
            if (w.find("/TMP") != std::string::npos && w.ends_with(".TRX"))
                temps.push_back(w.substr(w.rfind('/') + 1));
    }
    platform::setfilewritehook(nullptr);
    EXPECT_EQ(temps, (std::vector<std::string>{"TMP1.TRX", "TMP2.TRX", "TMP4.TRX"}));
    // A compress answered with No uses up its number all the same.
    type("n");
    dbmcompress();
    EXPECT_EQ(dbmtempcounter, 6);
    fs::remove("TMP3.$$$");
    EXPECT_EQ(dbmtest::albumsof(curdb, "Title"), albums);
}

TEST_F(Compressing, AnUnreadableAlbumStopsCompressBeforeAnythingIsLost) {
    isamclose(curdb);
    dbmforget();
    std::string trx = bytes("ROCK.TRX");
    // The title with its zero byte ends the search, so it matches the stored field and not a
    // longer title.
    const size_t at = trx.find(std::string("Album 00007") + '\0');
    ASSERT_NE(at, std::string::npos);
    // Every zero byte in the 200 bytes from the title becomes 'x', so the fields of Album 00007
    // lose their ends; compress must stop with an error and leave this damaged file exactly as
    // written.
    for (size_t i = at; i < at + 200 && i < trx.size(); ++i)
        if (trx[i] == '\0') trx[i] = 'x';
    // Written back over the whole file with trunc, so nothing of the old bytes remains.
    std::ofstream("ROCK.TRX", std::ios::binary | std::ios::trunc) << trx;
    opencurrent(rock);
    std::string box;
    type("y");
    keyafter(&box);
    dbmcompress();
    EXPECT_NE(box.find("[ Error ]"), std::string::npos) << box;
    expectcurrent(rock);
    EXPECT_EQ(bytes("ROCK.TRX"), trx);
    EXPECT_EQ(listing("."), (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
}

TEST_F(Compressing, AFailureAtAnyStepLeavesEveryAlbumForTheNextStart) {
    const std::string notfinished =
        "Compress of \"ROCK\" not finished: its albums are in " + pcname("TMP1") + ".TRX";
    const struct {
        const char* what;
        std::string failname; // writes to it fail
        int failchange;       // or this remove or rename fails
        bool failafter;       // and every later one
        std::vector<std::string> boxes;
        bool current; // a database is current afterwards
    } cases[] = {
        {"disk full while copying", "/TMP1.", 0, false, {"[ Error ]"}, true},
        {"marker not written",
         "/ROCK.CMP",
         0,
         false,
         {"Error Compressing \"ROCK\": Error reading or writing file"},
         true},
        {"old record file not moved aside",
         "",
         1,
         false,
         {"Error Renaming new \"ROCK\": Cannot rename data base"},
         true},
        {"new record file not moved in",
         "",
         2,
         false,
         {"Error Renaming new \"ROCK\": Cannot rename data base"},
         true},
        {"old index file not moved aside",
         "",
         3,
         false,
         {"Error Renaming new \"ROCK\": Cannot rename data base"},
         true},
        {"new index file not moved in",
         "",
         4,
         false,
         {"Error Renaming new \"ROCK\": Cannot rename data base"},
         true},
        {"no rename works any more",
         "",
         2,
         true,
         {"Error Renaming new \"ROCK\": Cannot rename data base", notfinished},
         false},
        {"old record file not deleted",
         "",
         5,
         false,
         {"Error Deleting old \"ROCK\": Error reading or writing file"},
         true},
        {"old index file not deleted",
         "",
         6,
         false,
         {"Error Deleting old \"ROCK\": Error reading or writing file"},
         true},
        {"marker not deleted", "", 7, false, {}, true},
    };
    // A case that leaves no database current is followed by a new ROCK with the same 30 albums, so
    // each case starts from a full database.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!curdb) {
            dbmtest::makedatabase("ROCK", albums);
            opencurrent(rock);
        }
        failname = c.failname;
        // Only the disk-full case lets 60 writes to the TMP1 files through first, so the copy is
        // well under way when it fails; the marker case fails at its first write.
        writesleft = failname == "/TMP1." ? 60 : 0;
        failchange = c.failchange;
        failafter = c.failafter;
        // Counting from zero makes failchange the number of the remove or rename within this
        // compress, in the order the cases list: record file aside, record file in, index aside,
        // index in, the two deletes, then the marker.
        changes = 0;
        if (!failname.empty()) platform::setfilewritehook(failwrites);
        if (failchange) platform::setfilechangehook(failchanges);
        // One box per expected message, each filled by a key queued after the "y".
        std::vector<std::string> boxes(c.boxes.size());
        type("y");
        for (std::string& box : boxes)
            keyafter(&box);
        dbmcompress();
        platform::setfilewritehook(nullptr);
        platform::setfilechangehook(nullptr);
        // No queued key may be left, so every expected message was shown and answered.
        EXPECT_EQ(keysleft(), 0u);
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_NE(words(boxes[i]).find(c.boxes[i]), std::string::npos) << boxes[i];
        EXPECT_EQ(curdb != nullptr, c.current);
        if (curdb) {
            expectcurrent(rock);
            EXPECT_EQ(dbmtest::albumsof(curdb, "Title"), albums);
        }
        expectswitchesback();
        expectrestartfinds(albums);
        // The counter goes back to 1 so the next case again works on TMP1, which failname and the
        // notfinished text name.
        dbmtempcounter = 1;
    }
}

} // namespace
