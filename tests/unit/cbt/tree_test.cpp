// Search, cursors and marks; insertion, deletion and change at their edges.
#include "cbt_fixture.h"

#include "engine/cbt/node.h"
#include "engine/cbt/tree.h"

namespace {

class TreeTest : public CbtTest {
  protected:
    void SetUp() override {
        CbtTest::SetUp();
        ASSERT_EQ(cbinit(0, 0), CB_OK);
        t = cbcreate(path("t.idx").c_str(), nullptr, 0);
        ASSERT_NE(t, nullptr);
    }
    int ins(const std::string& k, int32_t item, int dups = 1, TreeHandle* h = nullptr) {
        return cbinsert(h ? h : t, k.data(), int(k.size()), item, dups);
    }
    int del(const std::string& k, int32_t item) {
        return cbdelete(t, k.data(), int(k.size()), item);
    }
    std::string key(TreeHandle* h = nullptr) {
        char buf[600];
        int len = 0;
        if (cbkeylen(h ? h : t, &len) != CB_OK) return "<none>";
        cbkey(h ? h : t, buf, sizeof buf);
        return std::string(buf, size_t(len));
    }
    int32_t curr(TreeHandle* h = nullptr) {
        int32_t item = -999;
        cbcurr(h ? h : t, &item);
        return item;
    }
    static std::string numbered(int i, size_t width = 6) {
        std::string s = std::to_string(i);
        return std::string(width - s.size(), '0') + s;
    }
    TreeHandle* t = nullptr;
};

TEST_F(TreeTest, EmptyTree) {
    int32_t item = 0;
    EXPECT_EQ(cbfind(t, "a", 1, &item), CB_AFTER_LAST);
    EXPECT_EQ(cbnext(t, &item), CB_AFTER_LAST);
    EXPECT_EQ(cbprev(t, &item), CB_BEFORE_FIRST);
    EXPECT_EQ(cbhead(t, &item), CB_AFTER_LAST);
    EXPECT_EQ(cbtail(t, &item), CB_BEFORE_FIRST);
    EXPECT_EQ(cbcurr(t, &item), CB_BEFORE_FIRST);
    EXPECT_EQ(del("a", 1), CB_FAILED);
    EXPECT_EQ(cberror, CBE_EMPTY);
    EXPECT_EQ(cbcontext, CBC_DELETEEMPTY);
    EXPECT_EQ(cbmodify(t, "a", 1, 1, "b", 1, 1, 1), CB_FAILED);
    EXPECT_EQ(cberror, CBE_EMPTY);
    EXPECT_EQ(cbcontext, CBC_FINDLEAF);
    EXPECT_EQ(cbdepth(t), 0);
}

TEST_F(TreeTest, FindsReturnExactNextOrEnd) {
    for (auto [k, i] : {std::pair{"bb", 1}, {"dd", 7}, {"dd", 3}, {"dd", 5}, {"ff", 2}})
        ASSERT_EQ(ins(k, i), CB_OK);
    struct Case {
        const char* key;
        int32_t item; // for cbfinditem
        bool byItem;
        int result;
        int32_t under;
        const char* at;
    };
    const Case cases[] = {
        {"cc", 0, false, 3, 3, "dd"}, // between keys: on the larger
        {"DD", 0, false, 2, 3, "dd"}, // first of the equal keys, smallest item
        {"a", 0, false, 3, 1, "bb"},  {"ff", 0, false, 2, 2, "ff"},
        {"dd", 5, true, 2, 5, "dd"},  {"dd", 4, true, 3, 5, "dd"},
        {"dd", 9, true, 3, 2, "ff"},  {"b", 0, false, 3, 1, "bb"}, // a prefix sorts first
    };
    for (const Case& c : cases) {
        int32_t item = c.item;
        const int r = c.byItem ? cbfinditem(t, c.key, int(strlen(c.key)), &item)
                               : cbfind(t, c.key, int(strlen(c.key)), &item);
        EXPECT_EQ(r, c.result) << c.key << "/" << c.item;
        EXPECT_EQ(item, c.under) << c.key;
        EXPECT_EQ(key(), c.at) << c.key;
    }
    int32_t item = 0;
    EXPECT_EQ(cbfind(t, "zz", 2, &item), CB_AFTER_LAST);
    EXPECT_EQ(cbcurr(t, &item), CB_AFTER_LAST);
    EXPECT_EQ(cbnext(t, &item), CB_AFTER_LAST);
    EXPECT_EQ(cbprev(t, &item), CB_OK);
    EXPECT_EQ(item, 2);
}

TEST_F(TreeTest, KeyCopiesAtMostTheBuffer) {
    ASSERT_EQ(ins("abcdef", 1), CB_OK);
    int32_t item = 0;
    ASSERT_EQ(cbhead(t, &item), CB_OK);
    char buf[10];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(cbkey(t, buf, 4), CB_OK);
    EXPECT_EQ(std::string(buf, 5), "abcdx"); // no zero byte after a cut key
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(cbkey(t, buf, 6), CB_OK);
    EXPECT_EQ(std::string(buf, 7), "abcdefx"); // exactly the key: still no zero byte
    EXPECT_EQ(cbkey(t, buf, 10), CB_OK);
    EXPECT_EQ(std::string(buf, 7), std::string("abcdef\0", 7));
}

TEST_F(TreeTest, WalksCrossLeavesBothWaysAndMarksReturn) {
    const int n = 400;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(ins(numbered(i), i), CB_OK);
    EXPECT_GE(cbdepth(t), 2);
    int32_t item = -1;
    int seen = 0;
    for (int r = cbnext(t, &item); r == CB_OK; r = cbnext(t, &item))
        ASSERT_EQ(item, seen++);
    EXPECT_EQ(seen, n);
    EXPECT_EQ(cbnext(t, &item), CB_AFTER_LAST); // stays at the end
    for (int r = cbprev(t, &item); r == CB_OK; r = cbprev(t, &item))
        ASSERT_EQ(item, --seen);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(cbprev(t, &item), CB_BEFORE_FIRST);

    EXPECT_EQ(cbfindmark(t, &item), CB_FAILED);
    EXPECT_EQ(cberror, CBE_NOMARK);
    EXPECT_EQ(cbcontext, CBC_MARK);
    ASSERT_EQ(cbfind(t, "000123", 6, &item), CB_FOUND);
    ASSERT_EQ(cbmark(t), CB_OK);
    ASSERT_EQ(cbtail(t, &item), CB_OK);
    EXPECT_EQ(item, n - 1);
    EXPECT_EQ(cbfindmark(t, &item), CB_OK);
    EXPECT_EQ(item, 123);
    EXPECT_EQ(cbnext(t, &item), CB_OK);
    EXPECT_EQ(item, 124);
    ASSERT_EQ(cbfind(t, "999999", 6, &item), CB_AFTER_LAST);
    ASSERT_EQ(cbmark(t), CB_OK);
    ASSERT_EQ(cbhead(t, &item), CB_OK);
    EXPECT_EQ(cbfindmark(t, &item), CB_AFTER_LAST);
    expectSound(t, n);
}

// Skipping moves as that many cbnext calls would, a leaf at a time, and stops on the first
// entry at or above the limit; changes still in the pool's buffers are seen.
TEST_F(TreeTest, SkipMovesAsNextWouldUpToTheLimit) {
    const int n = 400;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(ins(numbered(i), i), CB_OK);
    struct Case {
        int from; // -1: before the first entry
        const char* limit;
        int most;
        int below;
        int result;
        int32_t at; // item under the cursor afterwards; -1 at the end
    };
    const Case cases[] = {
        {-1, "000250", 1000, 250, CB_OK, 250},  {10, "999999", 100, 100, CB_OK, 110},
        {10, "999999", 1000, 389, CB_AFTER_LAST, -1}, {10, "000011", 5, 0, CB_OK, 11},
        {10, "000200", 0, 0, CB_OK, 10},         {398, "999999", 1, 1, CB_OK, 399},
        {399, "999999", 1, 0, CB_AFTER_LAST, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.limit + " " + std::to_string(c.most));
        int32_t item = 0;
        if (c.from < 0)
            ASSERT_EQ(cbhead(t, &item) == CB_OK && cbprev(t, &item) == CB_BEFORE_FIRST, true);
        else
            ASSERT_EQ(cbfind(t, numbered(c.from).data(), 6, &item), CB_FOUND);
        int below = -1;
        EXPECT_EQ(cbskip(t, c.limit, 6, c.most, &below), c.result);
        EXPECT_EQ(below, c.below);
        if (c.at >= 0)
            EXPECT_EQ(curr(), c.at);
        else
            EXPECT_EQ(cbnext(t, &item), CB_AFTER_LAST);
    }
    // Deletions not yet written: the walk counts what the tree holds now.
    for (int i = 0; i < n; i += 3)
        ASSERT_EQ(del(numbered(i), i), CB_OK);
    int32_t item = 0;
    ASSERT_EQ(cbhead(t, &item), CB_OK);
    int below = 0;
    EXPECT_EQ(cbskip(t, "\xff", 1, n, &below), CB_AFTER_LAST);
    EXPECT_EQ(below, n - (n + 2) / 3 - 1);
    EXPECT_EQ(cbskip(nullptr, "\xff", 1, n, &below), CB_FAILED);
}

TEST_F(TreeTest, EqualKeysShareOneTextAndKeepTheFirstSpelling) {
    ASSERT_EQ(ins("Mixed", 2), CB_OK);
    ASSERT_EQ(ins("MIXED", 1), CB_OK);
    ASSERT_EQ(ins("mixed", 3), CB_OK);
    ASSERT_EQ(cbflush(t), CB_OK);
    const std::vector<uint8_t> b = bytes("t.idx");
    const uint8_t* leaf = &b[512];
    EXPECT_EQ(cbt::rd16(leaf + 12), 3);
    EXPECT_EQ(cbt::rd16(leaf + 14), 512 - 5); // the text is stored once
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(leaf + 507), 5), "Mixed");
    int32_t item = 0;
    for (int32_t want : {1, 2, 3}) {
        ASSERT_EQ(cbnext(t, &item), CB_OK);
        EXPECT_EQ(item, want);
        EXPECT_EQ(key(), "Mixed");
    }
}

TEST_F(TreeTest, InsertionRefusals) {
    ASSERT_EQ(ins("m", 5, 0), CB_OK);
    EXPECT_EQ(ins("m", 5, 1), CB_FAILED);
    EXPECT_EQ(cberror, CBE_DUPPAIR);
    EXPECT_EQ(cbcontext, CBC_INSERTKEY);
    EXPECT_EQ(cbfunction, CBF_INSERT);
    for (int32_t item : {1, 9}) { // before and after the entry
        EXPECT_EQ(ins("M", item, 0), CB_FAILED);
        EXPECT_EQ(cberror, CBE_DUPKEY);
    }
    // The codes describe the last failure until a clearing operation runs.
    int32_t item = 0;
    EXPECT_EQ(cbnext(t, &item), CB_OK);
    EXPECT_EQ(cberror, CBE_DUPKEY);
    EXPECT_EQ(cbfunction, CBF_NEXT);

    const std::string longest(484, 'k');
    EXPECT_EQ(ins(longest, 1), CB_OK);
    cberror = 99;
    cbcontext = 98;
    EXPECT_EQ(ins(longest + "k", 1), CB_FAILED); // refused, codes left alone
    EXPECT_EQ(cberror, 99);
    EXPECT_EQ(cbcontext, 98);
    EXPECT_EQ(cbmodify(t, "m", 1, 5, (longest + "k").c_str(), 485, 1, 1), CB_FAILED);
    EXPECT_EQ(cberror, 99);
    expectSound(t, 2);
}

// A file of small blocks takes only keys that fit in one of its nodes, whatever the pool.
TEST_F(TreeTest, SmallBlocksLimitTheKeyLength) {
    TreeHandle* small = cbcreate(path("small.idx").c_str(), nullptr, 64);
    ASSERT_NE(small, nullptr);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(ins(std::string(36, char('a' + i % 26)) + "", i, 1, small), CB_OK) << i;
    EXPECT_EQ(ins(std::string(37, 'z'), 1, 1, small), CB_FAILED);
    expectSound(small, 60);
}

TEST_F(TreeTest, DeletionMovesCursorsOn) {
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(ins(numbered(i), i), CB_OK);
    int32_t item = 0;
    EXPECT_EQ(del("x", 1), CB_FAILED);
    EXPECT_EQ(cberror, CBE_NOTFOUND);
    EXPECT_EQ(cbcontext, CBC_DELETEKEY);
    ASSERT_EQ(cbfind(t, "000002", 6, &item), CB_FOUND);
    ASSERT_EQ(del("000002", 2), CB_OK);
    EXPECT_EQ(curr(), 3);
    ASSERT_EQ(cbtail(t, &item), CB_OK);
    ASSERT_EQ(del("000004", 4), CB_OK);
    EXPECT_EQ(cbcurr(t, &item), CB_AFTER_LAST);
}

TEST_F(TreeTest, AscendingInsertsSplitAndDeletingAllEmptiesTheTree) {
    const int n = 3000;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(ins("key-" + numbered(i) + "-padding", i), CB_OK);
    EXPECT_GE(cbdepth(t), 3);
    expectSound(t, n);
    ASSERT_EQ(cbflush(t), CB_OK);
    const size_t size = bytes("t.idx").size();
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(del("key-" + numbered((i * 7) % n) + "-padding", (i * 7) % n), CB_OK);
    EXPECT_EQ(cbdepth(t), 0);
    CbCheckReport r;
    ASSERT_EQ(cbcheck(t, r), 1);
    EXPECT_EQ(r.entries, 0);
    EXPECT_EQ(r.freeBlocks, r.lastBlock); // every block is on the free list
    ASSERT_EQ(cbclose(t), CB_OK);
    const std::vector<uint8_t> b = bytes("t.idx");
    EXPECT_EQ(b.size(), size); // the file never shrinks
    EXPECT_EQ(cbt::rd32(&b[2]), 0);
    EXPECT_EQ(cbt::rd16(&b[22]), 0);
    t = nullptr;
}

// Leaves lend entries to their neighbours before splitting, so ascending insertion packs
// them full; deleting most entries joins them again.
TEST_F(TreeTest, ShiftsFillLeavesAndJoinsMergeThem) {
    const int n = 17 * 20; // 17 entries of 28 bytes fill a 512-byte leaf
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(ins(numbered(i, 20), i), CB_OK);
    CbCheckReport full;
    ASSERT_EQ(cbcheck(t, full), 1);
    EXPECT_EQ(full.leaves, 20); // every leaf full
    for (int i = 0; i < n; ++i) {
        if (i % 4 != 0) {
            ASSERT_EQ(del(numbered(i, 20), i), CB_OK);
        }
    }
    CbCheckReport thin;
    ASSERT_EQ(cbcheck(t, thin), 1);
    EXPECT_EQ(thin.entries, n / 4);
    // 85 entries of 28 bytes need at least 5 leaves; joins keep nodes below 372 bytes.
    // Leaves of 4 or 5 entries (at most 156 bytes) join in pairs.
    EXPECT_LE(thin.leaves, 10);
    EXPECT_EQ(thin.freeBlocks + thin.treeBlocks, thin.lastBlock);
}

TEST_F(TreeTest, OtherHandlesCursorStaysOnItsEntryThroughSplitsAndShifts) {
    TreeHandle* u = cbopen(path("t.idx").c_str(), nullptr);
    ASSERT_NE(u, nullptr);
    for (int i = 0; i < 200; i += 2)
        ASSERT_EQ(ins(numbered(i, 20), i), CB_OK);
    int32_t item = 0;
    std::vector<int> watched = {0, 38, 40, 98, 150, 198};
    // Each insertion goes right before or after the watched entry, forcing moves around it.
    for (int w : watched) {
        ASSERT_EQ(cbfind(u, numbered(w, 20).c_str(), 20, &item), CB_FOUND);
        ASSERT_EQ(cbmark(u), CB_OK);
        for (int j = 0; j < 40; ++j) {
            ASSERT_EQ(ins(numbered(w, 20) + char('A' + j % 26) + std::to_string(j), 1000 + j),
                      CB_OK);
            ASSERT_EQ(ins(numbered(w, 19) + std::to_string(j), 2000 + j), CB_OK);
            ASSERT_EQ(curr(u), w) << "after insertion " << j << " around " << w;
        }
        ASSERT_EQ(cbfindmark(u, &item), CB_OK);
        EXPECT_EQ(item, w);
    }
    expectSound(t);
}

TEST_F(TreeTest, ModifyChangesAndMovesTheCursorOn) {
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(ins(numbered(i), i), CB_OK);
    int32_t item = 0;
    ASSERT_EQ(cbfind(t, "000003", 6, &item), CB_FOUND);
    EXPECT_EQ(cbmodify(t, "000003", 6, 3, "000003", 6, 3, 0), CB_OK); // same pair: only moves on
    EXPECT_EQ(curr(), 4);
    ASSERT_EQ(cbfind(t, "000002", 6, &item), CB_FOUND);
    EXPECT_EQ(cbmodify(t, "000002", 6, 2, "000009", 6, 9, 0), CB_OK);
    EXPECT_EQ(curr(), 3); // the entry that followed
    EXPECT_EQ(cbmodify(t, "000001", 6, 1, "000005", 6, 5, 1), CB_FAILED);
    EXPECT_EQ(cberror, CBE_DUPPAIR);
    EXPECT_EQ(cbmodify(t, "000001", 6, 1, "000005", 6, 1, 0), CB_FAILED);
    EXPECT_EQ(cberror, CBE_DUPKEY);
    EXPECT_EQ(cbmodify(t, "000002", 6, 2, "000007", 6, 7, 1), CB_FAILED);
    EXPECT_EQ(cberror, CBE_NOTFOUND);
    EXPECT_EQ(cbcontext, CBC_FINDLEAF);
    // Changing only the item of a key that must stay unique is allowed.
    EXPECT_EQ(cbmodify(t, "000001", 6, 1, "000001", 6, 11, 0), CB_OK);
    EXPECT_EQ(cbfind(t, "000001", 6, &item), CB_FOUND);
    EXPECT_EQ(item, 11);
    EXPECT_EQ(cbfunction, CBF_FIND);
    expectSound(t, 6);
}

} // namespace
