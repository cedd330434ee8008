// Load, Create, Drive and Directory on the headless screen.
#include "dbmfixture.h"

#include <fstream>

namespace {

using dbmtest::Maintenance;
namespace fs = std::filesystem;

class Selecting : public Maintenance {
  protected:
    // Every test starts with ROCK current and holding five albums; rock keeps its completed name
    // for the checks.
    void SetUp() override {
        Maintenance::SetUp();
        current(dbmtest::numberedalbums(5));
        rock = pcname("ROCK");
    }
    // ROCK is still the current database, with its albums.
    void expectrock() {
        expectcurrent(rock);
        EXPECT_EQ(dbmtest::albumsof(curdb, "Title").size(), 5u);
        expectswitchesback();
    }
    std::string rock;
};

TEST_F(Selecting, CreateMakesTheTypedDatabaseCurrentInTheCurrentDirectory) {
    bool quiet = false;
    // The index definitions write the new files: the switches are off by then.
    static bool* seen = nullptr;
    // The hook must be a lambda without captures so that it converts to a function pointer, so the
    // flag is reached through a static pointer.
    seen = &quiet;
    platform::setfilewritehook([](int, int64_t, size_t) -> long {
        // The list is read by passing nullptr and is handed back straight after, so the hook
        // leaves the hot keys as it found them. quiet holds the state at the last write.
        HotKeyEntry* hot = twhotkeylist(nullptr);
        *seen = hot == nullptr && breakexit == 0;
        twhotkeylist(hot);
        return platform::fileWriteGoesThrough;
    });
    // Leading blanks and the .dat extension are dropped when the name is completed to JAZZ.
    type("  jazz.dat");
    enter();
    dbmcreate();
    platform::setfilewritehook(nullptr);
    EXPECT_TRUE(quiet);
    EXPECT_TRUE(fs::exists("JAZZ.TRX") && fs::exists("JAZZ.IDX"));
    expectcurrent(pcname("JAZZ"));
    EXPECT_EQ(isamfinddb(rock.c_str()), nullptr) << "the old database is closed";
    for (const CatIndexDefinition& ix : catindexes)
        EXPECT_NE(isamindex(curdb, ix.name), nullptr) << ix.name;
    expectswitchesback();
}

TEST_F(Selecting, CreateRefusesAnExistingDatabase) {
    std::string box;
    type("rock");
    enter();
    keyafter(&box);
    dbmcreate();
    EXPECT_NE(box.find(rock + ".TRX Already Exists!"), std::string::npos) << box;
    expectrock();
}

// One case for each kind of failure: a name too long, no base name, a data file path taken by a
// directory, a missing directory, and a path under c:\proc. After each case, ROCK must be current
// again.
TEST_F(Selecting, CreateOfANameThatCannotBeMadeReopensTheDatabase) {
    fs::create_directory("X.TRX"); // a directory where the data file would go
    const struct {
        std::string typed, message;
    } cases[] = {
        {"ninechars", "Unable to Create \"NINECHARS\": Cannot construct name of file"},
        {"..", "Unable to Create \"\": Cannot construct name of file"},
        {"x", "Unable to Create \"X\": Error reading or writing file"},
        {"nodir\\rock", "Unable to Create \"ROCK\": Error reading or writing file"},
        {"c:\\proc\\rock", "Unable to Create \"ROCK\": Error reading or writing file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string box;
        type(c.typed);
        enter();
        keyafter(&box);
        dbmcreate();
        EXPECT_NE(box.find(c.message), std::string::npos) << box;
        expectrock();
    }
    // The nine-character name is not cut to eight to make files, and the missing directory is not
    // created.
    EXPECT_FALSE(fs::exists("NINECHAR.TRX") || fs::exists("nodir"));
}

TEST_F(Selecting, AnEmptyOrBlankNameIsNotTaken) {
    type("   ");
    enter(); // refused: the cursor stays in the field
    esc();
    dbmcreate();
    // No keys are left over, so the blank name was refused and Esc reached the prompt.
    EXPECT_EQ(keysleft(), 0u);
    expectrock();
}

TEST_F(Selecting, EscInThePromptsChangesNothing) {
    fs::create_directory("sub");
    dbmtest::makedatabase("JAZZ", {});
    // Each command's prompt gets typed text and then Esc. None of the commands may act on the
    // text, switch databases or change the working directory.
    for (void (*command)() : {dbmload, dbmcreate, dbmdirectory, dbmdrive}) {
        type("sub");
        esc();
        command();
        EXPECT_EQ(keysleft(), 0u);
        expectrock();
        EXPECT_EQ(fs::current_path(), fs::path(dir));
    }
}

TEST_F(Selecting, LoadMakesThePickedDatabaseCurrent) {
    dbmtest::makedatabase("JAZZ", dbmtest::numberedalbums(2, 50));
    // The typed j selects JAZZ, the only listed name that starts with that letter.
    type("j");
    enter();
    dbmload();
    expectcurrent(pcname("JAZZ"));
    EXPECT_EQ(dbmtest::albumsof(curdb, "Title").size(), 2u);
    EXPECT_EQ(isamfinddb(rock.c_str()), nullptr);
    EXPECT_EQ(twesc, 0);
}

TEST_F(Selecting, ADatabaseThatCannotBeOpenedLeavesTheOldOneCurrent) {
    std::ofstream("JUNK.TRX") << "x"; // not even a header
    std::string box;
    type("j");
    enter();
    keyafter(&box);
    dbmload();
    EXPECT_NE(box.find("Error Opening \"JUNK\": Error reading or writing file"), std::string::npos)
        << box;
    expectrock();
}

TEST_F(Selecting, TheDriveListOffersDriveCOnly) {
    std::string list;
    keyafter(&list);
    dbmdrive();
    // Rows 8-10, columns 3-8: one entry, frame type 3.
    EXPECT_NE(list.find("C:\\>"), std::string::npos);
    EXPECT_EQ(list.find("A:\\>"), std::string::npos);
    EXPECT_EQ(list.find("D:\\>"), std::string::npos);
    // Splits the captured screen at each newline; the row count only comes to 25 if every row ends
    // with one.
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(list.substr(start, end - start));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[9].substr(3, 6), "\xB3"
                                    "C:\\>\xB3")
        << list;
    EXPECT_EQ(rows[8].substr(3, 6), "\xD5\xCD\xCD\xCD\xCD\xB8");
    EXPECT_EQ(rows[10].substr(3, 6), "\xD4\xCD\xCD\xCD\xCD\xBE");
    EXPECT_EQ(fs::current_path(), fs::path(dir));
    expectrock();
}

// An unknown directory brings the message and leaves the working directory where it was.
TEST_F(Selecting, DirectoryChangesTheWorkingDirectoryOrSaysItCannot) {
    fs::create_directory("sub");
    std::string box;
    key(KC_CTRL_Y); // the field starts with the current directory: empty it first
    type("nowhere");
    enter();
    keyafter(&box);
    dbmdirectory();
    EXPECT_NE(box.find("Invalid directory specification"), std::string::npos) << box;
    EXPECT_EQ(fs::current_path(), fs::path(dir));

    // End moves past the current directory that fills the field, so typing \SUB goes down one
    // level.
    key(KC_END);
    type("\\SUB");
    enter();
    dbmdirectory();
    EXPECT_EQ(fs::current_path(), fs::path(dir) / "sub");
    key(KC_CTRL_Y);
    // The full path, with a lower-case drive letter in place of the first two characters of pcdir,
    // leads back to the starting directory.
    type("c:" + pcdir.substr(2));
    enter();
    dbmdirectory();
    EXPECT_EQ(fs::current_path(), fs::path(dir));
    expectrock();
}

} // namespace
