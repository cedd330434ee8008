// Appending entries in order at the right end of a tree, as index building does with its
// sorted keys. The nodes on the right edge are kept here while they fill: each entry is
// copied onto the last leaf, a node that is full goes to the file whole and a new right
// sibling is begun, and only then does its parent learn of it. So every node but the last
// of each level ends full, and no entry costs a search, a shift or a split.
// New blocks come in runs at the file's end: the room for a run is taken on the disk first,
// the nodes written into it are gathered here, and the run goes to the file in one write
// once it is used up, instead of a write of zeros and then a copy for each block.
#include "engine/cbt/walk.h"

#include <new>
#include <vector>

namespace cbt {

namespace {

// An entry of a node being filled; its key text lies in the node's text store.
struct Staged {
    uint32_t off;
    int len;
    int32_t item;
    int32_t child; // internal entries only
    bool shared;   // the text is the one of the entry before (equal keys share)
};

// A node on the right edge as it will be written.
struct EdgeNode {
    int32_t block = 0;
    int32_t left = 0;
    int32_t low = -1; // -1 a leaf, else the low path child
    std::vector<Staged> entries;
    std::vector<uint8_t> text;
    int used = kHeader; // bytes of the block the node takes

    bool leaf() const { return low == -1; }
    int slot() const { return leaf() ? kLeafSlot : kInnerSlot; }
    const uint8_t* key(const Staged& s) const { return text.data() + s.off; }
    void begin(int32_t b, int32_t l, int32_t lowPath) {
        block = b;
        left = l;
        low = lowPath;
        entries.clear();
        text.clear();
        used = kHeader;
    }
    void push(const void* k, int len, int32_t item, int32_t child, bool shared) {
        Staged s{shared ? entries.back().off : static_cast<uint32_t>(text.size()), len, item, child,
                 shared};
        if (!shared) {
            const auto* p = static_cast<const uint8_t*>(k);
            text.insert(text.end(), p, p + len);
        }
        entries.push_back(s);
        used += slot() + (shared ? 0 : len);
    }
};

// The block image of a node: texts packed against the end of the block in entry order.
void layout(const EdgeNode& e, uint8_t* p, int bs, int32_t right) {
    Node n{p, bs};
    if (e.leaf())
        initLeaf(n, e.left, right);
    else
        initInner(n, e.low, e.left, right);
    int text = 0;
    for (const Staged& s : e.entries)
        text += s.shared ? 0 : s.len;
    int at = bs - text;
    n.setKstart(at);
    int off = at;
    uint8_t* slot = p + kHeader;
    for (const Staged& s : e.entries) {
        if (!s.shared) {
            off = at;
            if (s.len > 0) std::memcpy(p + at, e.key(s), static_cast<size_t>(s.len));
            at += s.len;
        }
        wr16(slot, off);
        wr16(slot + 2, s.len);
        wr32(slot + 4, s.item);
        if (!e.leaf()) wr32(slot + 8, s.child);
        slot += e.slot();
    }
    n.setCount(static_cast<int>(e.entries.size()));
}

} // namespace

} // namespace cbt

struct CbAppender {
    TreeHandle* tree = nullptr;
    cbt::BtreeFile* bt = nullptr;
    CbCompare cmp = nullptr;
    std::vector<cbt::EdgeNode> levels; // the leaf first, the root last
    std::vector<int32_t> spare;        // blocks the file grew by that are not used yet
    bool failed = false;
    // The run of new blocks being filled: blocks runFirst.. onwards, their images in run.
    int32_t runFirst = 0;
    int runCount = 0;
    std::vector<uint8_t> run;
    bool lostWrite = false; // a block of a run is still owed to the file

    uint8_t* inRun(int32_t block);
    bool putRun();
    void dropUnused();

    bool load();
    bool add(const void* key, int len, int32_t item);
    bool write(const cbt::EdgeNode& e, int32_t right, bool now);
    bool grow(size_t level, const void* key, int len, int32_t item);
    bool roomFor(const cbt::EdgeNode& e, const void* key, int len) const;
    void giveBack(int32_t n);
    bool newBlock(int32_t& n);
    bool shares(const cbt::EdgeNode& e, const void* key, int len) const;
};

using namespace cbt;

// The image of a block of the run being filled, or null for any other block.
uint8_t* CbAppender::inRun(int32_t block) {
    if (block < runFirst || block >= runFirst + runCount) return nullptr;
    return run.data() + static_cast<size_t>(block - runFirst) * static_cast<size_t>(bt->blocksize);
}

// The run goes to the file. Should the write fail, each block is written on its own from a
// buffer of the pool, where one that cannot be written either stays owed to the file, as
// any other node whose write fails.
bool CbAppender::putRun() {
    if (runCount == 0) return true;
    const int count = runCount;
    runCount = 0;
    if (lruwriterun(bt->file, runFirst, count, run.data()) == 1) return true;
    bool ok = true;
    const auto bs = static_cast<size_t>(bt->blocksize);
    for (int i = 0; i < count; ++i) {
        Block b;
        if (!b.fresh(bt, runFirst + i, CBC_INSERTKEY)) {
            ok = false;
            continue;
        }
        std::memcpy(b.data(), run.data() + static_cast<size_t>(i) * bs, bs);
        b.dirty();
        ok = b.writeNow(CBC_INSERTKEY) && ok;
    }
    return ok;
}

// The blocks of the run not taken are the last ones (the lowest is taken first): the run,
// and the file, end before them.
void CbAppender::dropUnused() {
    if (runCount == 0 || spare.empty()) return;
    const int32_t from = spare.back();
    runCount = from - runFirst;
    bt->last = from - 1;
    spare.clear();
}

bool CbAppender::newBlock(int32_t& n) {
    if (bt->freelist == 0) {
        // The file grows by a run of blocks at a time; the file ends after the last one used
        // (see dropUnused). A run ends on a page of the file, so that no write of a run
        // shares a page with the next one.
        if (spare.empty()) {
            if (!putRun()) lostWrite = true;
            const int32_t first = bt->last + 1;
            const int page = bt->blocksize < 4096 ? 4096 / bt->blocksize : 1;
            const int count = 256 + (page - (first + 256) % page) % page;
            if (lrureserve(bt->file, bt->last, count) != 1) {
                fail(CBE_NEWBLOCK, CBC_GETBLOCK);
                return false;
            }
            bt->last += count;
            runFirst = first;
            runCount = count;
            run.assign(static_cast<size_t>(count) * static_cast<size_t>(bt->blocksize), 0);
            for (int32_t b = first + count - 1; b >= first; --b)
                spare.push_back(b);
        }
        n = spare.back();
        spare.pop_back();
        return true;
    }
    Block b;
    if (!allocblock(bt, b, CBC_GETBLOCK)) return false;
    n = b.number();
    return b.done(CBC_GETBLOCK);
}

bool CbAppender::write(const EdgeNode& e, int32_t right, bool now) {
    if (uint8_t* image = inRun(e.block)) {
        std::memset(image, 0, static_cast<size_t>(bt->blocksize));
        layout(e, image, bt->blocksize, right);
        return true;
    }
    Block b;
    if (!b.fresh(bt, e.block, CBC_INSERTKEY)) return false;
    layout(e, b.data(), bt->blocksize, right);
    b.dirty();
    return now ? b.writeNow(CBC_INSERTKEY) : b.done(CBC_INSERTKEY);
}

bool CbAppender::shares(const EdgeNode& e, const void* key, int len) const {
    if (e.entries.empty()) return false;
    const Staged& prev = e.entries.back();
    return prev.len == len && compareKeys(cmp, key, len, e.key(prev), len) == 0;
}

// Reads the right edge of the tree, from the root down to the last leaf.
bool CbAppender::load() {
    if (bt->root == 0) {
        int32_t n = 0;
        if (!newBlock(n)) return false;
        levels.emplace_back().begin(n, 0, -1);
        bt->root = bt->head = bt->tail = n;
        bt->depth = 1;
        return write(levels[0], 0, false);
    }
    std::vector<EdgeNode> down;
    int32_t at = bt->root;
    for (int d = 0; d < bt->depth; ++d) {
        Block b;
        Node n;
        if (!getNode(bt, at, b, n, CBC_INSERTKEY)) return false;
        if (n.right() != 0 || (!n.leaf() && n.count() < 0) || n.leaf() != (d == bt->depth - 1)) {
            fail(CBE_CORRUPT, CBC_INSERTKEY);
            return false;
        }
        EdgeNode& e = down.emplace_back();
        e.begin(at, n.left(), n.low());
        for (int i = 0; i < n.count(); ++i) {
            const bool shared = i > 0 && n.sharesWith(i, i - 1);
            e.push(n.key(i), n.klen(i), n.item(i), n.leaf() ? 0 : n.child(i), shared);
        }
        if (!n.leaf()) at = n.count() > 0 ? n.child(n.count() - 1) : n.low();
        if (!b.done(CBC_INSERTKEY)) return false;
    }
    const EdgeNode& leaf = down.back();
    // Only a tree of one leaf may be empty at its end.
    if (leaf.block != bt->tail || (leaf.entries.empty() && bt->depth > 1)) {
        fail(CBE_CORRUPT, CBC_INSERTKEY);
        return false;
    }
    levels.assign(down.rbegin(), down.rend());
    return true;
}

// Whether the node has room for one more internal entry of this key.
bool CbAppender::roomFor(const EdgeNode& e, const void* key, int len) const {
    return e.entries.empty() ||
           e.used + kInnerSlot + (shares(e, key, len) ? 0 : len) <= bt->blocksize;
}

// Hands a block taken for a change that could not be made back to the free list.
void CbAppender::giveBack(int32_t n) {
    Block b;
    if (b.get(bt, n, CBC_GETBLOCK)) freeblock(bt, b);
}

// The node on `level` is full: it goes to the file, and a new node to its right takes its
// place, its first key and item the separator in the parent. A parent without room for it
// is full in turn, and a full root gets a new root above it. All the blocks are taken
// before anything changes, so a full disk leaves the edge as it was; a write that fails
// after that leaves the block owed to the file in the pool, and the edge whole.
bool CbAppender::grow(size_t level, const void* key, int len, int32_t item) {
    size_t top = level;
    while (top + 1 < levels.size() && !roomFor(levels[top + 1], key, len))
        ++top;
    const bool newRoot = top + 1 == levels.size();
    std::vector<int32_t> blocks;
    for (size_t i = level; i <= top + (newRoot ? 1 : 0); ++i) {
        int32_t n = 0;
        if (!newBlock(n)) {
            for (int32_t b : blocks)
                giveBack(b);
            return false;
        }
        blocks.push_back(n);
    }
    bool ok = true;
    int32_t child = 0; // the new node of the level below
    int32_t oldTop = 0;
    for (size_t l = level; l <= top; ++l) {
        EdgeNode& full = levels[l];
        const int32_t m = blocks[l - level];
        ok = write(full, m, true) && ok;
        oldTop = full.block;
        full.begin(m, full.block, full.leaf() ? -1 : child);
        if (l == 0) bt->tail = m;
        child = m;
    }
    if (newRoot) {
        const int32_t r = blocks.back();
        levels.emplace_back().begin(r, 0, oldTop);
        bt->root = r;
        ++bt->depth;
    }
    EdgeNode& parent = levels[top + 1];
    parent.push(key, len, item, child, shares(parent, key, len));
    return ok && !lostWrite;
}

bool CbAppender::add(const void* key, int len, int32_t item) {
    // The last entry of the tree is the last one of the last leaf.
    const EdgeNode& leaf = levels[0];
    bool shared = false;
    if (!leaf.entries.empty()) {
        const Staged& prev = leaf.entries.back();
        int r = compareKeys(cmp, key, len, leaf.key(prev), prev.len);
        shared = r == 0 && prev.len == len;
        if (r == 0) r = item < prev.item ? -1 : (item > prev.item ? 1 : 0);
        if (r <= 0) {
            fail(r == 0 ? CBE_DUPPAIR : CBE_CORRUPT, CBC_INSERTKEY);
            return false;
        }
        if (leaf.used + kLeafSlot + (shared ? 0 : len) > bt->blocksize) {
            // A new last leaf takes the entry even when a write failed on the way, so that
            // no leaf but a lone root is left empty.
            const int32_t full = leaf.block;
            const bool ok = grow(0, key, len, item);
            if (levels[0].block == full) return false;
            levels[0].push(key, len, item, 0, false);
            return ok;
        }
    }
    levels[0].push(key, len, item, 0, shared);
    return true;
}

CbAppender* cbappendstart(TreeHandle* tree) {
    enter(CBF_INSERT, false);
    if (!valid(tree)) return nullptr;
    auto* a = new (std::nothrow) CbAppender;
    if (!a) {
        fail(CBE_MEMORY, CBC_ALLOCTREE);
        return nullptr;
    }
    a->tree = tree;
    a->bt = tree->bt;
    a->cmp = tree->compare;
    if (!a->load()) {
        delete a;
        return nullptr;
    }
    return a;
}

int cbappend(CbAppender* a, const void* key, int keylen, int32_t item) {
    enter(CBF_INSERT, false);
    if (!a || a->failed || !valid(a->tree)) return CB_FAILED;
    if (keylen < 0 || keylen > keyLimit(a->bt) || (keylen > 0 && !key)) return CB_FAILED;
    if (!a->add(keylen > 0 ? key : "", keylen, item)) {
        a->failed = true;
        return CB_FAILED;
    }
    return CB_OK;
}

int cbappendend(CbAppender* a) {
    enter(CBF_INSERT, false);
    if (!a) return CB_FAILED;
    // The nodes kept here go to the file even after a failure, so that the tree holds what
    // was appended as far as it got.
    bool ok = !a->failed && valid(a->tree);
    if (valid(a->tree)) {
        for (const EdgeNode& e : a->levels)
            ok = a->write(e, 0, true) && ok;
        a->dropUnused();
        ok = a->putRun() && !a->lostWrite && ok;
        // Highest first onto the list, so that the lowest is taken first.
        for (int32_t b : a->spare)
            a->giveBack(b);
    }
    delete a;
    return ok ? CB_OK : CB_FAILED;
}
