// cmake --install into a prefix of its own: the programs, the help file and the manual
// pages where a user's system looks for them; the installed spinfile finds its help, each
// page renders without a warning, and --help and --version answer without a terminal.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Runs a shell command; its exit status and standard output (standard error is folded in
// when the command says 2>&1).
int shell(const std::string& command, std::string* out = nullptr) {
    // popen runs the command through the shell and gives a pipe on its standard output only; the
    // loop appends chunks until fread returns 0 at end of stream.
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        text.append(buffer, n);
    // pclose yields a wait status: a normal exit gives its code, while a command ended by a signal
    // returns -1, the same as a failed popen.
    const int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The suite installs once into a temporary prefix in SetUpTestSuite, every test reads that same
// tree, and TearDownTestSuite deletes it.
class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The prefix is held on the heap so it outlives single tests; TearDownTestSuite frees it
        // and sets the pointer back to null.
        prefix = new support::TempDir("inst");
        std::string out;
        // CMAKE_COMMAND and BUILD_DIR are string literals joined by the compiler; with 2>&1 the
        // install log lands in out and is printed if the exit code is not 0.
        ASSERT_EQ(shell("'" CMAKE_COMMAND "' --install '" BUILD_DIR "' --prefix '" +
                            prefix->path() + "' 2>&1",
                        &out),
                  0)
            << out;
    }
    static void TearDownTestSuite() {
        delete prefix;
        prefix = nullptr;
    }
    // Joins a path under the prefix; for example, at("bin/spinfile") is the installed program.
    static std::string at(const std::string& name) { return *prefix / name; }
    static support::TempDir* prefix;
};

support::TempDir* Installed::prefix = nullptr;

TEST_F(Installed, EachFileInItsPlace) {
    for (const char* name :
         {"bin/spinfile", "bin/spinconf", "bin/spintool", "share/opaltune/SPINFILE.HLP",
          "share/man/man1/spinfile.1", "share/man/man1/spinconf.1", "share/man/man1/spintool.1"})
        EXPECT_TRUE(fs::is_regular_file(at(name))) << name;
    // With no help file beside the program, the spinfile test below can only pass if the program
    // finds its help under share.
    EXPECT_FALSE(fs::exists(at("bin/SPINFILE.HLP")));
}

TEST_F(Installed, SpinfileFindsItsHelpUnderShare) {
    e2e::Session s;
    ASSERT_TRUE(s.start(at("bin/spinfile"), {}));
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text();
    s.send(e2e::keys::enter);
    // The About box must be gone and the screen settled before F1, or the key could reach the box
    // instead of the menu.
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); })) << s.text();
    s.settle();
    s.send(e2e::keys::f1);
    ASSERT_TRUE(s.waitfor([&] { return s.contains("ESC=Exit"); })) << s.text();
    EXPECT_NE(s.row(3).find("Help"), std::string::npos) << s.text();
    EXPECT_FALSE(s.contains("not found")) << s.text();
}

TEST_F(Installed, ManualPagesRenderWithoutWarnings) {
    for (const char* page : {"spinfile", "spinconf", "spintool"}) {
        const std::string file = at(std::string("share/man/man1/") + page + ".1");
        std::string warnings;
        // The redirections are read left to right: 2>&1 points standard error at the pipe, then
        // >/dev/null drops the page text, so only warnings are captured.
        EXPECT_EQ(shell("MANWIDTH=80 man --warnings -l '" + file + "' 2>&1 >/dev/null", &warnings),
                  0);
        EXPECT_EQ(warnings, "") << page;
        std::string text;
        EXPECT_EQ(shell("MANWIDTH=80 man -l '" + file + "' 2>/dev/null", &text), 0);
        EXPECT_NE(text.find("NAME"), std::string::npos) << page;
        EXPECT_NE(text.find(std::string(page) + " - "), std::string::npos) << text;
    }
}

TEST_F(Installed, HelpAndVersionAnswerWithoutATerminal) {
    // Each program, with three strings its --help text must contain.
    const struct {
        const char* program;
        const char* said[3];
    } cases[] = {
        {"spinfile", {"Usage: spinfile", "SPINFILE_LPT1", "spinfile(1)"}},
        {"spinconf", {"Usage: spinconf", "current directory", "spinconf(1)"}},
        {"spintool", {"Usage: spintool", "DATABASE", "spintool(1)"}},
    };
    for (const auto& c : cases) {
        std::string out;
        // With standard input from /dev/null there is no terminal, so the program must answer
        // without one.
        EXPECT_EQ(
            shell("'" + at(std::string("bin/") + c.program) + "' --help </dev/null 2>/dev/null",
                  &out),
            0)
            << c.program;
        for (const char* said : c.said)
            EXPECT_NE(out.find(said), std::string::npos) << c.program << ": " << out;
        // The reply must start with "<program> (Opaltune) 1."; rfind at position 0 returns 0 only
        // for such a prefix.
        EXPECT_EQ(shell("'" + at(std::string("bin/") + c.program) + "' --version </dev/null", &out),
                  0);
        EXPECT_EQ(out.rfind(std::string(c.program) + " (Opaltune) 1.", 0), 0u) << out;
    }
}

} // namespace
