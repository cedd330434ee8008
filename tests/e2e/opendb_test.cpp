// spinfile opening or creating its database at start-up, named in the ways a user types it.
#include "harness.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
const std::string spinfile = SPINFILE_PATH;
const std::string databaseerror = "\n\aAbnormal program termination!\nDatabase Error.\n";

// The PC name of a Linux directory: drive C: is the root.
std::string pcname(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return "c:" + path;
}

// Waits for the bar after the About box, and checks the database the status line names.
void expectmenuon(e2e::Session& s, const std::string& base) {
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text() << s.errors();
    // The box discards keys typed before it waits: give it time to wait.
    s.waitfor([] { return false; }, std::chrono::milliseconds(150));
    s.send(e2e::keys::enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); })) << s.text();
    s.send(e2e::keys::right);
    ASSERT_TRUE(s.waitfortext("Add Records to \"" + base + "\"")) << s.text();
}

void quit(e2e::Session& s) {
    s.send(e2e::keys::altx);
    ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
    s.send("y");
    EXPECT_EQ(s.waitexit(), 0);
}

TEST(OpenDatabase, FirstStartBuildsTheDefaultDatabaseThenOpensIt) {
    e2e::Session s;
    ASSERT_TRUE(s.start(spinfile, {}));
    ASSERT_TRUE(s.waitfortext("Database and System Functions")) << s.text() << s.errors();
    EXPECT_NE(s.output().find("Building SPINFILE.TRX and SPINFILE.IDX"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(s.dir() + "/SPINFILE.TRX"));
    EXPECT_TRUE(fs::is_regular_file(s.dir() + "/SPINFILE.IDX"));
    expectmenuon(s, "SPINFILE");
    quit(s);
    auto trx = fs::file_size(s.dir() + "/SPINFILE.TRX");
    auto idx = fs::file_size(s.dir() + "/SPINFILE.IDX");
    EXPECT_GT(idx, 0u);

    // The second start opens what the first one built.
    e2e::Session again;
    fs::copy_file(s.dir() + "/SPINFILE.TRX", again.dir() + "/SPINFILE.TRX");
    fs::copy_file(s.dir() + "/SPINFILE.IDX", again.dir() + "/SPINFILE.IDX");
    ASSERT_TRUE(again.start(spinfile, {}));
    expectmenuon(again, "SPINFILE");
    EXPECT_EQ(again.output().find("Building"), std::string::npos);
    quit(again);
    EXPECT_EQ(fs::file_size(again.dir() + "/SPINFILE.TRX"), trx);
    EXPECT_EQ(fs::file_size(again.dir() + "/SPINFILE.IDX"), idx);
}

TEST(OpenDatabase, NamesFromTheCommandLine) {
    struct Case {
        std::string arg;    // "@" stands for the session directory's PC name
        std::string subdir; // created before the start
        std::string made;   // where the files appear, without extension
        std::string base;
    };
    const Case cases[] = {
        {"@\\data\\rock.trx", "data", "data/ROCK", "ROCK"},
        {"rock", "", "ROCK", "ROCK"},
        {"sub\\rock", "sub", "sub/ROCK", "ROCK"},
        {"Jazz.idx", "", "JAZZ", "JAZZ"},
    };
    for (const Case& c : cases) {
        e2e::Session s;
        if (!c.subdir.empty()) fs::create_directory(s.dir() + "/" + c.subdir);
        std::string arg = c.arg;
        if (arg[0] == '@') arg = pcname(s.dir()) + arg.substr(1);
        ASSERT_TRUE(s.start(spinfile, {arg}));
        expectmenuon(s, c.base);
        EXPECT_NE(s.output().find("Building " + c.base + ".TRX and " + c.base + ".IDX"),
                  std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(s.dir() + "/" + c.made + ".TRX")) << c.arg;
        EXPECT_TRUE(fs::is_regular_file(s.dir() + "/" + c.made + ".IDX")) << c.arg;
        EXPECT_FALSE(fs::exists(s.dir() + "/SPINFILE.TRX")) << c.arg;
        quit(s);
    }
}

TEST(OpenDatabase, OnlyDriveCExists) {
    e2e::Session s;
    ASSERT_TRUE(s.start(spinfile, {"a:music", "b:other"}));
    EXPECT_EQ(s.waitexit(), 4);
    const std::string& err = s.errors();
    EXPECT_EQ(err.rfind(databaseerror, 0), 0u) << err;
    EXPECT_NE(err.find(": \"B:OTHER.TRX\"\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("MUSIC"), std::string::npos) << err;
    EXPECT_FALSE(s.altscreen());
}

TEST(OpenDatabase, DataFileThatCannotBeOpenedEndsWithItsMessage) {
    e2e::Session s;
    {
        std::ofstream out(s.dir() + "/ROCK.TRX", std::ios::binary);
        out << "not a database";
    }
    ASSERT_TRUE(s.start(spinfile, {"rock"}));
    EXPECT_EQ(s.waitexit(), 4);
    const std::string& err = s.errors();
    EXPECT_EQ(err.rfind(databaseerror, 0), 0u) << err;
    std::string name = pcname(s.dir()).substr(2);
    for (char& ch : name)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(err.find(": \"C:" + name + "\\ROCK.TRX\"\n"), std::string::npos) << err;
    // Nothing was built over the damaged file.
    EXPECT_EQ(fs::file_size(s.dir() + "/ROCK.TRX"), 14u);
    EXPECT_FALSE(fs::exists(s.dir() + "/ROCK.IDX"));
}

} // namespace
