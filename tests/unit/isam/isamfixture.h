// Shared helpers of the record layer's tests: a fresh working directory per test, records
// as lists of strings, and raw reads of the data file.
#pragma once

#include "engine/isam/isam.h"
#include "engine/isam/isamcheck.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace isamtest {

// A null-terminated pointer list over strings that outlive it.
class Fields {
  public:
    Fields(std::initializer_list<std::string> values) : values_(values) { build(); }
    explicit Fields(std::vector<std::string> values) : values_(std::move(values)) { build(); }
    Fields(const Fields& other) : values_(other.values_) { build(); }
    operator IsamFields() const { return ptrs_.data(); }
    const std::vector<std::string>& values() const { return values_; }

  private:
    void build() {
        ptrs_.clear();
        for (const std::string& v : values_)
            ptrs_.push_back(v.c_str());
        ptrs_.push_back(nullptr);
    }
    std::vector<std::string> values_;
    std::vector<const char*> ptrs_;
};

inline std::string readbytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writebytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The signed length word of the slot at pos.
inline int slotword(const std::string& path, long pos) {
    std::string b = readbytes(path);
    if (pos + 2 > static_cast<long>(b.size())) return 0;
    return static_cast<int16_t>(static_cast<uint8_t>(b[pos]) |
                                (static_cast<uint8_t>(b[pos + 1]) << 8));
}

// Each test runs in its own empty working directory and stops the engine afterwards.
class IsamTest : public ::testing::Test {
  protected:
    void TearDown() override { isamexit(); }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Reads the record under the index into a vector (empty on failure).
    static std::vector<std::string> readrecord(IsamDb* db, IsamIndex* ix, int fieldcount) {
        std::vector<char*> ptrs(static_cast<size_t>(fieldcount) + 1);
        std::vector<char> buf(4096);
        if (isamread(db, ix, ptrs.data(), buf.data(), static_cast<int>(buf.size())) != ISAM_OK)
            return {};
        std::vector<std::string> out;
        for (int i = 0; i < fieldcount && ptrs[static_cast<size_t>(i)]; ++i)
            out.emplace_back(ptrs[static_cast<size_t>(i)]);
        return out;
    }

    support::TempDir tmp{"opal-isam"};
    const std::string dir = tmp.path();
    support::WorkingDir cwd{dir};
};

} // namespace isamtest
