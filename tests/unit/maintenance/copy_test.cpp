// Copy and Append on the headless console: the picker, the target prompt, the questions and
// messages, the transfer window, and the files left behind.
#include "dbmfixture.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

using dbmtest::Album;
using dbmtest::idle;
using dbmtest::Maintenance;
namespace fs = std::filesystem;

// The Linux path of an open file handle.
std::string pathof(int handle) {
    // readlink does not end the text with a zero byte, so the count it returns bounds the string;
    // a failure gives "".
    char buf[PATH_MAX];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

// Writes to files whose name holds this text fail once this many have gone through, until
// the files are deleted (which gives the room back).
std::string fullname;
int writesleft = 0;
// On Linux the link of a handle whose file was removed reads as the old path with " (deleted)"
// after it, so fs::exists fails and such writes pass. With writesleft 60 the 61st matching write
// and every later one return -1. An empty fullname would match every path.
long diskfull(int handle, int64_t, size_t) {
    const std::string path = pathof(handle);
    if (path.find(fullname) == std::string::npos || !fs::exists(path))
        return platform::fileWriteGoesThrough;
    return writesleft-- > 0 ? platform::fileWriteGoesThrough : -1;
}

class Transfers : public Maintenance {
  protected:
    // 23 albums make ROCK current; rockorder holds them in "Artist_Year" order, which
    // expectrockcurrent compares against.
    void SetUp() override {
        Maintenance::SetUp();
        rockalbums = dbmtest::numberedalbums(23);
        current(rockalbums);
        rock = pcname("ROCK");
        rockorder = dbmtest::albumsof(curdb, "Artist_Year");
    }
    // The picker's entry with this first letter, and the target typed in the prompt.
    void pickandname(char letter, const std::string& target) {
        type(std::string(1, letter));
        enter();
        type(target);
        enter();
    }
    // Every line the transfer window's first row shows, looked at once per album.
    void watchprogress(const std::string& title) {
        // The idle hook runs once per album; a line is only taken while the title or the progress
        // text is on screen, so idle calls before the window opens add nothing.
        idle = [this, title] {
            if (!shows(title) && !shows("Processing Record")) return;
            lines.push_back(con->text(12, 22, 36));
        };
    }
    // A transfer must leave ROCK current with all its albums in the same order.
    void expectrockcurrent() {
        expectcurrent(rock);
        EXPECT_EQ(dbmtest::albumsof(curdb, "Artist_Year"), rockorder);
    }
    std::vector<Album> rockalbums, rockorder;
    std::string rock;
    std::vector<std::string> lines;
};

TEST_F(Transfers, CopyToAnotherDirectoryMakesTheWholeDatabaseThere) {
    fs::create_directory("other");
    watchprogress("Copying \"ROCK\" to \"JAZZ\"");
    pickandname('r', "other\\jazz");
    dbmcopy();
    EXPECT_EQ(keysleft(), 0u);
    EXPECT_TRUE(fs::exists("other/JAZZ.TRX") && fs::exists("other/JAZZ.IDX"));
    EXPECT_FALSE(fs::exists("JAZZ.TRX"));
    // isamopen takes the DOS-style path with a backslash.
    IsamDb* copy = isamopen("other\\JAZZ");
    ASSERT_NE(copy, nullptr);
    for (const CatIndexDefinition& ix : catindexes)
        EXPECT_NE(isamindex(copy, ix.name), nullptr) << ix.name;
    // Added in "Artist_Year" order, so the records lie in that order too.
    EXPECT_EQ(dbmtest::albumsof(copy, "Physical Index"), rockorder);
    isamclose(copy);
    EXPECT_EQ(dbmtest::storedalbums("other\\JAZZ"), rockorder);
    expectrockcurrent();
    expectswitchesback();

    // Before album k the line shows the last multiple of ten below k.
    ASSERT_EQ(lines.size(), rockalbums.size());
    for (size_t k = 1; k <= lines.size(); ++k) {
        const size_t shown = (k - 1) / 10 * 10;
        const std::string want =
            shown ? "Processing Record: " + std::to_string(shown) : "Copying \"ROCK\" to \"JAZZ\"";
        const std::string& line = lines[k - 1];
        EXPECT_EQ(line.substr(18 - want.size() / 2, want.size()), want) << "album " << k;
        EXPECT_EQ(line.find_first_not_of(' '), 18 - want.size() / 2) << line;
    }
}

TEST_F(Transfers, AnExistingTargetIsReplacedOnlyAfterY) {
    dbmtest::makedatabase("JAZZ", dbmtest::numberedalbums(3, 900));
    const std::string question = " \"" + pcname("JAZZ") + ".TRX\" Exists!  Overwrite? N";
    const struct {
        int answer;
        bool replaced;
    } cases[] = {{0x314E /* n */, false}, {KC_ENTER, false}, {KC_ESC, false}, {0x1579, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string box;
        pickandname('r', "jazz");
        keyafter(&box, c.answer);
        dbmcopy();
        EXPECT_NE(box.find(question), std::string::npos) << box;
        EXPECT_EQ(dbmtest::storedalbums("JAZZ").size(), c.replaced ? rockalbums.size() : 3u);
        expectrockcurrent();
        expectswitchesback();
    }
}

// Copying onto the source and a target with no file name are refused; ROCK stays current and
// nothing else changes.
TEST_F(Transfers, RefusalsChangeNothing) {
    fs::create_directory("other");
    const struct {
        std::string target, message;
    } cases[] = {
        {"rock", "Cannot copy database to itself!"},
        {"other\\", "Filename not specified!"},
        {"..", "Filename not specified!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::string box;
        pickandname('r', c.target);
        keyafter(&box);
        dbmcopy();
        EXPECT_NE(box.find(c.message), std::string::npos) << box;
        expectrockcurrent();
        expectswitchesback();
    }
}

// With LOST.IDX removed, the copy must follow record order, which is the order the albums were
// made in, and the copy gets a full set of indexes.
TEST_F(Transfers, ASourceWithoutItsIndexFileIsCopiedWholeInRecordOrder) {
    dbmtest::makedatabase("LOST", rockalbums);
    fs::remove("LOST.IDX");
    pickandname('l', "jazz");
    dbmcopy();
    IsamDb* copy = isamopen("JAZZ");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dbmtest::albumsof(copy, "Physical Index"), rockalbums);
    isamclose(copy);
    EXPECT_EQ(dbmtest::storedalbums("JAZZ").size(), rockalbums.size());
    expectrockcurrent();
}

// A field longer than the album form's room for it (a database the program did not write)
// is copied cut to that room, as the form shows it; the other fields are copied whole.
TEST_F(Transfers, AFieldLongerThanItsRoomIsCopiedCutToIt) {
    std::vector<Album> albums = dbmtest::numberedalbums(3);
    albums[0][FLD_TITLE] = std::string(40, 'T');
    albums[1][FLD_COMMENTS] = std::string(70, 'c');
    albums[2][FLD_TOTALSECONDS] = "12345";
    dbmtest::makedatabase("LONG", albums);
    pickandname('l', "jazz");
    dbmcopy();
    std::vector<Album> want;
    // A field as long as catsizes[f] or longer is cut to catsizes[f] - 1 characters, the size
    // counting the ending zero: the 40-character title becomes 27 and "12345" becomes "123".
    for (Album a : albums) {
        for (int f = 0; f < catfieldcount; ++f)
            if (a[size_t(f)].size() >= size_t(catsizes[size_t(f)]))
                a[size_t(f)].resize(size_t(catsizes[size_t(f)] - 1));
        want.push_back(a);
    }
    EXPECT_EQ(want[0][FLD_TITLE], std::string(27, 'T'));
    EXPECT_EQ(want[2][FLD_TOTALSECONDS], "123");
    std::vector<Album> copied = dbmtest::storedalbums("JAZZ");
    // Both sides are sorted, so the comparison does not depend on how the index orders equal keys.
    std::sort(copied.begin(), copied.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(copied, want);
    expectrockcurrent();
}

TEST_F(Transfers, AnEmptySourceLeavesNoCopy) {
    dbmtest::makedatabase("EMPTY", {});
    std::string box;
    pickandname('e', "jazz");
    keyafter(&box);
    dbmcopy();
    EXPECT_NE(box.find("Data Base is Empty!"), std::string::npos) << box;
    EXPECT_FALSE(fs::exists("JAZZ.TRX") || fs::exists("JAZZ.IDX"));
    expectrockcurrent();
    expectswitchesback();
}

// Breaks the zero bytes that end the fields of the album with this title, so that it can
// no longer be read.
void damagealbum(const std::string& file, const std::string& title) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The title with its zero byte is searched for, and the two bytes just before it are read as a
    // little-endian 16-bit length (0x2C 0x01 gives 300).
    const size_t at = bytes.find(title + '\0');
    ASSERT_NE(at, std::string::npos);
    const int16_t len = static_cast<int16_t>(static_cast<uint8_t>(bytes[at - 2]) |
                                             (static_cast<uint8_t>(bytes[at - 1]) << 8));
    // Every zero byte in that many bytes from the title becomes 'x'; the file is written back at
    // offset 0 with its size unchanged.
    for (size_t i = at; i < at + static_cast<size_t>(len); ++i)
        if (bytes[i] == '\0') bytes[i] = 'x';
    f.seekp(0);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copy and Append must both skip the damaged album and keep the others in "Artist_Year" order.
TEST_F(Transfers, CopyAndAppendLeaveAnUnreadableAlbumBehind) {
    dbmtest::makedatabase("HURT", rockalbums);
    damagealbum("HURT.TRX", "Album 00005");
    std::vector<std::string> want;
    for (const Album& a : rockorder)
        if (a[FLD_TITLE] != "Album 00005") want.push_back(a[FLD_TITLE]);
    pickandname('h', "jazz");
    dbmcopy();
    EXPECT_EQ(dbmtest::titles(dbmtest::storedalbums("JAZZ")), want);
    pickandname('h', "blues");
    dbmappend();
    EXPECT_EQ(dbmtest::titles(dbmtest::storedalbums("BLUES")), want);
    expectrockcurrent();
}

TEST_F(Transfers, AFullDiskDuringCopyLeavesNoHalfCopy) {
    // 60 writes to the JAZZ files go through, then every one fails; writesleft below zero shows
    // the limit was reached during the copy.
    fullname = "/JAZZ.";
    writesleft = 60;
    platform::setfilewritehook(diskfull);
    std::string box;
    pickandname('r', "jazz");
    keyafter(&box);
    dbmcopy();
    platform::setfilewritehook(nullptr);
    EXPECT_NE(box.find("[ Error ]"), std::string::npos) << box;
    EXPECT_LT(writesleft, 0) << "the disk filled during the copy";
    EXPECT_FALSE(fs::exists("JAZZ.TRX") || fs::exists("JAZZ.IDX"));
    expectrockcurrent();
    expectswitchesback();
    // With room on the disk again a copy goes through whole.
    pickandname('r', "soul");
    dbmcopy();
    EXPECT_EQ(dbmtest::storedalbums("SOUL"), rockorder);
}

TEST_F(Transfers, AppendCreatesAMissingTargetFirst) {
    std::vector<std::string> creating;
    idle = [&] {
        if (shows("Appending")) creating.push_back("appending");
    };
    fullname = "/BLUES.";
    // Watches the window while the new files are written.
    static std::vector<std::string>* seen = nullptr;
    static platform::HeadlessConsole* screen = nullptr;
    seen = &creating;
    screen = &*con;
    // "creating" is noted only for writes to BLUES files while "Creating \"BLUES\"" is on screen;
    // the window must show this before it shows "Appending".
    platform::setfilewritehook([](int handle, int64_t, size_t) -> long {
        if (pathof(handle).find(fullname) != std::string::npos &&
            screen->find("Creating \"BLUES\""))
            seen->push_back("creating");
        return platform::fileWriteGoesThrough;
    });
    pickandname('r', "blues");
    dbmappend();
    platform::setfilewritehook(nullptr);
    ASSERT_FALSE(creating.empty());
    EXPECT_EQ(creating.front(), "creating");
    EXPECT_EQ(creating.back(), "appending");
    EXPECT_EQ(dbmtest::storedalbums("BLUES"), rockorder);
    expectrockcurrent();
    expectswitchesback();
}

TEST_F(Transfers, AppendAddsToWhatTheTargetHolds) {
    const std::vector<Album> jazz = dbmtest::numberedalbums(4, 700);
    dbmtest::makedatabase("JAZZ", jazz);
    // After the empty target the picker comes up again and "j" picks JAZZ; the ROCK titles, 0 to
    // 22, sort before the JAZZ ones, 700 to 703.
    pickandname('r', "");
    type("j"); // the empty target name brings the picker up again
    enter();
    dbmappend();
    std::vector<Album> all = rockalbums; // their titles sort before the others'
    all.insert(all.end(), jazz.begin(), jazz.end());
    EXPECT_EQ(dbmtest::storedalbums("JAZZ", "Title"), all);
    expectrockcurrent();
}

TEST_F(Transfers, AppendRefusesItself) {
    const struct {
        std::string target, message;
    } cases[] = {
        {"rock", "Cannot append database to itself!"},
        {"", "Cannot append database to itself!"}, // picked again in the list
        {"sub\\", "Filename not specified!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::string box;
        pickandname('r', c.target);
        // With an empty name the picker comes up again, and picking ROCK there is refused like
        // typing its name.
        if (c.target.empty()) {
            type("r");
            enter();
        }
        keyafter(&box);
        dbmappend();
        EXPECT_NE(box.find(c.message), std::string::npos) << box;
        expectrockcurrent();
        expectswitchesback();
    }
}

TEST_F(Transfers, EscDuringAppendKeepsTheAlbumsAlreadyAdded) {
    int album = 0;
    bool quiet = true;
    std::string box;
    idle = [&] {
        // From the first idle call that shows "Appending", each call counts one album and checks
        // that the hot keys and the break question are off; twhotkeylist(nullptr) hands back the
        // current list, which is put back at once.
        if (album == 0 && !shows("Appending")) return;
        // The long work runs with the break question and the hot keys off.
        HotKeyEntry* hot = twhotkeylist(nullptr);
        quiet = quiet && hot == nullptr && breakexit == 0;
        twhotkeylist(hot);
        // Typed before the 26th album is read.
        if (++album == 26) {
            con->pushkey(KC_ESC);
            keyafter(&box);
        }
    };
    // Esc is queued on the 26th call, so the 25 albums read before it stay in BLUES in
    // "Artist_Year" order.
    const std::vector<Album> soul = dbmtest::numberedalbums(40, 300);
    dbmtest::makedatabase("SOUL", soul);
    IsamDb* db = isamopen("SOUL");
    ASSERT_NE(db, nullptr);
    const std::vector<Album> soulorder = dbmtest::albumsof(db, "Artist_Year");
    isamclose(db);
    pickandname('s', "blues");
    dbmappend();
    EXPECT_TRUE(quiet);
    EXPECT_NE(box.find("ESC Pressed... Aborted!"), std::string::npos) << box;
    EXPECT_EQ(dbmtest::storedalbums("BLUES"),
              std::vector<Album>(soulorder.begin(), soulorder.begin() + 25));
    expectrockcurrent();
    expectswitchesback();
}

TEST_F(Transfers, AnUnknownTransferModeEndsTheProgram) {
    // ROCK is closed before the call; EXPECT_EXIT runs it in a child process and needs exit code
    // 16 and that text on its error output.
    isamclose(curdb);
    curdb = nullptr;
    EXPECT_EXIT(dbmtransfer(rock.c_str(), "JAZZ", 'x'), ::testing::ExitedWithCode(16),
                "\nCopy Function Error");
}

TEST_F(Transfers, EscInThePromptsChangesNothing) {
    const std::vector<std::function<void()>> scripts = {
        [this] { esc(); }, // the source picker
        [this] {
            type("r");
            enter();
            esc();
        }, // the target prompt
    };
    // Each script runs with both commands, four runs in all; no keys may be left and only ROCK's
    // two files may remain.
    for (void (*command)() : {dbmcopy, dbmappend}) {
        for (const auto& script : scripts) {
            script();
            command();
            EXPECT_EQ(keysleft(), 0u);
            expectrockcurrent();
            expectswitchesback();
        }
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
}

} // namespace
