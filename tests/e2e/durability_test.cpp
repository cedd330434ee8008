// One program at a time on a database, and names that cannot steer the terminal.
#include "harness.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

const std::string spinfile = SPINFILE_PATH;

std::string pcname(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return "c:" + path;
}

std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expectmenu(e2e::Session& s) {
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text() << s.errors();
    s.waitfor([] { return false; }, std::chrono::milliseconds(150));
    s.send(e2e::keys::enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); })) << s.text();
}

TEST(OneWriter, SecondProgramIsRefusedUntilTheFirstEndsEvenByACrash) {
    e2e::Session first;
    ASSERT_TRUE(first.start(spinfile, {"rock"}));
    expectmenu(first);
    const std::string trx = first.dir() + "/ROCK.TRX", idx = first.dir() + "/ROCK.IDX";
    const std::string before = bytes(trx) + bytes(idx);
    const std::string name = pcname(first.dir() + "/rock");

    e2e::Session second;
    ASSERT_TRUE(second.start(spinfile, {name}));
    EXPECT_EQ(second.waitexit(), 4);
    EXPECT_NE(second.errors().find("Database in use; cannot perform operation"), std::string::npos)
        << second.errors();
    EXPECT_EQ(bytes(trx) + bytes(idx), before) << "the refused program wrote";

    // The lock goes with the process: a crash never leaves the database locked.
    first.signal(SIGKILL);
    EXPECT_EQ(first.waitexit(), 128 + SIGKILL);
    e2e::Session third;
    ASSERT_TRUE(third.start(spinfile, {name}));
    expectmenu(third);
    third.send(e2e::keys::altx);
    ASSERT_TRUE(third.waitfortext("Exit Opaltune? N")) << third.text();
    third.send("y");
    EXPECT_EQ(third.waitexit(), 0);
}

TEST(OneWriter, SpintoolWaitsItsTurnWhileSpinfileHasTheDatabase) {
    e2e::Session first;
    ASSERT_TRUE(first.start(spinfile, {"rock"}));
    expectmenu(first);
    const std::string trx = first.dir() + "/ROCK.TRX", idx = first.dir() + "/ROCK.IDX";
    const std::string before = bytes(trx) + bytes(idx);
    std::ofstream(first.dir() + "/in.csv") << "Artist,Title\nJoni Mitchell,Blue\n";

    // The import writes and is refused; the export only reads, but not while a writer has it.
    for (const std::string command : {"import rock in.csv", "export -o out.csv rock"}) {
        SCOPED_TRACE(command);
        const std::string line = "cd '" + first.dir() + "' && '" + std::string(SPINTOOL_PATH) +
                                 "' " + command + " 2>err.txt";
        const int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string errors = bytes(first.dir() + "/err.txt");
        EXPECT_NE(errors.find("Database in use; cannot perform operation"), std::string::npos)
            << errors;
        EXPECT_EQ(bytes(trx) + bytes(idx), before) << "the refused command wrote";
    }

    first.send(e2e::keys::altx);
    ASSERT_TRUE(first.waitfortext("Exit Opaltune? N")) << first.text();
    first.send("y");
    EXPECT_EQ(first.waitexit(), 0);
    // With the program gone the import goes ahead.
    const std::string line = "cd '" + first.dir() + "' && '" + std::string(SPINTOOL_PATH) +
                             "' import rock in.csv 2>err.txt";
    EXPECT_EQ(std::system(line.c_str()), 0) << bytes(first.dir() + "/err.txt");
}

TEST(HostileNames, ControlBytesInANameAreShownNotObeyed) {
    struct Case {
        std::string arg, shown;
    };
    const Case cases[] = {
        {"x\x1b]0;TITLE\a", "X\\x1B]0;TITLE\\x07"},
        // A database in a directory that is not there: its name is in the fatal message.
        {"\x1b[2J\\rock", "\\x1B[2J\\ROCK"},
    };
    for (const Case& c : cases) {
        e2e::Session s;
        ASSERT_TRUE(s.start(spinfile, {c.arg}));
        const int code = s.waitexit();
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(code, 4) << s.text();
        EXPECT_NE(s.errors().find(c.shown), std::string::npos) << s.errors();
        EXPECT_EQ(s.errors().find('\x1b'), std::string::npos) << "a control reached the terminal";
        // The program's own screen shows the name as glyphs; nothing after it gives the
        // terminal back.
        const std::string& out = s.output();
        EXPECT_EQ(out.find("\x1b]0;"), std::string::npos);
        const size_t back = out.rfind("\x1b[?1049l");
        ASSERT_NE(back, std::string::npos);
        EXPECT_EQ(out.find('\x1b', back + 1), std::string::npos) << out.substr(back);
    }
}

} // namespace
