// The database maintenance commands run on the real spinfile in a pseudo-terminal, over
// databases made beforehand with the catalogue's own calls; after each scenario the files
// the program left are walked by the structural checker.
#include "catalogue/album.h"
#include "engine/isam/isam.h"
#include "engine/isam/isamcheck.h"
#include "harness.h"
#include "maintenance/dbm.h"
#include "tests/unit/maintenance/albums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dbmtest::Album;
using namespace e2e::keys;

// Paths of the program under test and of the write-watching library that watched() puts in
// LD_PRELOAD, both taken from build-time macros.
const std::string spinfile = SPINFILE_PATH;
const std::string writewatch = WRITEWATCH_PATH;

// Engine calls of the test itself run in the session's directory.
class InDir {
  public:
    // The working directory is process-wide, so while an InDir lives every relative name the
    // engine opens resolves inside the session's directory. Nested InDir objects must end in
    // reverse order for the right directory to come back.
    explicit InDir(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~InDir() {
        // The engine is shut down while still inside the session's directory, and only then is the
        // old directory restored.
        isamexit();
        fs::current_path(old_);
    }

  private:
    fs::path old_;
};

// Builds a database of the given albums with the catalogue's own calls, so the program starts on
// files it did not write itself.
void make(const std::string& dir, const std::string& name, const std::vector<Album>& albums) {
    InDir in(dir);
    dbmtest::makedatabase(name, albums);
}

// The albums of a database the program left, checked first; in the order of index.
std::vector<Album> stored(const std::string& dir, const std::string& name,
                          const char* index = "Artist_Year") {
    // The default index gives Artist_Year order. Tests that compare against rockalbums pass
    // "Title" instead.
    InDir in(dir);
    return dbmtest::storedalbums(name, index);
}

// Unlike stored(), this only reads: it runs no structural check, so it can read a source database
// the program left as it was.
std::vector<Album> inorder(const std::string& dir, const std::string& name, const char* index) {
    InDir in(dir);
    IsamDb* db = isamopen(name.c_str());
    // A failed open is reported without ending the test. The empty result then makes the caller's
    // comparison fail instead of reading through a null handle.
    EXPECT_NE(db, nullptr) << name;
    if (!db) return {};
    std::vector<Album> out = dbmtest::albumsof(db, index);
    isamclose(db);
    return out;
}

// Whole file as raw bytes, for byte-for-byte comparisons. A missing file reads as an empty string,
// because the stream simply fails.
std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted, so tests can compare against a literal vector whatever order the directory is walked in.
// Subdirectory names are listed too, which lets a test catch stray files as well as stray
// directories.
std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The PC name of the session's directory.
std::string pcdir(const e2e::Session& s) {
    // For example, "/tmp/s1" becomes "C:/tmp/s1", then "C:\tmp\s1", and finally "C:\TMP\S1", the
    // form the program prints in its messages.
    std::string name = "C:" + s.dir();
    std::replace(name.begin(), name.end(), '/', '\\');
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    return name;
}

void start(e2e::Session& s, const std::vector<std::string>& args,
           const e2e::SessionOptions& options = {}) {
    ASSERT_TRUE(s.start(spinfile, args, options));
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text();
    // The About box ignores keys typed before it starts waiting. Letting the screen settle first
    // keeps Enter from being lost.
    s.settle();
    s.send(enter);
    // The status text is checked only after the box is gone, so a status line drawn before the box
    // appeared cannot satisfy the wait.
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); })) << s.text();
    ASSERT_TRUE(s.waitfortext("Database and System Functions")) << s.text();
}

// A command of the File or Tools menu by its quick-select letter.
void command(e2e::Session& s, char menu, char item) {
    s.send(std::string(1, menu));
    // Waits for an item that only the opened menu shows before sending the item letter. Any menu
    // letter other than 'f' is taken to be Tools.
    ASSERT_TRUE(s.waitfortext(menu == 'f' ? "Directory" : "Compress")) << s.text();
    s.send(std::string(1, item));
}

// The menu bar is back (its status line says so) after a File or Tools command.
bool onbar(const e2e::Session& s) {
    // Row 24 is the status line. Either of the two bar texts counts as being back on the bar.
    const std::string status = s.row(24);
    return status.find("Database and System Functions") != std::string::npos ||
           status.find("Opaltune Utilities") != std::string::npos;
}

// The command is over: the bar is back and the screen has settled.
void backtomenu(e2e::Session& s) {
    // The long wait covers commands that walk 10000 records, such as the copy and rebuild progress
    // tests.
    ASSERT_TRUE(s.waitfor([&] { return onbar(s); }, std::chrono::seconds(60))) << s.text();
    s.settle();
}

// The screen column of the byte at pos of a row read as UTF-8.
long cellcolumn(const std::string& row, size_t pos) {
    // Counts the bytes before pos that are not UTF-8 continuation bytes (10xxxxxx), taking one
    // column per character. For "╗ab" and pos 4, the bytes are E2 95 97 61: the lead byte counts
    // 1, the two continuation bytes are skipped, and 'a' counts 1, giving column 2.
    long col = 0;
    for (size_t i = 0; i < pos; ++i)
        if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
    return col;
}

// Every text row 12 showed while the command ran, until the menu is back.
std::set<std::string> watchrow12(e2e::Session& s) {
    std::set<std::string> seen;
    // Row 12 is sampled only each time the predicate is polled, so a text shown between two polls
    // is never seen. The set drops repeats. EXPECT rather than ASSERT keeps whatever was seen for
    // the caller.
    EXPECT_TRUE(s.waitfor(
        [&] {
            seen.insert(s.row(12));
            return onbar(s);
        },
        std::chrono::seconds(60)));
    s.settle();
    return seen;
}

// A message box, then a key to take it away.
void message(e2e::Session& s, const std::string& text) {
    ASSERT_TRUE(s.waitfortext(text)) << s.text();
    s.settle();
    s.send(enter);
    // Waiting for the text to vanish makes sure the key was taken, before the next step reads the
    // screen.
    ASSERT_TRUE(s.waitfor([&] { return !s.contains(text); })) << s.text();
}

// A name typed into the open prompt.
void answerPrompt(e2e::Session& s, const std::string& title, const std::string& name) {
    ASSERT_TRUE(s.waitfortext(title)) << s.text();
    // The name and Enter go out in one send, after the prompt's title is on screen.
    s.send(name + enter);
}

// A database picked in the file picker by its first letter.
void pick(e2e::Session& s, char letter) {
    // The "..\" entry shows that the picker's list is drawn and ready for the letter.
    ASSERT_TRUE(s.waitfor([&] { return s.contains("..\\"); })) << s.text();
    s.send(std::string(1, letter) + enter);
}

void quit(e2e::Session& s) {
    s.send(altx);
    ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
    s.send("y");
    // A clean exit must return 0, and standard error must stay empty; sanitizer reports go there
    // too.
    ASSERT_EQ(s.waitexit(), 0);
    EXPECT_EQ(s.errors(), "") << "nothing on standard error, sanitizer reports included";
}

// Watching the program's writes from outside (writewatch.cpp).
e2e::SessionOptions watched(const e2e::Session& s, const std::vector<std::string>& more = {}) {
    e2e::SessionOptions o;
    // The log goes beside the session's directory, named after it. For a session in "/tmp/x/abc"
    // it is "/tmp/x/abc.log". Kept out of the directory, it never shows up in listing().
    o.env = {"LD_PRELOAD=" + writewatch,
             "WRITEWATCH_LOG=" + s.dir() + "/../" + fs::path(s.dir()).filename().string() + ".log"};
    // A sanitizer runtime would otherwise insist on coming first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Any ASAN_OPTIONS already set are kept, with a colon before the added option.
    o.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                    "verify_asan_link_order=0");
    // The caller's extra variables come after the preload settings.
    o.env.insert(o.env.end(), more.begin(), more.end());
    return o;
}
// One written path per line. A missing log gives an empty list.
std::vector<std::string> writtenfiles(const e2e::Session& s) {
    std::ifstream in(s.dir() + "/../" + fs::path(s.dir()).filename().string() + ".log");
    std::vector<std::string> files;
    for (std::string line; std::getline(in, line);)
        files.push_back(line);
    return files;
}
void forgetlog(const e2e::Session& s) {
    // The log lies outside the session's directory, so each watched test removes it itself.
    fs::remove(s.dir() + "/../" + fs::path(s.dir()).filename().string() + ".log");
}

// Shared by many tests. Count and Start expect its 45 records, and the Title-order comparisons
// rely on it already being in Title order.
const std::vector<Album> rockalbums = dbmtest::numberedalbums(45);

TEST(Create, JazzDatMakesJazzInTheCurrentDirectory) {
    e2e::Session s;
    start(s, {});
    command(s, 'f', 'r');
    answerPrompt(s, "Enter Name of Database to Create:", "jazz.dat");
    backtomenu(s);
    // The ".dat" the user typed is dropped, and the base name is upper-cased before the two
    // extensions are added.
    EXPECT_TRUE(fs::exists(s.dir() + "/JAZZ.TRX") && fs::exists(s.dir() + "/JAZZ.IDX"));
    // JAZZ is the current database now: Count speaks of it.
    command(s, 'f', 'o');
    message(s, "Data Base is Empty!");
    quit(s);
    EXPECT_EQ(stored(s.dir(), "JAZZ").size(), 0u);
    // Started without a name, the program also built the default SPINFILE database, which must be
    // left empty and structurally sound.
    EXPECT_EQ(stored(s.dir(), "SPINFILE").size(), 0u);
}

TEST(Create, AnExistingDatabaseIsNamedAndLeftAlone) {
    e2e::Session s;
    make(s.dir(), "ROCK", rockalbums);
    start(s, {"rock"});
    command(s, 'f', 'r');
    answerPrompt(s, "Enter Name of Database to Create:", "rock");
    // The message gives the record file's full PC name, built the same way pcdir() builds it.
    message(s, pcdir(s) + "\\ROCK.TRX Already Exists!");
    backtomenu(s);
    quit(s);
    // The records must be exactly as make() wrote them, in Title order.
    EXPECT_EQ(stored(s.dir(), "ROCK", "Title"), rockalbums);
}

TEST(Prompts, EscInEveryPromptChangesNothing) {
    e2e::Session s;
    make(s.dir(), "ROCK", rockalbums);
    // A second database, so that Copy onto "jazz" reaches the Overwrite question.
    make(s.dir(), "JAZZ", dbmtest::numberedalbums(3, 100));
    // An empty subdirectory, so the Directory prompt has somewhere to go, and listing() can show
    // it was left as it was.
    fs::create_directory(s.dir() + "/sub");
    // A snapshot of the current database's record file, to prove later that no step wrote to it.
    const std::string rocktrx = bytes(s.dir() + "/ROCK.TRX");
    start(s, {"rock"});
    struct Step {
        char menu, item;
        std::vector<std::string> before; // what to type first
        std::string wait;                // what the prompt shows
    };
    // Each step reopens its command, types the keys that lead to one prompt, waits for that prompt
    // and presses Esc. Copy's question is reached by picking ROCK and naming the existing JAZZ. An
    // empty name in Append opens the target picker.
    const Step steps[] = {
        {'f', 'l', {}, "..\\"},                                        // Load's picker
        {'f', 'r', {}, "Enter Name of Database to Create:"},           // Create
        {'f', 'c', {}, "..\\"},                                        // Copy's picker
        {'f', 'c', {"r" + enter}, "Enter Name of New Database:"},      // Copy's name
        {'f', 'c', {"r" + enter, "jazz" + enter}, "Overwrite? N"},     // Copy's question
        {'f', 'a', {}, "..\\"},                                        // Append's picker
        {'f', 'a', {"r" + enter}, "Enter Name of Database to Append"}, // Append's name
        {'f', 'a', {"r" + enter, enter}, "..\\"},                      // Append's target list
        {'f', 'd', {}, "C:\\>"},                                       // Drive
        {'f', 'i', {}, "Enter New Directory:"},                        // Directory
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.wait);
        command(s, step.menu, step.item);
        for (const std::string& keys : step.before) {
            // Settling before each key gives every screen time to start waiting for input.
            s.settle();
            s.send(keys);
        }
        ASSERT_TRUE(s.waitfortext(step.wait)) << s.text();
        s.settle();
        s.sendesc();
        backtomenu(s);
    }
    // The questions of Rebuild and Compress take no Esc: No leaves the database alone.
    for (char item : {'r', 'c'}) {
        command(s, 't', item);
        ASSERT_TRUE(s.waitfortext("? N")) << s.text();
        s.send("n");
        backtomenu(s);
    }
    // Still in the same directory with ROCK current: Count names it.
    command(s, 'f', 'o');
    message(s, "There are 45 Records in \"ROCK\"");
    quit(s);
    // No new files or directories appeared: no copy target, no created database and no temporary
    // files.
    EXPECT_EQ(listing(s.dir()),
              (std::vector<std::string>{"JAZZ.IDX", "JAZZ.TRX", "ROCK.IDX", "ROCK.TRX", "sub"}));
    EXPECT_EQ(bytes(s.dir() + "/ROCK.TRX"), rocktrx);
    // JAZZ, the only possible target of Copy and Append, still holds its 3 albums.
    EXPECT_EQ(stored(s.dir(), "JAZZ").size(), 3u);
}

TEST(Copy, ToAnotherDirectoryWithEveryIndexInArtistYearOrder) {
    e2e::Session s;
    make(s.dir(), "ROCK", rockalbums);
    fs::create_directory(s.dir() + "/other");
    start(s, {"rock"});
    command(s, 'f', 'c');
    pick(s, 'r');
    // A relative PC path with a backslash lands in the "other" subdirectory, with the base name
    // upper-cased.
    answerPrompt(s, "Enter Name of New Database:", "other\\jazz");
    backtomenu(s);
    quit(s);
    // The copy is compared with the source's Artist_Year order, both through its index and in
    // physical order. So the copy wrote its records in that order.
    const std::vector<Album> order = inorder(s.dir(), "ROCK", "Artist_Year");
    EXPECT_EQ(stored(s.dir(), "other/JAZZ"), order);
    EXPECT_EQ(inorder(s.dir(), "other/JAZZ", "Physical Index"), order);
    InDir in(s.dir());
    IsamDb* db = isamopen("other/JAZZ");
    ASSERT_NE(db, nullptr);
    // Every index of the catalogue exists in the copy, not only the ones compared above.
    for (const CatIndexDefinition& ix : catindexes)
        EXPECT_NE(isamindex(db, ix.name), nullptr) << ix.name;
    isamclose(db);
}

TEST(Copy, OverAnExistingDatabaseAfterTheQuestion) {
    e2e::Session s;
    make(s.dir(), "ROCK", rockalbums);
    make(s.dir(), "JAZZ", dbmtest::numberedalbums(3, 100));
    start(s, {"rock"});
    // First "n", which must leave JAZZ's 3 albums, then "y", which must replace them with the 45
    // albums of ROCK.
    for (const std::string& answer : {std::string("n"), std::string("y")}) {
        command(s, 'f', 'c');
        pick(s, 'r');
        answerPrompt(s, "Enter Name of New Database:", "jazz");
        const std::string question = " \"" + pcdir(s) + "\\JAZZ.TRX\" Exists!  Overwrite? N";
        ASSERT_TRUE(s.waitfortext(question)) << s.text();
        // In the red box on rows 5-7 from column 3, the default answer in blue on red.
        const int len = static_cast<int>(question.size());
        EXPECT_EQ(s.cells(6, 4, len), question);
        EXPECT_EQ(s.cell(6, 5).attr, 0x4F);
        EXPECT_EQ(s.cell(6, 4 + len - 1).attr, 0x41);
        // The box ends 30 columns after the length of the file name.
        const int right = static_cast<int>(pcdir(s).size() + 9) + 30;
        EXPECT_EQ(s.cells(5, right, 1), "\u2557");
        EXPECT_EQ(s.cell(5, right).attr, 0x4F);
        s.send(answer);
        backtomenu(s);
        // The target is read after each answer, before the second round can change it.
        EXPECT_EQ(inorder(s.dir(), "JAZZ", "Title").size(), answer == "y" ? 45u : 3u);
    }
    quit(s);
    EXPECT_EQ(stored(s.dir(), "JAZZ", "Title"), rockalbums);
}

TEST(Copy, ASourceWithoutItsIndexFileIsCopiedWholeInRecordOrder) {
    e2e::Session s;
    make(s.dir(), "LOST", rockalbums);
    // Only the record file is left, so the copy cannot use any of the source's indexes.
    fs::remove(s.dir() + "/LOST.IDX");
    start(s, {});
    command(s, 'f', 'c');
    // Started without a name, the picker also lists SPINFILE, but 'l' reaches LOST.
    pick(s, 'l');
    answerPrompt(s, "Enter Name of New Database:", "found");
    backtomenu(s);
    quit(s);
    EXPECT_EQ(stored(s.dir(), "FOUND").size(), rockalbums.size());
    // Without an index, the records keep the order make() wrote them in, which is the order of
    // rockalbums.
    EXPECT_EQ(inorder(s.dir(), "FOUND", "Physical Index"), rockalbums);
}

TEST(Copy, TheProgressLineMovesOnInTens) {
    e2e::Session s;
    const std::vector<Album> many = dbmtest::numberedalbums(10000);
    make(s.dir(), "ROCK", many);
    start(s, {"rock"});
    command(s, 'f', 'c');
    pick(s, 'r');
    answerPrompt(s, "Enter Name of New Database:", "jazz");
    const std::set<std::string> rows = watchrow12(s);
    quit(s);
    std::set<long> shown;
    const std::regex progress("Processing Record: ([0-9]+)");
    std::smatch m;
    for (const std::string& row : rows)
        if (std::regex_search(row, m, progress)) shown.insert(std::stol(m[1]));
    // At least three distinct counts prove the window was redrawn while the copy ran, not only
    // seen once.
    EXPECT_GE(shown.size(), 3u) << "the window is seen while the copy runs";
    for (long n : shown)
        EXPECT_TRUE(n % 10 == 0 && n <= 10000) << n;
    EXPECT_EQ(stored(s.dir(), "JAZZ").size(), many.size());
}

TEST(Append, CreatesAMissingTargetThenAppends) {
    e2e::Session s;
    make(s.dir(), "ROCK", rockalbums);
    // Held once the new record file has its header, so that the screen is quiet for a
    // moment and the next drawing reaches the terminal at once.
    start(s, {"rock"},
          watched(s, {"WRITEWATCH_FILE=BLUES.TRX", "WRITEWATCH_SIZES=1",
                      "WRITEWATCH_GO=" + s.dir() + "/GO"}));
    command(s, 'f', 'a');
    pick(s, 'r');
    answerPrompt(s, "Enter Name of Database to Append to:", "blues");
    // The library marks the hold with BLUES.TRX.HELD1 and waits for GO1. The 1 matches the first
    // size in WRITEWATCH_SIZES.
    ASSERT_TRUE(s.waitfor([&] { return fs::exists(s.dir() + "/BLUES.TRX.HELD1"); }));
    s.settle(100);
    // Releases the held write.
    std::ofstream(s.dir() + "/GO1") << "";
    backtomenu(s);
    quit(s);
    // Removing the log and the marker files leaves only the databases behind.
    forgetlog(s);
    fs::remove(s.dir() + "/GO1");
    fs::remove(s.dir() + "/BLUES.TRX.HELD1");
    // The whole output stream is searched, because the "Creating" text may already be gone from
    // the screen.
    EXPECT_NE(s.output().find("Creating \"BLUES\""), std::string::npos);
    // Appending into a new target copies the source in its Artist_Year order.
    EXPECT_EQ(stored(s.dir(), "BLUES"), inorder(s.dir(), "ROCK", "Artist_Year"));
}

TEST(Append, EscAfter25AlbumsKeepsThose25) {
    e2e::Session s;
    const std::vector<Album> soul = dbmtest::numberedalbums(40, 300);
    make(s.dir(), "SOUL", soul);
    const std::vector<Album> order = inorder(s.dir(), "SOUL", "Artist_Year");
    // How large BLUES.TRX is once it holds the first 24 and 25 albums.
    std::string sizes;
    for (int n : {24, 25}) {
        // The same albums in the same order make the record file sizes that BLUES.TRX will pass
        // through. The sizes are joined with commas, for example "a,b".
        make(s.dir(), "SIZE", std::vector<Album>(order.begin(), order.begin() + n));
        sizes += (sizes.empty() ? "" : ",") + std::to_string(fs::file_size(s.dir() + "/SIZE.TRX"));
        // The SIZE files are removed, so that only SOUL is left to match 's' in the picker.
        fs::remove(s.dir() + "/SIZE.TRX");
        fs::remove(s.dir() + "/SIZE.IDX");
    }
    const std::string go = s.dir() + "/GO";
    start(s, {"soul"},
          watched(s, {"WRITEWATCH_FILE=BLUES.TRX", "WRITEWATCH_SIZES=" + sizes,
                      "WRITEWATCH_GO=" + go}));
    command(s, 'f', 'a');
    pick(s, 's');
    answerPrompt(s, "Enter Name of Database to Append to:", "blues");
    // Held in the 24th album: Esc is typed, and read before the 25th. A lone Esc is told
    // from the start of a longer key after a moment; the program is held in the 25th album
    // for longer than that, so before the 26th it knows the key.
    ASSERT_TRUE(s.waitfor([&] { return fs::exists(s.dir() + "/BLUES.TRX.HELD1"); }));
    // Esc arrives while the program is held at the first size, the 24th album.
    s.send(esc);
    std::ofstream(go + "1") << "";
    ASSERT_TRUE(s.waitfor([&] { return fs::exists(s.dir() + "/BLUES.TRX.HELD2"); }));
    // 300 ms at the second hold gives the program time to tell a lone Esc from the start of a
    // longer key.
    s.settle(300);
    std::ofstream(go + "2") << "";
    message(s, "ESC Pressed... Aborted!");
    backtomenu(s);
    quit(s);
    forgetlog(s);
    for (const char* f : {"/GO1", "/GO2", "/BLUES.TRX.HELD1", "/BLUES.TRX.HELD2"})
        fs::remove(s.dir() + f);
    // Exactly the first 25 albums in Artist_Year order: the album being written when Esc was read
    // is kept, and nothing after it is written.
    EXPECT_EQ(stored(s.dir(), "BLUES"), std::vector<Album>(order.begin(), order.begin() + 25));
}

TEST(Count, SaysIsAndRecordForOneAndAreAndRecordsForMore) {
    e2e::Session s;
    make(s.dir(), "ONE", dbmtest::numberedalbums(1));
    make(s.dir(), "TWO", dbmtest::numberedalbums(2));
    make(s.dir(), "NONE", {});
    start(s, {"one"});
    command(s, 'f', 'o');
    message(s, "There is 1 Record in \"ONE\"");
    backtomenu(s);
    // Load then Count, once for two records and once for none. Each time the message must name the
    // newly loaded database.
    for (const auto& [letter, text] :
         {std::pair<char, std::string>{'t', "There are 2 Records in \"TWO\""},
          std::pair<char, std::string>{'n', "Data Base is Empty!"}}) {
        command(s, 'f', 'l');
        pick(s, letter);
        backtomenu(s);
        command(s, 'f', 'o');
        message(s, text);
        backtomenu(s);
    }
    quit(s);
    for (const char* name : {"ONE", "TWO", "NONE"})
        stored(s.dir(), name);
}

// The first title each of the seven Browse orders shows.
std::string firsttitle(e2e::Session& s, char order) {
    // 'b' opens Browse and the letter chooses the order. The first title is the text between the
    // first pair of quotes on row 3, or empty when the row has no quote. 'q' leaves, and the wait
    // for "Next" to vanish ensures Browse is closed before the next call.
    s.send("b");
    EXPECT_TRUE(s.waitfortext("Category")) << s.text();
    s.send(std::string(1, order));
    EXPECT_TRUE(s.waitfortext("View ")) << s.text();
    s.settle();
    std::string title;
    const std::string row = s.row(3);
    const size_t open = row.find('"');
    if (open != std::string::npos) title = row.substr(open + 1, row.find('"', open + 1) - open - 1);
    s.send("q");
    EXPECT_TRUE(s.waitfor([&] { return !s.contains("Next"); })) << s.text();
    return title;
}

TEST(Rebuild, AMissingOrDamagedIndexFileIsBuiltAgainForEveryOrder) {
    // The orders match the indexes by position: orders[i] browses in indexes[i].
    const char orders[] = {'a', 't', 'c', 'y', 'l', 'f', 'd'};
    const char* indexes[] = {"Artist_Year",          "Title",
                             "Category_Artist_Year", "Year_Artist",
                             "Label_Artist_Year",    "Format_Artist_Year",
                             "DateModified"};
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        e2e::Session s;
        make(s.dir(), "ROCK", rockalbums);
        std::vector<std::string> want;
        for (const char* ix : indexes)
            want.push_back(inorder(s.dir(), "ROCK", ix).front()[FLD_TITLE]);
        if (damaged) {
            std::string idx = bytes(s.dir() + "/ROCK.IDX");
            // Every fifth byte from the third on (positions 2, 7, 12, …) is overwritten with a
            // fixed value. The file keeps its length, so it still exists but its contents no
            // longer hold together.
            for (size_t i = 2; i < idx.size(); i += 5)
                idx[i] = '\x5A';
            std::ofstream(s.dir() + "/ROCK.IDX", std::ios::binary | std::ios::trunc) << idx;
        } else {
            fs::remove(s.dir() + "/ROCK.IDX");
        }
        start(s, {"rock"});
        command(s, 't', 'r');
        ASSERT_TRUE(s.waitfortext("Rebuild \"ROCK\" Index? N")) << s.text();
        s.send("y");
        backtomenu(s);
        for (size_t i = 0; i < std::size(orders); ++i)
            EXPECT_EQ(firsttitle(s, orders[i]), want[i]) << indexes[i];
        quit(s);
        // The rebuild must leave the records as they were.
        EXPECT_EQ(stored(s.dir(), "ROCK", "Title"), rockalbums);
    }
}

TEST(Rebuild, TheProgressLineNamesTheIndexAndTheRecord) {
    e2e::Session s;
    make(s.dir(), "ROCK", dbmtest::numberedalbums(10000));
    start(s, {"rock"});
    command(s, 't', 'r');
    ASSERT_TRUE(s.waitfortext("Rebuild \"ROCK\" Index? N")) << s.text();
    s.send("y");
    const std::set<std::string> rows = watchrow12(s);
    quit(s);
    // Rows 11-13, columns 25-53: the line centred in the 27 columns from 26.
    const std::regex progress("Index: ([ 1][0-9]), Record: ([ 0-9]{2}[0-9]+)");
    std::smatch m;
    int seen = 0;
    for (const std::string& row : rows) {
        if (!std::regex_search(row, m, progress)) continue;
        ++seen;
        const int index = std::stoi(m[1]);
        const long record = std::stol(m[2]);
        // Every shown record count is a multiple of 10 and at most 10000.
        EXPECT_TRUE(index >= 1 && index <= 13 && record % 10 == 0 && record <= 10000) << row;
        // Centred in the 27 columns from 26.
        const std::string line = m[0];
        const long len = static_cast<long>(line.size());
        // The byte position of the match is turned into a screen column, because multi-byte box
        // characters come before it on the row. For "Index:  3, Record:   100" (24 characters),
        // the line should start at column 26 + 13 - 12 = 27.
        EXPECT_EQ(cellcolumn(row, static_cast<size_t>(m.position(0))), 26 + 27 / 2 - len / 2)
            << row;
    }
    EXPECT_GE(seen, 3) << "the line is seen while the indexes are built\n"
                       << ::testing::PrintToString(rows);
    EXPECT_EQ(stored(s.dir(), "ROCK").size(), 10000u);
}

TEST(Compress, AnEmptyDatabaseStaysAsItWas) {
    e2e::Session s;
    make(s.dir(), "ROCK", {});
    // Snapshots of both files, so any rewrite at all would show, even with the same albums.
    const std::string trx = bytes(s.dir() + "/ROCK.TRX"), idx = bytes(s.dir() + "/ROCK.IDX");
    start(s, {"rock"});
    command(s, 't', 'c');
    ASSERT_TRUE(s.waitfortext("Compress \"ROCK\"? N")) << s.text();
    s.send("y");
    message(s, "Data Base is Empty!");
    backtomenu(s);
    quit(s);
    EXPECT_EQ(bytes(s.dir() + "/ROCK.TRX"), trx);
    EXPECT_EQ(bytes(s.dir() + "/ROCK.IDX"), idx);
    // No temporary files were left behind.
    EXPECT_EQ(listing(s.dir()), (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
}

// The confirmation names the current database's base name. The default suits tests that start on
// ROCK.
void compressnow(e2e::Session& s, const std::string& base = "ROCK") {
    command(s, 't', 'c');
    ASSERT_TRUE(s.waitfortext("Compress \"" + base + "\"? N")) << s.text();
    s.send("y");
    backtomenu(s);
}

TEST(Compress, InAnotherDirectoryItWorksThere) {
    e2e::Session s;
    fs::create_directory(s.dir() + "/other");
    make(s.dir(), "other/ROCK", rockalbums);
    // The backslashed relative name opens ROCK in the "other" subdirectory.
    start(s, {"other\\rock"}, watched(s));
    compressnow(s);
    quit(s);
    const std::vector<std::string> files = writtenfiles(s);
    forgetlog(s);
    // Temporary files are made in the database's own directory, and every file the program wrote
    // lies under it.
    EXPECT_NE(std::find(files.begin(), files.end(), s.dir() + "/other/TMP1.TRX"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), s.dir() + "/other/TMP1.IDX"), files.end());
    for (const std::string& f : files)
        EXPECT_EQ(f.rfind(s.dir() + "/other/", 0), 0u) << f;
    // Nothing was left in the session's directory itself.
    EXPECT_EQ(listing(s.dir()), std::vector<std::string>{"other"});
    EXPECT_EQ(listing(s.dir() + "/other"), (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
    EXPECT_EQ(stored(s.dir(), "other/ROCK", "Title"), rockalbums);
}

TEST(Compress, TotalTimesAreNormalised) {
    e2e::Session s;
    std::vector<Album> albums = dbmtest::numberedalbums(2);
    albums[0][FLD_TOTALMINUTES] = "12";
    // 12 minutes and 75 seconds should come out of the compress as 13 minutes and 15 seconds,
    // since 75 = 60 + 15.
    albums[0][FLD_TOTALSECONDS] = "75";
    make(s.dir(), "ROCK", albums);
    start(s, {"rock"});
    compressnow(s);
    quit(s);
    const std::vector<Album> after = stored(s.dir(), "ROCK", "Title");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0][FLD_TOTALMINUTES], "13");
    EXPECT_EQ(after[0][FLD_TOTALSECONDS], "15");
    // The second album, already within range, passes through unchanged.
    EXPECT_EQ(after[1], albums[1]);
}

TEST(Compress, TheNextCompressTakesTheNextFreeTemporaryNumber) {
    e2e::Session s;
    make(s.dir(), "ROCK", rockalbums);
    start(s, {"rock"}, watched(s));
    compressnow(s);
    compressnow(s);
    // The third compress must not use the number 3, because TMP3 is taken, even with a different
    // extension.
    std::ofstream(s.dir() + "/TMP3.$$$") << "";
    compressnow(s);
    quit(s);
    std::vector<std::string> temps;
    for (const std::string& f : writtenfiles(s))
        if (f.ends_with(".TRX") && f.find("/TMP") != std::string::npos)
            temps.push_back(fs::path(f).filename().string());
    forgetlog(s);
    // The exact vector needs each temporary record file to appear once in the log, in the order
    // the compresses ran.
    EXPECT_EQ(temps, (std::vector<std::string>{"TMP1.TRX", "TMP2.TRX", "TMP4.TRX"}));
    // The planted file is left alone, and no temporary files remain.
    EXPECT_EQ(listing(s.dir()), (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX", "TMP3.$$$"}));
    EXPECT_EQ(stored(s.dir(), "ROCK", "Title"), rockalbums);
}

// A compress cut short after its new files were handed over and the record file moved in.
void cutshort(const std::string& dir, const std::vector<Album>& albums) {
    // The state left behind: ROCK's index file is still the old one, ROCK.TRX holds the compressed
    // records, the old records are in TMP1.OTX, and TMP1.IDX is still there.
    make(dir, "ROCK", dbmtest::numberedalbums(5, 900)); // the old albums
    make(dir, "TMP1", albums);                          // compressed
    InDir in(dir);
    std::string rock, temp;
    ASSERT_TRUE(dbmcompletename("ROCK", rock));
    ASSERT_TRUE(dbmcompletename("TMP1", temp));
    // The commit step runs on full names, which dbmcompletename() builds from each base name.
    ASSERT_TRUE(dbmcommitcompress(rock, temp));
    fs::rename("ROCK.TRX", "TMP1.OTX");
    fs::rename("TMP1.TRX", "ROCK.TRX");
}

TEST(Start, FinishesACompressThatWasCutShort) {
    e2e::Session s;
    cutshort(s.dir(), rockalbums);
    start(s, {"rock"});
    command(s, 'f', 'o');
    // The count is 45, not 5: the compressed records are in use once the start-up finishes the
    // compress.
    message(s, "There are 45 Records in \"ROCK\"");
    backtomenu(s);
    quit(s);
    // Finishing removes every TMP1 file.
    EXPECT_EQ(listing(s.dir()), (std::vector<std::string>{"ROCK.IDX", "ROCK.TRX"}));
    EXPECT_EQ(stored(s.dir(), "ROCK", "Title"), rockalbums);
}

TEST(Start, SaysWhereTheAlbumsAreWhenItCannotFinish) {
    e2e::Session s;
    cutshort(s.dir(), rockalbums);
    // The index file cannot be put in place: a directory holds its name.
    fs::remove(s.dir() + "/ROCK.IDX");
    // A directory in place of the index file means the name is taken, so the start-up cannot
    // rename the index into it.
    fs::create_directory(s.dir() + "/ROCK.IDX");
    const std::string records = bytes(s.dir() + "/ROCK.TRX");
    ASSERT_TRUE(s.start(spinfile, {"rock"}));
    // Started without the helper, because the program ends before any screen. Exit status 4 marks
    // the start-up that could not finish.
    EXPECT_EQ(s.waitexit(), 4);
    EXPECT_NE(s.errors().find("Compress of \"ROCK\" not finished: its albums are in " + pcdir(s) +
                              "\\ROCK.TRX"),
              std::string::npos)
        << s.errors();
    // Nothing was made over the albums: with the index file put in place by hand, they are all
    // there.
    EXPECT_EQ(bytes(s.dir() + "/ROCK.TRX"), records);
    // Finishing by hand means removing the directory and renaming TMP1.IDX, after which the check
    // finds all 45 albums.
    fs::remove(s.dir() + "/ROCK.IDX");
    fs::rename(s.dir() + "/TMP1.IDX", s.dir() + "/ROCK.IDX");
    EXPECT_EQ(stored(s.dir(), "ROCK", "Title"), rockalbums);
}

} // namespace
