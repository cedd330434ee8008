/*
 * Tests how the command interpreter is chosen and run. interpreterpath takes COMSPEC, then SHELL,
 * then /bin/sh, treating an empty value as unset. runinterpreter runs the chosen program directly,
 * waits for it and returns its exit code, or -1 when it cannot be started. EnvScope sets or clears
 * a variable for a single scope and restores it afterwards.
 */
#include "platform/process.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for one test and puts it back afterwards.
class EnvScope {
  public:
    // The earlier value is copied before the variable is changed, so the destructor can tell an
    // unset variable from an empty one. Only the pointer to name is kept, so it must outlive the
    // scope; the string literals used here do.
    EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Process, InterpreterChoice) {
    struct Case {
        std::optional<std::string> comspec, shell;
        std::string path;
    };
    // Each row builds its own scopes inside the loop body, so nothing one row sets carries over to
    // the next.
    const Case cases[] = {
        {"/opt/cmd", "/bin/bash", "/opt/cmd"},
        {"", "/bin/bash", "/bin/bash"}, // empty counts as unset
        {std::nullopt, "/bin/zsh", "/bin/zsh"},
        {std::nullopt, std::nullopt, "/bin/sh"},
        {"", "", "/bin/sh"},
    };
    for (const Case& c : cases) {
        EnvScope a("COMSPEC", c.comspec), b("SHELL", c.shell);
        EXPECT_EQ(platform::interpreterpath(), c.path);
    }
}

TEST(Process, RunsTheProgramNamedAndWaitsForIt) {
    support::TempDir tmp{"opal-process"};
    const std::string dir = tmp.path();
    std::string script = dir + "/run.sh";
    std::string mark = dir + "/ran";
    {
        std::ofstream out(script);
        // The script leaves a mark and exits with 3, so the return value shows that the child's
        // exit status comes back after the wait.
        out << "#!/bin/sh\ntouch '" << mark << "'\nexit 3\n";
    }
    // owner_all includes the execute bit that running the script directly needs.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    {
        EnvScope a("COMSPEC", script);
        EXPECT_EQ(platform::runinterpreter(), 3);
        EXPECT_TRUE(std::filesystem::exists(mark));
    }
    // The value names a program; it is never handed to another shell as a command line.
    {
        // The whole value, separator and all, is taken as one program path. No such file exists,
        // so the result is -1 and the second command never runs.
        EnvScope a("COMSPEC", script + "; touch " + dir + "/injected");
        EXPECT_EQ(platform::runinterpreter(), -1);
        EXPECT_FALSE(std::filesystem::exists(dir + "/injected"));
    }
    {
        EnvScope a("COMSPEC", dir + "/missing");
        EXPECT_EQ(platform::runinterpreter(), -1);
    }
}

} // namespace
