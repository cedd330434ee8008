// The printer ports over what SPINFILE_LPT1 / SPINFILE_LPT2 may point them at: a file, a
// spooler command, another device; and what a port that fails or cannot be opened reads as.
#include "platform/fileio.h"
#include "platform/printer.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform;

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrinterPorts : public ::testing::Test {
  protected:
    void TearDown() override {
        for (int port : {0, 1})
            lptdiscard(port);
        unsetenv("SPINFILE_LPT1");
        unsetenv("SPINFILE_LPT2");
        setfilewritehook(nullptr);
    }
    // Points a port at target for the next run.
    void pointat(int port, const std::string& target) {
        setenv(port ? "SPINFILE_LPT2" : "SPINFILE_LPT1", target.c_str(), 1);
    }
    // Prints text the way the printing logic does: a status read before every byte.
    int send(int port, const std::string& text) {
        int status = lptready;
        for (char c : text) {
            status = lptstatus(port);
            if (status != lptready) return status;
            lptprint(port, static_cast<unsigned char>(c));
        }
        return lptstatus(port);
    }

    support::TempDir dir{"opal-lpt"};
    support::WorkingDir cwd{dir.path()};
};

TEST_F(PrinterPorts, TheTargetIsThePrinterDeviceUnlessAVariableNamesAnother) {
    EXPECT_EQ(lpttarget(0), "/dev/lp0");
    EXPECT_EQ(lpttarget(1), "/dev/lp1");
    EXPECT_EQ(lpttarget(7), "/dev/lp1") << "any port but 0 is LPT2";
    pointat(1, "|lp -o raw");
    EXPECT_EQ(lpttarget(1), "|lp -o raw");
    pointat(0, "");
    EXPECT_EQ(lpttarget(0), "/dev/lp0") << "an empty variable counts as unset";
}

TEST_F(PrinterPorts, AFilePortAppendsEveryByteWhenTheRunEnds) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::ofstream(dir / "out.prn") << "old";
    pointat(0, dir / "out.prn");
    EXPECT_EQ(send(0, all), lptready);
    // A status read before every byte costs no write: the bytes wait in memory.
    EXPECT_EQ(readfile(dir / "out.prn"), "old");
    EXPECT_EQ(lptfinish(0), lptready);
    EXPECT_EQ(readfile(dir / "out.prn"), "old" + all);
    // A large run goes out in blocks while it runs.
    const std::string big(300000, 'x');
    EXPECT_EQ(send(0, big), lptready);
    EXPECT_GT(readfile(dir / "out.prn").size(), 3 + all.size());
    EXPECT_EQ(lptfinish(0), lptready);
    EXPECT_EQ(readfile(dir / "out.prn"), "old" + all + big);
}

TEST_F(PrinterPorts, ACommandPortStartsTheCommandOncePerRun) {
    pointat(1, "|echo started >> runs.log; cat >> out.prn");
    for (const char* text : {"first run\n", "second run\n"}) {
        EXPECT_EQ(send(1, text), lptready);
        EXPECT_EQ(lptfinish(1), lptready);
    }
    EXPECT_EQ(readfile(dir / "out.prn"), "first run\nsecond run\n");
    EXPECT_EQ(readfile(dir / "runs.log"), "started\nstarted\n");
}

TEST_F(PrinterPorts, FailuresReadAsStatus) {
    struct Case {
        std::string target;
        size_t bytes;  // sent before the run ends
        int sending;   // the status after sending them
        int finishing; // what the end of the run reads as
    };
    const Case cases[] = {
        // The command fails: the end of its run is an I/O error.
        {"|exit 3", 10, lptready, LPT_IOERROR},
        {"|no-such-spooler-command", 10, lptready, LPT_IOERROR},
        // The command stops reading: the writes fail (no SIGPIPE ends the program).
        {"|exec 0<&-; sleep 0.3", 300000, LPT_IOERROR, LPT_IOERROR},
        // A device whose writes fail, and one that cannot be opened at all.
        {"/dev/full", 10000, LPT_IOERROR, LPT_IOERROR},
        {dir.path(), 0, LPT_TIMEOUT, lptready},
        {dir / "missing/out.prn", 0, LPT_TIMEOUT, lptready},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        pointat(0, c.target);
        EXPECT_EQ(send(0, std::string(c.bytes, 'x')), c.sending);
        EXPECT_EQ(lptfinish(0), c.finishing);
        lptdiscard(0);
    }
}

TEST_F(PrinterPorts, APrinterDeviceThatIsNotThereTimesOut) {
    if (std::ifstream("/dev/lp0").good()) GTEST_SKIP() << "this machine has a printer device";
    EXPECT_EQ(lptstatus(0), LPT_TIMEOUT);
    // Nothing was created in its place.
    EXPECT_FALSE(std::ifstream("/dev/lp0").good());
}

TEST_F(PrinterPorts, ARetryStartsAFailedCommandAgain) {
    // It takes everything, then fails: the port stays failed until a retry starts it again.
    pointat(0, "|cat >> out.prn; exit 1");
    ASSERT_EQ(send(0, "abc"), lptready);
    EXPECT_EQ(lptfinish(0), LPT_IOERROR);
    EXPECT_EQ(lptstatus(0), LPT_IOERROR);
    lptretry(0);
    EXPECT_EQ(lptstatus(0), lptready);
    EXPECT_EQ(lptfinish(0), LPT_IOERROR);
    EXPECT_EQ(readfile(dir / "out.prn"), "abc");
    // It stops reading at once: the block it did not take goes to the command started
    // again by the retry, which reads it.
    pointat(1, "|test -e again || { touch again; exec 0<&-; sleep 0.3; exit 0; }; cat >> two.prn");
    ASSERT_EQ(lptstatus(1), lptready);
    while (!std::filesystem::exists(dir / "again"))
        usleep(1000);
    usleep(50000);
    EXPECT_EQ(send(1, std::string(70000, 'y')), LPT_IOERROR);
    EXPECT_EQ(lptstatus(1), LPT_IOERROR);
    lptretry(1);
    EXPECT_EQ(lptstatus(1), lptready);
    EXPECT_EQ(lptfinish(1), lptready);
    EXPECT_EQ(readfile(dir / "two.prn"), std::string(65536, 'y'));
}

} // namespace
