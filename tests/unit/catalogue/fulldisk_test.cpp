// Adding albums on a real file system that fills up: a 200 KiB tmpfs mounted for the test.
// Every album reported stored stays in every index, an album the disk has no room for is
// refused with nothing written, and closing on the full disk succeeds.
#include "catalogue/album.h"
#include "config/factory.h"
#include "engine/isam/isamcheck.h"
#include "platform/fileio.h"
#include "platform/headless_console.h"
#include "shell/app.h"
#include "tests/support/tempdir.h"
#include "toolkit/toolkit.h"
#include "toolkit/windows.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace {

class FullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        disk = tmp / "disk";
        ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=200k") != 0)
            GTEST_SKIP() << "cannot mount a 200 KiB tmpfs here (" << std::strerror(errno)
                         << "): the full-disk case is not run";
        mounted = true;
        char* here = ::getcwd(nullptr, 0);
        ASSERT_NE(here, nullptr);
        back = here;
        std::free(here);
        ASSERT_EQ(::chdir(disk.c_str()), 0);
        twvideoinit();
        appconfig = cfgfactoryblock();
        std::snprintf(appconfig.defaultDatabase, sizeof appconfig.defaultDatabase, "ROCK");
        con->setdryhandler(
            [](platform::HeadlessConsole&) { throw std::runtime_error("a box waited for a key"); });
    }
    void TearDown() override {
        twcloseall();
        isamexit();
        curdb = nullptr;
        curindex = nullptr;
        if (!mounted) return;
        if (::chdir(back.c_str()) != 0) ADD_FAILURE() << "cannot leave the disk";
        ::umount2(disk.c_str(), MNT_DETACH);
    }

    void open() {
        curdb = isamopen("ROCK");
        ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
        curindex = isamindex(curdb, "Artist");
        ASSERT_NE(curindex, nullptr) << isamerrstr(isamerror);
    }

    // Adds album n, a large one; true when reported stored, false when refused for room
    // (the message seen and closed), anything else fails the test.
    bool add(int n) {
        catclear();
        std::snprintf(catrecord.title, sizeof catrecord.title, "Album %04d", n);
        std::snprintf(catrecord.artist, sizeof catrecord.artist, "Artist %d", n % 7);
        std::snprintf(catrecord.comments, sizeof catrecord.comments, "%062d", n);
        for (int i = 0; i < 20; ++i)
            std::snprintf(catrecord.songs[i].title, sizeof catrecord.songs[i].title,
                          "Song %02d of album %04d......", i, n);
        bool refused = false;
        con->pushaction(
            [&](platform::HeadlessConsole& c) { refused = c.find("Insufficient Disk Space!"); });
        con->pushkey(KC_ENTER);
        const bool stored = catadd();
        if (stored) {
            con->clearscript();
            return true;
        }
        EXPECT_TRUE(refused) << "a failed add other than for room";
        return false;
    }

    // Every album reported stored is in every index and the files pass the structural check.
    void expectwhole() {
        ASSERT_EQ(isamcheck(curdb), "");
        for (int i = 0; i < catindexcount; ++i) {
            IsamIndex* ix = isamindex(curdb, catindexes[i].name);
            ASSERT_NE(ix, nullptr) << catindexes[i].name;
            std::set<std::string> titles;
            for (int r = isamfirst(curdb, ix); r == ISAM_OK; r = isamnext(curdb, ix)) {
                ASSERT_EQ(catload(curdb, ix), ISAM_OK);
                titles.insert(catrecord.title);
            }
            EXPECT_EQ(titles, stored) << catindexes[i].name;
        }
    }

    // Adds until refused, then tries more on the full disk; then closes.
    void fill(int& next) {
        int refusals = 0;
        while (refusals < 5) {
            const int n = next++;
            if (add(n)) {
                ASSERT_EQ(refusals, 0) << "stored after a refusal on a full disk";
                char title[16];
                std::snprintf(title, sizeof title, "Album %04d", n);
                stored.insert(title);
            } else {
                ++refusals;
            }
            ASSERT_LT(next, 2000) << "the disk never filled";
        }
        // Quit on the full disk.
        ASSERT_EQ(isamclose(curdb), ISAM_OK) << isamerrstr(isamerror);
        curdb = nullptr;
    }

    support::TempDir tmp{"opal-full"};
    std::string disk, back;
    bool mounted = false;
    std::set<std::string> stored;
    platform::HeadlessScope con;
};

TEST_F(FullDisk, AlbumsStoredBeforeTheDiskFilledAllStayWhole) {
    // Room taken by something else, freed later.
    {
        std::ofstream filler("FILLER", std::ios::binary);
        filler << std::string(48 * 1024, 'f');
    }
    curdb = isamcreate("ROCK", 512, catfieldnames);
    ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
    ASSERT_EQ(catbuildindexes(curdb), ISAM_OK) << isamerrstr(isamerror);
    curindex = isamindex(curdb, "Artist");
    int next = 1;
    fill(next);
    ASSERT_GT(stored.size(), 10u);
    open();
    expectwhole();

    // More room: the next albums are stored after the earlier ones.
    ASSERT_EQ(::unlink("FILLER"), 0);
    const size_t before = stored.size();
    fill(next);
    EXPECT_GT(stored.size(), before);
    open();
    expectwhole();
}

} // namespace
