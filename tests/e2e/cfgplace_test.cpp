// The build step that places the configuration block, run on small made-up files.
#include "config/factory.h"
#include "config/locate.h"
#include "platform/fileio.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class Place : public ::testing::Test {
  protected:
    // before filler bytes, the block, after filler bytes; extra markers at given offsets.
    void write(size_t before, size_t after, const std::vector<size_t>& markers = {}) {
        ConfigBlock block = cfgfactoryblock();
        std::vector<unsigned char> bytes(before, 0x90);
        const auto* b = reinterpret_cast<const unsigned char*>(&block);
        bytes.insert(bytes.end(), b, b + sizeof block);
        bytes.insert(bytes.end(), after, 0x90);
        for (size_t m : markers)
            std::memcpy(bytes.data() + m, b, 5);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        blockat = before;
    }
    int run() {
        std::string cmd = std::string(CFGPLACE_PATH) + " " + path + " 2>/dev/null";
        int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    int64_t located() {
        int h = platform::fileopen(path.c_str(), platform::FileMode::ReadOnly);
        int64_t at = cfglocate(h);
        platform::fileclose(h);
        return at;
    }

    support::TempDir dir{"opal-place"};
    const std::string path = dir / "prog";
    size_t blockat = 0;
};

TEST_F(Place, PadsAShortTailSoTheBlockIsFound) {
    for (size_t after : {size_t(0), size_t(100), size_t(19198)}) {
        write(40000, after);
        EXPECT_EQ(run(), 0) << after;
        EXPECT_EQ(located(), static_cast<int64_t>(blockat)) << after;
        EXPECT_EQ(std::filesystem::file_size(path) - blockat, 25000u) << after;
    }
}

TEST_F(Place, LeavesABlockAlreadyInTheWindowAloneUnlessTheFileIsShort) {
    struct Case {
        size_t before, after, length;
    };
    const Case cases[] = {
        {5000, 28000 - 806, 33000}, // in the window: untouched
        {1000, 28000 - 806, 30000}, // in reach, but the file is shorter than the window
        {0, 20005 - 806, 30000},    // the block opens the file
    };
    for (const Case& c : cases) {
        write(c.before, c.after);
        EXPECT_EQ(run(), 0) << c.before;
        EXPECT_EQ(std::filesystem::file_size(path), c.length) << c.before;
        EXPECT_EQ(located(), static_cast<int64_t>(c.before)) << c.before;
    }
}

TEST_F(Place, RefusesWhatPaddingCannotMend) {
    write(100, 40000); // too far from the end: the caller must strip the file
    EXPECT_EQ(run(), 3);
    write(40000, 24000, {40000 - 2000}); // a stray marker earlier in the window
    EXPECT_EQ(run(), 1);
    write(100, 100);
    std::filesystem::resize_file(path, 50); // no block at all
    EXPECT_EQ(run(), 1);
}

} // namespace
