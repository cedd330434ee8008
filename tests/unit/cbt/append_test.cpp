// Appending sorted entries at the end of a tree: the tree holds what it held and then the
// appended entries, in order, sound under the structural check and after reopening; entries
// out of order are refused.
#include "cbt_fixture.h"

#include <algorithm>
#include <utility>

namespace {

using Entries = std::vector<std::pair<std::string, int32_t>>;

class AppendTest : public CbtTest {
  protected:
    void SetUp() override {
        CbtTest::SetUp();
        ASSERT_EQ(cbinit(0, 0), CB_OK);
    }
    // Every entry of the tree, in order.
    static Entries entries(TreeHandle* t) {
        Entries out;
        int32_t item = 0;
        for (int r = cbhead(t, &item); r == CB_OK; r = cbnext(t, &item)) {
            char buf[600];
            int len = 0;
            EXPECT_EQ(cbkeylen(t, &len), CB_OK);
            EXPECT_EQ(cbkey(t, buf, sizeof buf), CB_OK);
            out.emplace_back(std::string(buf, size_t(len)), item);
        }
        return out;
    }
    static bool before(const std::pair<std::string, int32_t>& a,
                       const std::pair<std::string, int32_t>& b) {
        const int r = cbdefaultcompare(a.first.data(), int(a.first.size()), b.first.data(),
                                       int(b.first.size()));
        return r != 0 ? r < 0 : a.second < b.second;
    }
};

TEST_F(AppendTest, AppendedEntriesFollowWhatTheTreeHeld) {
    const struct {
        int held;     // entries inserted first, all sorting before the appended ones
        int appended; // of which every third shares its key with the one before
    } cases[] = {{0, 1}, {0, 3000}, {1, 7}, {400, 3000}, {2000, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " held, " + std::to_string(c.appended));
        std::filesystem::remove(path("t.idx"));
        TreeHandle* t = cbcreate(path("t.idx").c_str(), nullptr, 0);
        ASSERT_NE(t, nullptr);
        Entries want;
        for (int i = 0; i < c.held; ++i) {
            const std::string k = "a" + std::to_string(i * 7919 % 100000);
            ASSERT_EQ(cbinsert(t, k.data(), int(k.size()), i, 1), CB_OK);
            want.emplace_back(k, i);
        }
        std::sort(want.begin(), want.end(), before);
        // Lengths from 2 to the longest key a block takes, equal keys in other letter case,
        // and equal keys under one item order.
        Entries add;
        for (int i = 0; i < c.appended; ++i) {
            const int base = i / 3;
            std::string k = "b" + std::to_string(base * 37 % 1000) +
                            std::string(size_t(base * 13 % (base % 11 == 0 ? 470 : 40)), 'x');
            if (i % 3 == 1) std::transform(k.begin(), k.end(), k.begin(), ::toupper);
            add.emplace_back(k, i % 3 == 2 ? 50000 - i : i);
        }
        std::sort(add.begin(), add.end(), before);
        CbAppender* a = cbappendstart(t);
        ASSERT_NE(a, nullptr);
        for (const auto& [k, item] : add)
            ASSERT_EQ(cbappend(a, k.data(), int(k.size()), item), CB_OK) << k;
        ASSERT_EQ(cbappendend(a), CB_OK);
        want.insert(want.end(), add.begin(), add.end());

        // Equal keys keep the spelling of the first one stored.
        Entries got = entries(t);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(cbdefaultcompare(got[i].first.data(), int(got[i].first.size()),
                                       want[i].first.data(), int(want[i].first.size())),
                      0)
                << i;
            EXPECT_EQ(got[i].second, want[i].second) << i;
        }
        expectSound(t, long(want.size()));
        ASSERT_EQ(cbclose(t), CB_OK);
        t = cbopen(path("t.idx").c_str(), nullptr);
        ASSERT_NE(t, nullptr);
        expectSound(t, long(want.size()));
        EXPECT_EQ(entries(t), got);
        // The tree takes ordinary changes afterwards.
        ASSERT_EQ(cbinsert(t, "c", 1, 1, 1), CB_OK);
        ASSERT_EQ(cbdelete(t, want.back().first.data(), int(want.back().first.size()),
                           want.back().second),
                  CB_OK);
        expectSound(t, long(want.size()));
        ASSERT_EQ(cbclose(t), CB_OK);
    }
}

TEST_F(AppendTest, EntriesOutOfOrderAreRefused) {
    TreeHandle* t = cbcreate(path("t.idx").c_str(), nullptr, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(cbinsert(t, "m", 1, 5, 1), CB_OK);
    const struct {
        const char* key;
        int32_t item;
        int error;
    } cases[] = {
        {"M", 5, CBE_DUPPAIR}, // the same pair, letter case aside
        {"m", 4, CBE_CORRUPT}, // an equal key with a lower item
        {"a", 9, CBE_CORRUPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CbAppender* a = cbappendstart(t);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(cbappend(a, c.key, 1, c.item), CB_FAILED);
        EXPECT_EQ(cberror, c.error);
        // Nothing more is taken after a refusal.
        EXPECT_EQ(cbappend(a, "z", 1, 1), CB_FAILED);
        EXPECT_EQ(cbappendend(a), CB_FAILED);
        EXPECT_EQ(entries(t), (Entries{{"m", 5}}));
        expectSound(t, 1);
    }
    ASSERT_EQ(cbclose(t), CB_OK);
}

} // namespace
