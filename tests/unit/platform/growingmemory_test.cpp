// Memory that grows in place or moves: what it holds survives every growth, copies and
// moves, and shrinking keeps the first bytes.
#include "platform/growingmemory.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>

namespace {

// The bytes held, as text.
std::string held(const platform::GrowingMemory& m) {
    return std::string(reinterpret_cast<const char*>(m.data()), m.size());
}

TEST(GrowingMemory, KeepsWhatItHoldsThroughGrowthCopiesAndMoves) {
    platform::GrowingMemory m;
    EXPECT_EQ(m.size(), 0u);
    std::string want;
    // Past several doublings of the first room, in pieces of odd sizes.
    for (int i = 0; want.size() < 600 * 1024; ++i) {
        const std::string piece =
            std::to_string(i) + std::string(size_t(i % 37), char('a' + i % 26));
        uint8_t* at = m.extend(piece.size());
        EXPECT_EQ(at, m.data() + want.size());
        std::copy(piece.begin(), piece.end(), at);
        want += piece;
    }
    ASSERT_EQ(held(m), want);

    platform::GrowingMemory copy(m);
    EXPECT_NE(copy.data(), m.data());
    EXPECT_EQ(held(copy), want);
    m.shrink(10);
    EXPECT_EQ(held(m), want.substr(0, 10));
    m.shrink(20); // never longer than it was
    EXPECT_EQ(m.size(), 10u);

    platform::GrowingMemory moved(std::move(copy));
    EXPECT_EQ(held(moved), want);
    EXPECT_EQ(copy.size(), 0u);
    moved = m;
    EXPECT_EQ(held(moved), want.substr(0, 10));
    m.release();
    EXPECT_EQ(m.size(), 0u);
    EXPECT_EQ(m.data(), nullptr);
    std::copy(want.begin(), want.begin() + 3, m.extend(3)); // usable again
    EXPECT_EQ(held(m), want.substr(0, 3));
}

} // namespace
