// Shared set-up for the cbt tests: a fresh engine and a private directory per test.
#pragma once

#include "engine/cbt/cbcheck.h"
#include "engine/cbt/cbt.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

// Fixture base for the cbt tests; TearDown shuts down any pool a test left running, so a test may
// end with the engine still set up and the next test still starts without a pool.
class CbtTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (cbbufsize() != 0) cbexit();
    }
    // Every name resolves inside this test's own directory, so tests can reuse names such as t.idx
    // without clashing.
    std::string path(const std::string& name) const { return tempDir / name; }
    // Whole content of the file as bytes; a file that cannot be opened yields an empty vector.
    std::vector<uint8_t> bytes(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Replaces the file entirely, so nothing of a longer earlier content remains after the new
    // bytes.
    void writeBytes(const std::string& name, const std::vector<uint8_t>& b) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Every structural rule holds; prints the checker's findings otherwise.
    static void expectSound(TreeHandle* t, long entries = -1) {
        CbCheckReport r;
        // cbcheck returns 1 only when the tree passes; otherwise its findings are joined one per
        // line into the failure message.
        const int rc = cbcheck(t, r);
        std::string all;
        for (const auto& p : r.problems)
            all += p + "\n";
        EXPECT_EQ(rc, 1) << all;
        // The default of -1 skips the entry count and checks the structure only.
        if (entries >= 0) {
            EXPECT_EQ(r.entries, entries);
        }
    }

    // One private directory per test object, used by path, bytes and writeBytes.
    support::TempDir tempDir{"opal-cbt"};
};
