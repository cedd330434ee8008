// The engine's pool sizing, file creation and opening, the control record, block
// allocation and the code tables.
#include "cbt_fixture.h"

#include "engine/cbt/node.h"
#include "engine/cbt/tree.h"

namespace {

// In-range numbers give their names and out-of-range numbers the Unknown text: functions 0 to 26,
// errors 0 to 22, contexts 0 to 50 are in range.
TEST(CbtTexts, NamesAndOutOfRangeNumbers) {
    struct Case {
        const char* (*fn)(int);
        int n;
        const char* text;
    };
    const Case cases[] = {
        {cbfunctionstr, 0, "no function set"},
        {cbfunctionstr, 16, "cbmodify"},
        {cbfunctionstr, 26, "cbblksize"},
        {cbfunctionstr, 27, "Unknown cbt function number"},
        {cbfunctionstr, -1, "Unknown cbt function number"},
        {cberrorstr, 0, "no error"},
        {cberrorstr, 12, "control record parity error"},
        {cberrorstr, 22, "no mark in index"},
        {cberrorstr, 23, "Unknown cbt error number"},
        {cbcontextstr, 0, "no context set"},
        {cbcontextstr, 42, "re-syncronizing parent and child nodes"},
        {cbcontextstr, 50, "positioning to mark in index"},
        {cbcontextstr, 51, "Unknown cbt context number"},
        {cbcontextstr, -7, "Unknown cbt context number"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.fn(c.n), c.text) << c.n;
}

TEST_F(CbtTest, InitSizesThePool) {
    struct Case {
        int count, size, wantCount, wantSize;
    };
    // Zeros give five 512-byte buffers; a count of 2 is raised to 4 and a size of 20 to 512; 7
    // buffers of 1024 bytes are kept as asked.
    for (const Case& c : {Case{0, 0, 5, 512}, Case{2, 20, 4, 512}, Case{7, 1024, 7, 1024}}) {
        ASSERT_EQ(cbinit(c.count, c.size), CB_OK);
        EXPECT_EQ(cbbufcnt(), c.wantCount);
        EXPECT_EQ(cbbufsize(), c.wantSize);
        ASSERT_EQ(cbexit(), CB_OK);
        EXPECT_EQ(cbbufsize(), 0);
        EXPECT_EQ(cbbufcnt(), 0);
    }
}

TEST_F(CbtTest, SecondInitFailsAndKeepsThePool) {
    ASSERT_EQ(cbinit(6, 1024), CB_OK);
    // A second cbinit fails with CBE_POOL and leaves the existing six 1024-byte buffers as they
    // were.
    EXPECT_EQ(cbinit(0, 0), CB_FAILED);
    EXPECT_EQ(cberror, CBE_POOL);
    EXPECT_EQ(cbcontext, CBC_ALLOCPOOL);
    EXPECT_EQ(cbbufcnt(), 6);
    EXPECT_EQ(cbbufsize(), 1024);
}

TEST_F(CbtTest, AddingAndRemovingBuffers) {
    EXPECT_EQ(cbaddbufs(3), CB_FAILED);
    EXPECT_EQ(cberror, CBE_NOPOOL);
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    // The result is the number of buffers actually removed: five buffers go down to the floor of
    // four, so 1.
    EXPECT_EQ(cbrmbufs(10), 1); // never below 4
    EXPECT_EQ(cbbufcnt(), 4);
    // cbaddbufs returns the number of buffers added.
    EXPECT_EQ(cbaddbufs(3), 3);
    EXPECT_EQ(cbbufcnt(), 7);
    EXPECT_EQ(cbfunction, CBF_BUFCNT);
}

TEST_F(CbtTest, ExitWithoutPool) {
    EXPECT_EQ(cbexit(), CB_FAILED);
    EXPECT_EQ(cberror, CBE_NOPOOL);
    EXPECT_EQ(cbcontext, CBC_RELEASEALL);
}

TEST_F(CbtTest, CreateMakesOneBlockWithTheControlRecord) {
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    struct Case {
        int asked;
        size_t size;
    };
    // An asked size of 0 gives 512, 20 is raised to 37, and 100 is kept.
    for (const Case& c : {Case{0, 512}, Case{20, 37}, Case{100, 100}}) {
        const std::string name = "c" + std::to_string(c.asked) + ".idx";
        TreeHandle* t = cbcreate(path(name).c_str(), nullptr, c.asked);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(cbblksize(t), int(c.size));
        const std::vector<uint8_t> b = bytes(name);
        ASSERT_EQ(b.size(), c.size);
        std::vector<uint8_t> want(c.size, 0);
        // The block size is stored low byte first at offset 0; every other byte of the new file is
        // zero.
        want[0] = uint8_t(c.size);
        want[1] = uint8_t(c.size >> 8);
        want[24] = want[0]; // the check word of an empty tree is the block size
        want[25] = want[1];
        EXPECT_EQ(b, want) << c.asked;
        EXPECT_EQ(cbclose(t), CB_OK);
        // Closing an unchanged new tree leaves the file exactly as created.
        EXPECT_EQ(bytes(name), want);
    }
}

TEST_F(CbtTest, CreateRefusesBlocksLargerThanThePool) {
    // Without a pool any block size is refused; with a 512-byte pool, 1024 is refused and no file
    // is left behind.
    EXPECT_EQ(cbcreate(path("x.idx").c_str(), nullptr, 512), nullptr);
    EXPECT_EQ(cberror, CBE_BLOCKSIZE);
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    EXPECT_EQ(cbcreate(path("x.idx").c_str(), nullptr, 1024), nullptr);
    EXPECT_EQ(cberror, CBE_BLOCKSIZE);
    EXPECT_EQ(cbcontext, CBC_NEWCONTROL);
    EXPECT_EQ(cbfunction, CBF_CREATE);
    EXPECT_FALSE(std::filesystem::exists(path("x.idx")));
}

TEST_F(CbtTest, OpenChecksBlockSizeAndControlRecord) {
    ASSERT_EQ(cbinit(0, 1024), CB_OK);
    TreeHandle* t = cbcreate(path("big.idx").c_str(), nullptr, 1024);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(cbclose(t), CB_OK);
    ASSERT_EQ(cbexit(), CB_OK);

    // The file's 1024-byte blocks need a pool: with none the open fails with CBE_NOPOOL, and with
    // 512-byte buffers with CBE_BLOCKSIZE.
    EXPECT_EQ(cbopen(path("big.idx").c_str(), nullptr), nullptr);
    EXPECT_EQ(cberror, CBE_NOPOOL);
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    EXPECT_EQ(cbopen(path("big.idx").c_str(), nullptr), nullptr);
    EXPECT_EQ(cberror, CBE_BLOCKSIZE);
    EXPECT_EQ(cbcontext, CBC_OPENFILE);
    EXPECT_EQ(cbopen(path("missing.idx").c_str(), nullptr), nullptr);
    EXPECT_EQ(cberror, CBE_OPEN);

    t = cbcreate(path("t.idx").c_str(), nullptr, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(cbinsert(t, "abc", 3, 1, 0), CB_OK);
    ASSERT_EQ(cbclose(t), CB_OK);
    const std::vector<uint8_t> good = bytes("t.idx");
    // One bit is flipped in turn in fields of the control record; for offsets 0 and 1, the block
    // size, the error is not checked, and every other flip must give CBE_PARITY.
    for (int offset : {0, 2, 7, 10, 18, 22, 23}) {
        std::vector<uint8_t> bad = good;
        bad[size_t(offset)] ^= 0x10;
        writeBytes("bad.idx", bad);
        EXPECT_EQ(cbopen(path("bad.idx").c_str(), nullptr), nullptr) << offset;
        if (offset > 1) {
            EXPECT_EQ(cberror, CBE_PARITY) << offset;
            EXPECT_EQ(cbcontext, CBC_READCONTROL);
            EXPECT_EQ(cbfunction, CBF_OPEN);
        }
    }
    // A record whose check word matches but which names blocks the file does not have.
    struct Field {
        int offset;
        int32_t value;
    };
    // Each field names a block or depth the file cannot have: last block 100000 or -1, root 7,
    // head 0, depth 0.
    for (const Field& f :
         {Field{6, 100000}, Field{2, 7}, Field{10, 0}, Field{22, 0}, Field{6, -1}}) {
        std::vector<uint8_t> bad = good;
        if (f.offset == 22)
            cbt::wr16(&bad[22], f.value);
        else
            cbt::wr32(&bad[size_t(f.offset)], f.value);
        int x = 0;
        // The check word is the XOR of the twelve 16-bit words in bytes 0 to 23, stored at byte
        // 24, so the damaged record passes the parity test and must be refused for its contents.
        for (int o = 0; o < 24; o += 2)
            x ^= cbt::rd16(&bad[size_t(o)]);
        cbt::wr16(&bad[24], x);
        writeBytes("bad.idx", bad);
        EXPECT_EQ(cbopen(path("bad.idx").c_str(), nullptr), nullptr) << f.offset;
        EXPECT_EQ(cberror, CBE_PARITY) << f.offset;
        EXPECT_EQ(cbcontext, CBC_READCONTROL);
    }
    // The process goes on: other files open, and nothing of the failed opens stayed behind.
    t = cbopen(path("t.idx").c_str(), nullptr);
    ASSERT_NE(t, nullptr);
    int32_t item = 0;
    EXPECT_EQ(cbfind(t, "ABC", 3, &item), CB_FOUND);
    EXPECT_EQ(item, 1);
    // Only t.idx is registered; none of the failed opens left a file entry behind.
    EXPECT_EQ(cbt::btfiles.size(), 1u);
}

TEST_F(CbtTest, SecondOpenOfAnOpenNameDoesNotReadTheFile) {
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    TreeHandle* a = cbcreate(path("t.idx").c_str(), nullptr, 0);
    ASSERT_NE(a, nullptr);
    std::vector<uint8_t> b = bytes("t.idx");
    // The control record on disk is damaged while the file is open; the second open still
    // succeeds, so it takes the tree already in memory and does not read the file.
    b[3] ^= 0xFF;
    writeBytes("t.idx", b);
    TreeHandle* second = cbopen(path("t.idx").c_str(), nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cbinsert(second, "k", 1, 5, 0), CB_OK);
    int32_t item = 0;
    EXPECT_EQ(cbfind(a, "k", 1, &item), CB_FOUND); // both handles see one tree
    EXPECT_EQ(item, 5);
}

TEST_F(CbtTest, CloseOfUnknownHandleFails) {
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    TreeHandle* t = cbcreate(path("t.idx").c_str(), nullptr, 0);
    ASSERT_EQ(cbclose(t), CB_OK);
    // A closed handle is no longer known, so a second close fails with CBE_BADTREE, as does a null
    // handle.
    EXPECT_EQ(cbclose(t), CB_FAILED);
    EXPECT_EQ(cberror, CBE_BADTREE);
    EXPECT_EQ(cbcontext, CBC_ARGUMENTS);
    EXPECT_EQ(cbfunction, CBF_CLOSE);
    EXPECT_EQ(cbnext(nullptr, nullptr), CB_FAILED);
    EXPECT_EQ(cberror, CBE_BADTREE);
}

TEST_F(CbtTest, AllocationGrowsTheFileAtOnceAndReusesFreedBlocks) {
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    TreeHandle* t = cbcreate(path("t.idx").c_str(), nullptr, 0);
    ASSERT_NE(t, nullptr);
    cbt::BtreeFile* bt = t->bt;
    cbt::Block a;
    cbt::Block b;
    // The control block is block 0, so the first two allocations are blocks 1 and 2, and the file
    // grows to three blocks at once.
    ASSERT_TRUE(cbt::allocblock(bt, a, CBC_GETBLOCK));
    ASSERT_TRUE(cbt::allocblock(bt, b, CBC_GETBLOCK));
    EXPECT_EQ(a.number(), 1);
    EXPECT_EQ(b.number(), 2);
    EXPECT_EQ(bytes("t.idx").size(), 3u * 512);
    const int32_t freed = a.number();
    // The freed block becomes the head of the free list; the next allocation takes it back,
    // emptying the list without raising last.
    cbt::freeblock(bt, a);
    a.done(CBC_NONE);
    b.done(CBC_NONE);
    EXPECT_EQ(bt->freelist, freed);
    cbt::Block c;
    ASSERT_TRUE(cbt::allocblock(bt, c, CBC_GETBLOCK));
    EXPECT_EQ(c.number(), freed);
    EXPECT_EQ(bt->freelist, 0);
    EXPECT_EQ(bt->last, 2);
}

TEST_F(CbtTest, ControlRecordReachesDiskOnlyAtFlushAndClose) {
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    TreeHandle* t = cbcreate(path("t.idx").c_str(), nullptr, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(cbinsert(t, "alpha", 5, 1, 0), CB_OK);
    std::vector<uint8_t> b = bytes("t.idx");
    // After the insert the disk still shows a root of 0; the control record is written only by
    // cbflush or cbclose.
    EXPECT_EQ(cbt::rd32(&b[2]), 0); // disk still describes the empty tree
    ASSERT_EQ(cbflush(t), CB_OK);
    b = bytes("t.idx");
    // Root, last, head and tail are all block 1, the single leaf, and the depth is 1.
    EXPECT_EQ(cbt::rd32(&b[2]), 1);  // root
    EXPECT_EQ(cbt::rd32(&b[6]), 1);  // last block
    EXPECT_EQ(cbt::rd32(&b[10]), 1); // head
    EXPECT_EQ(cbt::rd32(&b[14]), 1); // tail
    EXPECT_EQ(cbt::rd16(&b[22]), 1); // depth
    ASSERT_EQ(b.size(), 1024u);
    // The leaf: low path -1, no siblings, one entry whose text ends the block.
    const uint8_t* leaf = &b[512];
    // Leaf header read here: low path -1 at offset 0, count 1 at 12, key area start 507 at 14,
    // first key offset 507 and length 5 at 16 and 18, item 1 at 20; 512 - 5 = 507 puts the key
    // text at the end of the block.
    EXPECT_EQ(cbt::rd32(leaf), -1);
    EXPECT_EQ(cbt::rd16(leaf + 12), 1);
    EXPECT_EQ(cbt::rd16(leaf + 14), 507);
    EXPECT_EQ(cbt::rd16(leaf + 16), 507);
    EXPECT_EQ(cbt::rd16(leaf + 18), 5);
    EXPECT_EQ(cbt::rd32(leaf + 20), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(leaf + 507), 5), "alpha");
}

TEST_F(CbtTest, EveryBufferLockedMakesAFetchFailWithoutChange) {
    ASSERT_EQ(cbinit(0, 0), CB_OK);
    TreeHandle* t = cbcreate(path("t.idx").c_str(), nullptr, 0);
    ASSERT_NE(t, nullptr);
    // Keys 0 to 59 as text; the first ten have one digit and the rest two.
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(cbinsert(t, std::to_string(i).c_str(), i < 10 ? 1 : 2, i, 0), CB_OK);
    ASSERT_EQ(cbflush(t), CB_OK);
    TreeHandle* other = cbcreate(path("o.idx").c_str(), nullptr, 0);
    ASSERT_NE(other, nullptr);
    // Five locked blocks of the other file take all five buffers from cbinit(0, 0), so no block of
    // t can be fetched.
    std::vector<cbt::Block> held(5);
    // Fill the pool with blocks of the other file and keep them all.
    for (cbt::Block& b : held)
        ASSERT_TRUE(cbt::allocblock(other->bt, b, CBC_GETBLOCK));
    int32_t item = -1;
    EXPECT_EQ(cbfind(t, "42", 2, &item), CB_FAILED);
    EXPECT_EQ(cberror, CBE_GETBLOCK);
    EXPECT_EQ(cbcontext, CBC_FINDLEAF);
    // The failed find leaves the item as it was.
    EXPECT_EQ(item, -1);
    EXPECT_EQ(cbinsert(t, "zz", 2, 1, 0), CB_FAILED);
    EXPECT_EQ(cberror, CBE_GETBLOCK);
    EXPECT_EQ(lrupoollocked(cbt::pool), 5);
    // Destroying the held Blocks unlocks all five buffers, after which t works again and still
    // holds all 60 entries.
    held.clear();
    EXPECT_EQ(lrupoollocked(cbt::pool), 0);
    EXPECT_EQ(cbfind(t, "42", 2, &item), CB_FOUND);
    EXPECT_EQ(item, 42);
    expectSound(t, 60);
}

} // namespace
