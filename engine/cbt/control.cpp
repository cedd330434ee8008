// Engine start and stop, the pool sizing operations, the control record in block 0, the
// life of files and handles, and block allocation.
#include "engine/cbt/node.h"
#include "engine/cbt/tree.h"

#include "platform/fileio.h"

#include <algorithm>
#include <new>

namespace cbt {

// Process-wide lists searched one by one: valid looks in both, and findOpen looks in btfiles.
BlockPool* pool = nullptr;
std::vector<TreeHandle*> handles;
std::vector<BtreeFile*> btfiles;

namespace {

// Set by the first fail of an operation, so later failures while cleaning up do not overwrite
// cberror and cbcontext. enter and armFail clear it.
bool opFailed = false;
// The cbinit buffer size, used by keyLimit and returned by cbbufsize; 0 while there is no pool.
int poolBufsize = 0;
const TreeHandle* lastValid = nullptr; // see valid()

// Record layout: block size (16-bit) at 0, root 2, last 6, head 10, tail 14, freelist 18, depth
// 22, check word 24.
constexpr int kControlSize = 26;
// The smallest block size cbcreate will use and cbopen will accept.
constexpr int kMinBlock = 37;

// XOR of the twelve 16-bit words in bytes 0..23, which is everything but the check word itself.
int checkWord(const uint8_t* p) {
    int x = 0;
    for (int off = 0; off < 24; off += 2)
        x ^= rd16(p + off);
    return x;
}

void writeControl(const BtreeFile* bt, uint8_t* p) {
    std::memset(p, 0, kControlSize);
    wr16(p, bt->blocksize);
    wr32(p + 2, bt->root);
    wr32(p + 6, bt->last);
    wr32(p + 10, bt->head);
    wr32(p + 14, bt->tail);
    wr32(p + 18, bt->freelist);
    wr16(p + 22, bt->depth);
    wr16(p + 24, checkWord(p));
}

// A control record fits its file: every block it names exists (the file grows before a
// block is counted, so the file may be longer than the record says, never shorter), and an
// empty tree has no head, tail or depth.
bool plausible(const BtreeFile* bt, int64_t fileSize) {
    if (bt->last < 0 || fileSize < 0) return false;
    // For example, last 3 with blocksize 512 needs a file of at least 2048 bytes.
    if ((static_cast<int64_t>(bt->last) + 1) * bt->blocksize > fileSize) return false;
    for (int32_t b : {bt->root, bt->head, bt->tail, bt->freelist})
        if (b < 0 || b > bt->last) return false;
    if (bt->root == 0) return bt->head == 0 && bt->tail == 0 && bt->depth == 0;
    // A depth above last would need more levels than there are blocks 1..last.
    return bt->head != 0 && bt->tail != 0 && bt->depth >= 1 && bt->depth <= bt->last;
}

// Each handle keeps its own compare, with null meaning the default. opens counts handles so the
// file closes with its last one.
TreeHandle* newHandle(BtreeFile* bt, CbCompare compare) {
    auto* t = new (std::nothrow) TreeHandle;
    if (!t) {
        fail(CBE_MEMORY, CBC_ALLOCTREE);
        return nullptr;
    }
    t->bt = bt;
    t->compare = compare ? compare : cbdefaultcompare;
    handles.push_back(t);
    ++bt->opens;
    return t;
}

BtreeFile* findOpen(const char* name) {
    for (BtreeFile* bt : btfiles)
        if (bt->name == name) return bt;
    return nullptr;
}

// The caller must not use bt afterwards.
void forgetFile(BtreeFile* bt) {
    btfiles.erase(std::find(btfiles.begin(), btfiles.end(), bt));
    delete bt;
}

// Takes a handle off the list; the last handle of a file closes the block file.
// Returns false when closing the block file failed.
bool releaseHandle(TreeHandle* t) {
    handles.erase(std::find(handles.begin(), handles.end(), t));
    // Cleared before the delete, so valid cannot accept the freed pointer or a new handle at the
    // same address.
    if (lastValid == t) lastValid = nullptr;
    BtreeFile* bt = t->bt;
    delete t;
    if (--bt->opens > 0) return true;
    // The file is forgotten even when lruclose fails; the failure is then recorded.
    const bool ok = lruclose(bt->file) == 1;
    forgetFile(bt);
    if (!ok) fail(CBE_LRUCLOSE, CBC_CLOSEFILE);
    return ok;
}

} // namespace

// clearCodes is false for the pool and size queries, which leaves the previous failure's codes
// readable. The failure flag is always cleared so the new operation records its own first failure.
void enter(CbFunction f, bool clearCodes) {
    cbfunction = f;
    if (clearCodes) {
        cberror = 0;
        cbcontext = 0;
    }
    opFailed = false;
}

void fail(CbError e, CbContext c) {
    if (opFailed) return;
    opFailed = true;
    cberror = e;
    cbcontext = c;
}

bool failed() {
    return opFailed;
}

void armFail() {
    opFailed = false;
}

bool valid(TreeHandle* t) {
    // Work in a row goes through one handle: the one last found on the lists is known
    // without a search until it is closed.
    if (t && t == lastValid) return true;
    if (std::find(handles.begin(), handles.end(), t) == handles.end()) {
        fail(CBE_BADTREE, CBC_ARGUMENTS);
        return false;
    }
    if (std::find(btfiles.begin(), btfiles.end(), t->bt) == btfiles.end()) {
        fail(CBE_BADCONTROL, CBC_ARGUMENTS);
        return false;
    }
    lastValid = t;
    return true;
}

int keyLimit(const BtreeFile* bt) {
    // Bounded by both the pool buffer and the block. With a 512-byte pool and 1024-byte blocks
    // this gives 484.
    return std::min(poolBufsize, bt->blocksize) - 28;
}

Block& Block::operator=(Block&& o) noexcept {
    // Hands back the block already held, then takes the other's. The source is emptied so it does
    // not hand the same buffer back again.
    if (this != &o) {
        done(CBC_NONE);
        bt_ = o.bt_;
        data_ = o.data_;
        number_ = o.number_;
        changed_ = o.changed_;
        o.data_ = nullptr;
        o.changed_ = false;
    }
    return *this;
}

bool Block::get(BtreeFile* bt, int32_t n, CbContext ctx, bool* checked) {
    // Releases any block held first, so one Block can be reused from node to node in a loop.
    done(ctx);
    bt_ = bt;
    number_ = n;
    data_ = lrugetblock(bt->file, n, checked);
    if (!data_) fail(CBE_GETBLOCK, ctx);
    return data_ != nullptr;
}

bool Block::fresh(BtreeFile* bt, int32_t n, CbContext ctx) {
    done(ctx);
    bt_ = bt;
    number_ = n;
    data_ = lrunewblock(bt->file, n);
    if (!data_) fail(CBE_NEWBLOCK, ctx);
    return data_ != nullptr;
}

bool Block::release(CbContext ctx) {
    const bool changed = changed_;
    // A changed block goes back through lruputblock with 0 as its last argument, where writeNow
    // passes 1. An unchanged one is simply released. data_ is cleared even on failure.
    const int r = changed ? lruputblock(bt_->file, data_, 0) : lrureleaseblock(bt_->file, data_);
    data_ = nullptr;
    changed_ = false;
    if (r != 1) fail(changed ? CBE_PUTBLOCK : CBE_RELEASEBLOCK, ctx);
    return r == 1;
}

bool Block::writeNow(CbContext ctx) {
    if (!data_) return false;
    const int r = lruputblock(bt_->file, data_, 1);
    data_ = nullptr;
    changed_ = false;
    if (r != 1) fail(CBE_PUTBLOCK, ctx);
    return r == 1;
}

// Reuses the free-list head when it looks like a freed block: zero first word, next in range and
// not pointing to itself. The block is then zeroed and marked dirty. Otherwise the file grows by
// block last+1.
bool allocblock(BtreeFile* bt, Block& out, CbContext ctx) {
    if (bt->freelist != 0) {
        const int32_t n = bt->freelist;
        if (n < 1 || n > bt->last) {
            fail(CBE_CORRUPT, ctx);
            return false;
        }
        if (!out.get(bt, n, ctx)) return false;
        const int32_t next = rd32(out.data() + 4);
        if (rd32(out.data()) != 0 || next < 0 || next > bt->last || next == n) {
            out.done(ctx);
            fail(CBE_CORRUPT, ctx);
            return false;
        }
        bt->freelist = next;
        std::memset(out.data(), 0, static_cast<size_t>(bt->blocksize));
        out.dirty();
        return true;
    }
    const int32_t n = bt->last + 1;
    if (!out.fresh(bt, n, ctx)) return false;
    // The file grows at once, so a block is never used before it exists on disk.
    if (!out.writeNow(ctx)) return false;
    // last moves only after the write succeeded. The block is fetched again because writeNow
    // handed it back.
    bt->last = n;
    return out.get(bt, n, ctx);
}

// Pushes b onto the head of the free list. With freelist 5, freeing block 9 writes 5 at its offset
// 4 and sets freelist to 9. b stays held and dirty for the caller to release.
void freeblock(BtreeFile* bt, Block& b) {
    std::memset(b.data(), 0, static_cast<size_t>(bt->blocksize));
    wr32(b.data() + 4, bt->freelist);
    bt->freelist = b.number();
    b.dirty();
}

// Writes the dirty blocks of the file, then the control record.
static int flushFile(BtreeFile* bt) {
    int result = CB_OK;
    if (lruflush(bt->file) != 1) {
        fail(CBE_FLUSH, CBC_FLUSHTREE);
        result = CB_FAILED;
    }
    Block b;
    if (!b.get(bt, 0, CBC_WRITECONTROL)) return CB_FAILED;
    writeControl(bt, b.data());
    if (!b.writeNow(CBC_WRITECONTROL)) return CB_FAILED;
    return result;
}

} // namespace cbt

using namespace cbt;

int cbinit(int bufcount, int bufsize) {
    enter(CBF_INIT, false);
    // 0 means 5 buffers and any count is raised to at least 4. A size of 0, or one below the
    // control record's 26 bytes, becomes 512.
    if (bufcount == 0) bufcount = 5;
    if (bufcount < 4) bufcount = 4;
    if (bufsize == 0 || bufsize < 26) bufsize = 512;
    if (pool) {
        fail(CBE_POOL, CBC_ALLOCPOOL);
        return CB_FAILED;
    }
    pool = lrupoolcreate(bufsize, bufcount);
    if (!pool) {
        fail(CBE_MEMORY, CBC_ALLOCPOOL);
        return CB_FAILED;
    }
    poolBufsize = bufsize;
    return CB_OK;
}

// Closes every handle and frees the pool even after failures, then reports the first close
// failure. A pool-free failure is reported only when every close succeeded.
int cbexit() {
    enter(CBF_EXIT, true);
    if (!pool) {
        fail(CBE_NOPOOL, CBC_RELEASEALL);
        return CB_FAILED;
    }
    int16_t firstError = 0;
    int16_t firstContext = 0;
    while (!handles.empty()) {
        TreeHandle* t = handles.front();
        if (cbclose(t) != CB_OK) {
            if (firstError == 0) {
                firstError = cberror;
                firstContext = cbcontext;
            }
            // A handle whose close failed is let go all the same.
            if (std::find(handles.begin(), handles.end(), t) != handles.end()) releaseHandle(t);
        }
    }
    const int freed = lrupoolfree(pool);
    pool = nullptr;
    poolBufsize = 0;
    if (firstError != 0) {
        cberror = firstError;
        cbcontext = firstContext;
        return CB_FAILED;
    }
    if (freed != 1) {
        cberror = CBE_POOL;
        cbcontext = CBC_RELEASEPOOL;
        return CB_FAILED;
    }
    return CB_OK;
}

int cbbufcnt() {
    enter(CBF_BUFCNT, false);
    return pool ? lrupoolcount(pool) : 0;
}

int cbbufsize() {
    enter(CBF_BUFSIZE, false);
    return pool ? poolBufsize : 0;
}

int cbaddbufs(int n) {
    enter(CBF_ADDBUFS, false);
    if (!pool) {
        fail(CBE_NOPOOL, CBC_ALLOCPOOL);
        return CB_FAILED;
    }
    // n ≤ 0 changes nothing. A partial add is recorded as out of memory, but the number actually
    // added is returned.
    if (n <= 0) return 0;
    const int added = lrupooladd(pool, n);
    if (added < n) fail(CBE_MEMORY, CBC_ALLOCPOOL);
    return added;
}

int cbrmbufs(int n) {
    enter(CBF_RMBUFS, false);
    if (!pool) {
        fail(CBE_NOPOOL, CBC_ALLOCPOOL);
        return CB_FAILED;
    }
    // Keeps at least 4 buffers: with 10 buffers, asking for 8 removes 6.
    n = std::min(n, lrupoolcount(pool) - 4);
    if (n <= 0) return 0;
    return lrupoolremove(pool, n);
}

TreeHandle* cbcreate(const char* name, CbCompare compare, int blocksize) {
    enter(CBF_CREATE, true);
    // cbbufsize enters its own function, so cbfunction is set back after it. Without a pool the
    // size is 0, and any block size then fails with CBE_BLOCKSIZE.
    const int bufsize = cbbufsize();
    cbfunction = CBF_CREATE;
    if (blocksize == 0) blocksize = 512;
    if (blocksize < kMinBlock) blocksize = kMinBlock;
    if (blocksize > bufsize) {
        fail(CBE_BLOCKSIZE, CBC_NEWCONTROL);
        return nullptr;
    }
    // Truncating a file that is open here would pull it from under its handles.
    if (!name || findOpen(name)) {
        fail(CBE_CREATE, CBC_CREATEFILE);
        return nullptr;
    }
    const int h = platform::filecreate(name);
    if (h < 0) {
        fail(CBE_CREATE, CBC_CREATEFILE);
        return nullptr;
    }
    uint8_t size[2];
    wr16(size, blocksize);
    // Only the 2-byte block size goes through the platform layer; the full control record is
    // written to block 0 through the pool afterwards.
    const bool wrote = platform::filewrite(h, 0, size, 2) == 2;
    platform::fileclose(h);
    if (!wrote) {
        fail(CBE_PUTBLOCK, CBC_CREATEFILE);
        return nullptr;
    }
    auto* bt = new (std::nothrow) BtreeFile;
    if (!bt) {
        fail(CBE_MEMORY, CBC_ALLOCCONTROL);
        return nullptr;
    }
    bt->file = lruopen(name, pool);
    if (!bt->file) {
        delete bt;
        fail(CBE_OPEN, CBC_OPENFILE);
        return nullptr;
    }
    bt->name = name;
    bt->blocksize = blocksize;
    btfiles.push_back(bt);
    Block b;
    bool ok = b.fresh(bt, 0, CBC_NEWCONTROL);
    if (ok) {
        writeControl(bt, b.data());
        ok = b.writeNow(CBC_NEWCONTROL);
    }
    // On any later failure the lru file is closed and the BtreeFile dropped from btfiles.
    TreeHandle* t = ok ? newHandle(bt, compare) : nullptr;
    if (!t) {
        lruclose(bt->file);
        forgetFile(bt);
    }
    return t;
}

TreeHandle* cbopen(const char* name, CbCompare compare) {
    enter(CBF_OPEN, true);
    if (!pool) {
        fail(CBE_NOPOOL, CBC_OPENFILE);
        return nullptr;
    }
    if (!name) {
        fail(CBE_OPEN, CBC_OPENFILE);
        return nullptr;
    }
    // A name already open shares its BtreeFile, so handles on one file may carry different
    // compares.
    if (BtreeFile* bt = findOpen(name)) return newHandle(bt, compare);
    auto* bt = new (std::nothrow) BtreeFile;
    if (!bt) {
        fail(CBE_MEMORY, CBC_ALLOCCONTROL);
        return nullptr;
    }
    bt->file = lruopen(name, pool);
    if (!bt->file) {
        fail(lruerror == LRU_BLOCKSIZE ? CBE_BLOCKSIZE : CBE_OPEN, CBC_OPENFILE);
        delete bt;
        return nullptr;
    }
    bt->name = name;
    bt->blocksize = lrublocksize(bt->file);
    // Listed before validation so that forgetFile can remove it on every failure path below.
    btfiles.push_back(bt);
    bool ok = true;
    if (bt->blocksize < kMinBlock) {
        // Too small to hold the control record and a node: not a tree file.
        fail(CBE_BLOCKSIZE, CBC_OPENFILE);
        ok = false;
    }
    Block b;
    if (ok && (ok = b.get(bt, 0, CBC_READCONTROL))) {
        const uint8_t* p = b.data();
        if (checkWord(p) != rd16(p + 24)) {
            fail(CBE_PARITY, CBC_READCONTROL);
            ok = false;
        } else {
            bt->root = rd32(p + 2);
            bt->last = rd32(p + 6);
            bt->head = rd32(p + 10);
            bt->tail = rd32(p + 14);
            bt->freelist = rd32(p + 18);
            bt->depth = rd16(p + 22);
            if (!plausible(bt, lrufilesize(bt->file))) {
                // The check word matches but the record cannot describe this file.
                fail(CBE_PARITY, CBC_READCONTROL);
                ok = false;
            }
        }
        // The block is handed back even after a parity failure, and a failed hand-back also fails
        // the open.
        ok = b.done(CBC_READCONTROL) && ok;
    }
    TreeHandle* t = ok ? newHandle(bt, compare) : nullptr;
    if (!t) {
        lruclose(bt->file);
        forgetFile(bt);
    }
    return t;
}

int cbflush(TreeHandle* tree) {
    enter(CBF_FLUSH, true);
    if (!valid(tree)) return CB_FAILED;
    return flushFile(tree->bt);
}

int cbsync(TreeHandle* tree) {
    // Runs under cbflush's function code, and cbflush has already checked the handle.
    if (cbflush(tree) != CB_OK) return CB_FAILED;
    if (lrusync(tree->bt->file) != 1) {
        fail(CBE_FLUSH, CBC_FLUSHTREE);
        return CB_FAILED;
    }
    return CB_OK;
}

int cbreserve(TreeHandle* tree, int blocks) {
    // Uses CBF_FLUSH as its function number. lrureserve's 1 or 0 is passed through, and only a
    // negative result is a failure.
    enter(CBF_FLUSH, true);
    if (!valid(tree)) return CB_FAILED;
    const int r = lrureserve(tree->bt->file, tree->bt->last, blocks);
    if (r < 0) fail(CBE_NEWBLOCK, CBC_GETBLOCK);
    return r < 0 ? CB_FAILED : r;
}

int cbdiscard(TreeHandle* tree) {
    // Also recorded as CBF_FLUSH; lrudiscard's result is not looked at.
    enter(CBF_FLUSH, true);
    if (!valid(tree)) return CB_FAILED;
    lrudiscard(tree->bt->file);
    return CB_OK;
}

int cbclose(TreeHandle* tree) {
    enter(CBF_CLOSE, true);
    if (!valid(tree)) return CB_FAILED;
    // A failed flush keeps the handle open. cbfunction is restored because cbflush entered its own
    // function.
    const int flushed = cbflush(tree);
    cbfunction = CBF_CLOSE;
    if (flushed != CB_OK) return CB_FAILED;
    return releaseHandle(tree) ? CB_OK : CB_FAILED;
}

int cbdepth(TreeHandle* tree) {
    enter(CBF_DEPTH, false);
    if (!valid(tree)) return CB_FAILED;
    // Returns 0 for an empty tree and -1 for an invalid handle.
    return tree->bt->depth;
}

int cbblksize(TreeHandle* tree) {
    enter(CBF_BLKSIZE, false);
    if (!valid(tree)) return CB_FAILED;
    return tree->bt->blocksize;
}
