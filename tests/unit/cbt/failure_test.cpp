// Failing and short writes, a full pool and damaged nodes: each gives its codes, hands back
// every block it fetched and brings nothing down.
#include "cbt_fixture.h"

#include "engine/cbt/node.h"
#include "engine/cbt/tree.h"

#include "platform/fileio.h"

namespace {

// Hook for platform::setfilewritehook that makes every write report failure with -1.
long failEveryWrite(int, int64_t, size_t) {
    return -1;
}
// Hook that reports half of each requested length as written, so a write comes out short rather
// than failed; the tests expect the same codes as for an outright failure.
long shortEveryWrite(int, int64_t, size_t n) {
    return long(n / 2);
}

class FailureTest : public CbtTest {
  protected:
    void SetUp() override {
        CbtTest::SetUp();
        ASSERT_EQ(cbinit(0, 0), CB_OK);
    }
    // The hook is cleared before the base TearDown, which may run cbexit, so a test that stops
    // early does not leave shutdown writes failing.
    void TearDown() override {
        platform::setfilewritehook(nullptr);
        CbtTest::TearDown();
    }
    // Keys are entry-(i*7919 % 100000), so insertion order is not key order; entry i carries item
    // i and duplicates are allowed.
    TreeHandle* filled(const std::string& name, int n) {
        TreeHandle* t = cbcreate(path(name).c_str(), nullptr, 0);
        EXPECT_NE(t, nullptr);
        for (int i = 0; i < n; ++i) {
            const std::string k = "entry-" + std::to_string(i * 7919 % 100000);
            EXPECT_EQ(cbinsert(t, k.data(), int(k.size()), i, 1), CB_OK);
        }
        return t;
    }
    // Number of pool buffers locked right now; after every failed or finished call this must be
    // back to 0.
    static int lent() { return lrupoollocked(cbt::pool); }
};

TEST_F(FailureTest, FailedWriteOfANewBlock) {
    TreeHandle* t = cbcreate(path("t.idx").c_str(), nullptr, 0);
    ASSERT_NE(t, nullptr);
    // The outright and the short write are both tried on the same handle, and after each one the
    // tree must still pass the check and be empty.
    for (auto hook : {failEveryWrite, shortEveryWrite}) {
        platform::setfilewritehook(hook);
        EXPECT_EQ(cbinsert(t, "a", 1, 1, 0), CB_FAILED);
        EXPECT_EQ(cberror, CBE_PUTBLOCK);
        EXPECT_EQ(cbcontext, CBC_GETBLOCK);
        EXPECT_EQ(cbfunction, CBF_INSERT);
        EXPECT_EQ(lent(), 0);
        platform::setfilewritehook(nullptr);
        expectSound(t, 0);
    }
    // With the hook removed, the same insert succeeds, so the failed attempts left nothing half
    // done.
    EXPECT_EQ(cbinsert(t, "a", 1, 1, 0), CB_OK);
    expectSound(t, 1);
}

TEST_F(FailureTest, FailedFlushKeepsTheHandleOpenAndLosesNothing) {
    TreeHandle* t = filled("t.idx", 300);
    for (auto hook : {failEveryWrite, shortEveryWrite}) {
        platform::setfilewritehook(hook);
        EXPECT_EQ(cbflush(t), CB_FAILED);
        EXPECT_EQ(cberror, CBE_FLUSH);
        EXPECT_EQ(cbcontext, CBC_FLUSHTREE);
        // cbclose flushes first; when that flush fails, close reports it under CBF_CLOSE and the
        // handle stays usable.
        EXPECT_EQ(cbclose(t), CB_FAILED); // the flush fails, so the handle stays open
        EXPECT_EQ(cbfunction, CBF_CLOSE);
        EXPECT_EQ(cberror, CBE_FLUSH);
        EXPECT_EQ(lent(), 0);
        platform::setfilewritehook(nullptr);
    }
    // Once writes work again, the close succeeds and reopening finds all 300 entries sound.
    ASSERT_EQ(cbclose(t), CB_OK);
    t = cbopen(path("t.idx").c_str(), nullptr);
    ASSERT_NE(t, nullptr);
    expectSound(t, 300);
}

TEST_F(FailureTest, DirtyVictimsThatCannotBeWrittenMakeFetchesFail) {
    TreeHandle* t = filled("t.idx", 400);
    ASSERT_EQ(cbflush(t), CB_OK);
    TreeHandle* o = cbcreate(path("o.idx").c_str(), nullptr, 0);
    ASSERT_NE(o, nullptr);
    // Every buffer now holds a changed block of the other file.
    for (int i = 0; i < 5; ++i) {
        cbt::Block b;
        ASSERT_TRUE(cbt::allocblock(o->bt, b, CBC_GETBLOCK));
        // Marker 0x5A5A0000 + i at offset 100 of the block allocated in round i, checked on disk
        // after o is closed.
        cbt::wr32(b.data() + 100, 0x5A5A0000 + i);
        b.dirty();
    }
    platform::setfilewritehook(failEveryWrite);
    int32_t item = -7;
    // Fetching a block of t needs a buffer, and every buffer holds a dirty block whose write now
    // fails, so the fetch fails.
    EXPECT_EQ(cbfind(t, "entry-0", 7, &item), CB_FAILED);
    EXPECT_EQ(cberror, CBE_GETBLOCK);
    EXPECT_EQ(cbcontext, CBC_FINDLEAF);
    // A failed find leaves the caller's item untouched.
    EXPECT_EQ(item, -7);
    EXPECT_EQ(cbinsert(t, "x", 1, 1, 1), CB_FAILED);
    EXPECT_EQ(cberror, CBE_GETBLOCK);
    EXPECT_EQ(lent(), 0);
    platform::setfilewritehook(nullptr);
    // The changes that could not be written were kept and reach the disk later.
    EXPECT_EQ(cbfind(t, "entry-0", 7, &item), CB_FOUND);
    EXPECT_EQ(item, 0);
    ASSERT_EQ(cbclose(o), CB_OK);
    const std::vector<uint8_t> ob = bytes("o.idx");
    // o.idx holds its control block plus the five allocated 512-byte blocks, so the marker of
    // round i sits in block i + 1.
    ASSERT_EQ(ob.size(), 6u * 512);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cbt::rd32(&ob[size_t(i + 1) * 512 + 100]), 0x5A5A0000 + i);
    expectSound(t, 400);
}

TEST_F(FailureTest, ExitReportsTheFirstFailedCloseAndReleasesEverything) {
    TreeHandle* a = filled("a.idx", 50);
    TreeHandle* b = cbopen(path("a.idx").c_str(), nullptr);
    ASSERT_NE(b, nullptr);
    // The handle for b.idx is not kept; cbexit has to close it along with a and b.
    filled("b.idx", 50);
    platform::setfilewritehook(shortEveryWrite);
    // With every write short, cbexit reports the error of the first close that failed and still
    // takes down the pool and every handle and file.
    EXPECT_EQ(cbexit(), CB_FAILED);
    EXPECT_EQ(cberror, CBE_FLUSH);
    EXPECT_EQ(cbcontext, CBC_FLUSHTREE);
    EXPECT_EQ(cbfunction, CBF_CLOSE);
    EXPECT_EQ(cbbufsize(), 0);
    EXPECT_TRUE(cbt::handles.empty());
    EXPECT_TRUE(cbt::btfiles.empty());
    // After cbexit, a is no longer a known handle, so calls through it fail with CBE_BADTREE.
    EXPECT_EQ(cbnext(a, nullptr), CB_FAILED);
    EXPECT_EQ(cberror, CBE_BADTREE);
    platform::setfilewritehook(nullptr);
    // The process can start again and open the files it could not close cleanly.
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    EXPECT_NE(cbopen(path("b.idx").c_str(), nullptr), nullptr);
}

// A damaged node anywhere in a tree: every operation that reaches it fails with "node in
// tree is corrupted" (or succeeds where it does not need it) and nothing reads outside it.
TEST_F(FailureTest, DamagedNodesAreReportedNotRead) {
    TreeHandle* t = filled("t.idx", 500);
    ASSERT_EQ(cbclose(t), CB_OK);
    const std::vector<uint8_t> good = bytes("t.idx");
    // One field to overwrite: offset inside the block, width of 2 or 4 bytes written with wr16 or
    // wr32, and the value to store.
    struct Damage {
        const char* what;
        int offset; // within the block
        int width;
        int32_t value;
    };
    const Damage damages[] = {
        {"count above the block", 12, 2, 200},
        {"negative count in a leaf", 12, 2, -5},
        {"key area start past the block", 14, 2, 600},
        {"key area start inside the entries", 14, 2, 20},
        {"first key offset past the block", 16, 2, 9000},
        {"first key length past the block", 18, 2, 4000},
        {"low path beyond the file", 0, 4, 123456},
        {"free block in the tree", 0, 4, 0},
        {"right sibling beyond the file", 8, 4, 99999},
        {"child beyond the file", 24, 4, 77777},
    };
    // Block 0 holds the control record, so each damage is applied in turn to every node block from
    // 1 on, each time on a fresh copy of the sound file.
    const int blocks = int(good.size() / 512);
    for (const Damage& d : damages) {
        for (int block = 1; block < blocks; ++block) {
            std::vector<uint8_t> bad = good;
            uint8_t* p = &bad[size_t(block) * 512 + size_t(d.offset)];
            if (d.width == 2)
                cbt::wr16(p, d.value);
            else
                cbt::wr32(p, d.value);
            writeBytes("bad.idx", bad);
            TreeHandle* h = cbopen(path("bad.idx").c_str(), nullptr);
            ASSERT_NE(h, nullptr);
            int corrupt = 0;
            int32_t item = 0;
            // Checks each result: a failure must carry one of the four accepted errors,
            // CBE_CORRUPT failures are counted, and no buffer may stay locked after any call,
            // failed or not.
            auto note = [&](int r) {
                if (r == CB_FAILED) {
                    EXPECT_TRUE(cberror == CBE_CORRUPT || cberror == CBE_BADCURSOR ||
                                cberror == CBE_NOTFOUND || cberror == CBE_GETBLOCK)
                        << d.what << " block " << block << " error " << cberror;
                    if (cberror == CBE_CORRUPT) ++corrupt;
                }
                EXPECT_EQ(lent(), 0) << d.what;
            };
            for (int i = 0; i < 500; i += 5) {
                const std::string k = "entry-" + std::to_string(i * 7919 % 100000);
                note(cbfind(h, k.data(), int(k.size()), &item));
            }
            int steps = 0;
            // The 2000-step cap, above the 500 entries, ends the walk even if a damaged link leads
            // it in a circle.
            for (int r = cbhead(h, &item); r == CB_OK && steps < 2000;
                 r = cbnext(h, &item), ++steps)
                note(r);
            int below = 0;
            if (cbhead(h, &item) == CB_OK) note(cbskip(h, "\xff", 1, 2000, &below));
            note(cbtail(h, &item));
            note(cbprev(h, &item));
            note(cbinsert(h, "new", 3, 1, 1));
            note(cbdelete(h, "entry-0", 7, 0));
            CbCheckReport rep;
            const int checked = cbcheck(h, rep);
            // If any operation reported corruption, the structural check must fail as well (return
            // 0); when none did, either result is accepted.
            EXPECT_TRUE(checked == 0 || corrupt == 0) << d.what << " block " << block;
            // The close result is not checked; only that no buffer stays locked after it.
            cbclose(h);
            ASSERT_EQ(lent(), 0);
        }
    }
}

} // namespace
