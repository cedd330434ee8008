// Gathered keys come out of a sort in the index file's key order, keys that did not fit
// first and equal keys in position order, whatever the keys share: long equal beginnings,
// letter case, zero bytes, bytes above 127, lengths around the eight-byte steps.
#include "engine/isam/isamint.h"
#include "engine/isam/isamkeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// One key with the position it is filed under; sorting must bring equal keys out in increasing
// position.
struct Kept {
    std::string key; // empty: did not fit
    int32_t pos;
};

// Builds count keys with positions 0, 7, 14 and so on, rising in input order. About one key in
// fifty is empty and stands for a key that did not fit. Each other key is the byte \x05, then one
// of the beginnings, then 0 to 11 letters.
std::vector<Kept> randomkeys(std::mt19937& rng, size_t count) {
    // The empty beginning leaves only the leading byte and the letters. The nine-byte entry is
    // built with an explicit length so its zero byte stays inside the key, and the last entry is
    // exactly eight bytes.
    static const std::string beginnings[] = {"",
                                             "Blue",
                                             "blue",
                                             "Blue Night Road Of",
                                             "BLUE NIGHT ROAD OF THE RIVER",
                                             std::string("Rock\0Blue", 9),
                                             "\xC4\xE4 Stone",
                                             "12345678"};
    static const char letters[] = {'a', 'A', 'b', 'B', 'z', ' ', '\0', '\xC4', '~', '0'};
    // Uniform in [0, n-1], so n must be at least 1.
    auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    std::vector<Kept> keys;
    for (size_t i = 0; i < count; ++i) {
        if (pick(50) == 0) {
            keys.push_back({"", static_cast<int32_t>(i * 7)});
            continue;
        }
        std::string k = "\x05" + beginnings[pick(std::size(beginnings))];
        for (size_t n = pick(12); n > 0; --n)
            k += letters[pick(sizeof letters)];
        keys.push_back({k, static_cast<int32_t>(i * 7)});
    }
    return keys;
}

// Runs the keys through KeyBatch and reads the sorted order back; a length of -1 marks a key that
// did not fit and comes back as a negative len.
std::vector<Kept> sortedbybatch(const std::vector<Kept>& keys, bool dropsome) {
    isamimpl::KeyBatch batch;
    for (const Kept& k : keys) {
        // Adds a key and drops it at once before each real key, so any trace of dropped entries
        // would show up in the sorted output.
        if (dropsome) {
            batch.add(reinterpret_cast<const uint8_t*>("\x05zzz"), 4, 1);
            batch.droplast();
        }
        batch.add(reinterpret_cast<const uint8_t*>(k.key.data()),
                  k.key.empty() ? -1 : static_cast<int>(k.key.size()), 0);
        // setlastpos applies to the entry just added, so it has to follow its add.
        batch.setlastpos(k.pos);
    }
    batch.sort();
    std::vector<Kept> out;
    for (size_t i = 0; i < batch.count(); ++i) {
        const isamimpl::KeyBatch::Key k = batch.at(i);
        out.push_back({k.len < 0 ? ""
                                 : std::string(reinterpret_cast<const char*>(k.data),
                                               static_cast<size_t>(k.len)),
                       k.pos});
    }
    return out;
}

// Reference order: stable_sort keeps input order among keys that isamcompare ranks equal, which
// here is position order.
std::vector<Kept> sortedbycompare(std::vector<Kept> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Kept& a, const Kept& b) {
        // Puts an empty key before any non-empty one; two empty keys compare equal, so they keep
        // their input order.
        if (a.key.empty() || b.key.empty()) return a.key.empty() && !b.key.empty();
        return isamimpl::isamcompare(a.key.data(), static_cast<int>(a.key.size()), b.key.data(),
                                     static_cast<int>(b.key.size())) < 0;
    });
    return keys;
}

// Stops at the first mismatch and reports its index; the position is checked first because equal
// keys can only differ there.
void expectsame(const std::vector<Kept>& got, const std::vector<Kept>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].pos, want[i].pos) << "at " << i;
        ASSERT_EQ(got[i].key, want[i].key) << "at " << i;
    }
}

TEST(IsamKeyBatch, SortsInTheIndexOrderWithEqualKeysByPosition) {
    for (size_t count : {1u, 12u, 300u, 20000u}) {
        // Seeding from count makes each size repeatable; only the 300-key run also exercises
        // droplast.
        std::mt19937 rng(static_cast<unsigned>(count));
        const std::vector<Kept> keys = randomkeys(rng, count);
        SCOPED_TRACE(count);
        expectsame(sortedbybatch(keys, count == 300), sortedbycompare(keys));
    }
}

TEST(IsamKeyBatch, KeysAlreadyInOrderOrAllEqualStayAsTheyCame) {
    std::mt19937 rng(7);
    // Positions are renumbered after this reference sort, so a correct sort must return the input
    // unchanged.
    const std::vector<Kept> inorder = sortedbycompare(randomkeys(rng, 5000));
    std::vector<Kept> renumbered = inorder;
    for (size_t i = 0; i < renumbered.size(); ++i)
        renumbered[i].pos = static_cast<int32_t>(i);
    expectsame(sortedbybatch(renumbered, false), renumbered);

    std::vector<Kept> equal;
    for (int32_t i = 0; i < 3000; ++i)
        equal.push_back({i % 2 ? "\x05ROCK\0Blue Night"s : "\x05rock\0blue night"s, i});
    expectsame(sortedbybatch(equal, false), equal);
}

} // namespace
