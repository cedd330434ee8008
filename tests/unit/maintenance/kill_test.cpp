// Compress killed at random moments: a child process compresses a database of a few
// thousand albums and is killed part-way; each time the next start (the check start-up
// makes, then opening the database) finds every album the test wrote.
#include "dbmfixture.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using dbmtest::Album;
using dbmtest::Maintenance;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The child: the program with ROCK current, answering Y to the question.
[[noreturn]] void compressinchild(const std::string& rock) {
    platform::HeadlessScope screen;
    screen->setdryhandler([](platform::HeadlessConsole& c) { c.pushkey(0x1559); });
    std::snprintf(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase, "%s", rock.c_str());
    curdb = isamopen(rock.c_str());
    if (curdb) dbmcompress();
    _exit(curdb ? 0 : 1);
}

TEST_F(Maintenance, CompressKilledAtAnyMomentLosesNoAlbum) {
    const std::vector<Album> albums = dbmtest::numberedalbums(2000);
    dbmtest::makedatabase("ROCK", albums);
    isamexit();
    fs::create_directory("keep");
    fs::copy_file("ROCK.TRX", "keep/ROCK.TRX");
    fs::copy_file("ROCK.IDX", "keep/ROCK.IDX");
    const std::string rock = pcname("ROCK");

    // One whole compress, timed, to spread the kills over.
    const auto start = Clock::now();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) compressinchild(rock);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);

    const unsigned seed = 20240611;
    std::mt19937 rng(seed);
    int killed = 0;
    // A child that finished before its kill is checked all the same; rounds go on until 50
    // were killed while they worked.
    for (int round = 0; killed < 50 && round < 150; ++round) {
        // Half the kills anywhere, half late, where the files change hands.
        const double from = round % 2 ? 0.7 : 0.0;
        std::uniform_real_distribution<double> when(from, 1.0);
        const auto delay = std::chrono::microseconds(static_cast<long>(when(rng) * whole.count()));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) +
                     ", kill after " + std::to_string(delay.count()) + " us");
        for (const auto& e : fs::directory_iterator("."))
            if (e.is_regular_file()) fs::remove(e.path());
        fs::copy_file("keep/ROCK.TRX", "ROCK.TRX");
        fs::copy_file("keep/ROCK.IDX", "ROCK.IDX");

        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) compressinchild(rock);
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++killed;

        std::string message;
        ASSERT_TRUE(dbmstartfinish(rock.c_str(), &message)) << message;
        ASSERT_EQ(dbmtest::storedalbums("ROCK", "Title"), albums);
        EXPECT_FALSE(fs::exists("ROCK.CMP"));
        isamexit();
    }
    EXPECT_GE(killed, 50);
}

} // namespace
