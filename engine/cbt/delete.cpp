// Deletion: a leaf that empties is freed, a node below three quarters of its block is
// joined with a neighbour under the same parent when the two fit together, parents lose
// the entries of freed children, and a root left with a single child gives way to it.
#include "engine/cbt/change.h"

#include <algorithm>

namespace cbt {

namespace {

// Each level's outcome, handed to the level above: DONE ends the climb, UNDER asks for joins,
// REMOVED means the node's block was freed, SHRINK means the root kept at most one child.
enum Result { DONE, UNDER, REMOVED, JOINED, SHRINK };

// Deletes one entry and repairs the levels above it; freed_ gathers each block freed during this
// deletion so that dropFreed can remove the parent entries still naming them.
class Deleter {
  public:
    explicit Deleter(TreeHandle* t) : t_(t), bt_(t->bt), cmp_(t->compare) {}
    bool run(const void* key, int len, int32_t item);

  private:
    bool removeFromLeaf(int32_t block, int pos, Result& r);
    bool unlink(Node& n, CbContext ctx);
    bool release(Block& b, Node& n, CbContext ctx);
    bool tryJoins(int32_t parent, int k, bool nodeFreed, bool& joined);
    bool join(int32_t a, int32_t b, bool& joined);
    bool dropFreed(int32_t parent, int& count);
    bool isFreed(int32_t b) const {
        return std::find(freed_.begin(), freed_.end(), b) != freed_.end();
    }
    // Three quarters of the block less 12 bytes: a 4096 byte block gives (12288 - 48) / 4 = 3060.
    // A node using less counts as under full, and two nodes are joined only when together they
    // come in below it.
    int threshold() const { return (3 * bt_->blocksize - 48) / 4; }

    TreeHandle* t_;
    BtreeFile* bt_;
    CbCompare cmp_;
    std::vector<int32_t> freed_;
};

// Links the node's neighbours on its level past it; a leaf at either end of the chain also moves
// the file's head or tail to its neighbour.
bool Deleter::unlink(Node& n, CbContext ctx) {
    const bool leaf = n.leaf();
    if (n.left()) {
        Block lb;
        Node l;
        if (!getNode(bt_, n.left(), lb, l, CBC_FIXRIGHT)) return false;
        l.setRight(n.right());
        lb.dirty();
        if (!lb.done(CBC_FIXRIGHT)) return false;
    } else if (leaf) {
        bt_->head = n.right();
    }
    if (n.right()) {
        Block rb;
        Node r;
        if (!getNode(bt_, n.right(), rb, r, CBC_FIXLEFT)) return false;
        r.setLeft(n.left());
        rb.dirty();
        if (!rb.done(CBC_FIXLEFT)) return false;
    } else if (leaf) {
        bt_->tail = n.left();
    }
    (void)ctx;
    return true;
}

// Unlinks a node from its level and puts its block on the free list.
bool Deleter::release(Block& b, Node& n, CbContext ctx) {
    if (!unlink(n, ctx)) return false;
    freeblock(bt_, b);
    // The block number is recorded so that dropFreed later removes the parent's entry for it.
    freed_.push_back(b.number());
    return b.done(ctx);
}

// Cursors are fixed before the entry goes, with c - 1 as the count left, so a cursor on the last
// entry moves on to the right sibling. A leaf holding a single entry is freed whole and reported
// REMOVED rather than emptied.
bool Deleter::removeFromLeaf(int32_t block, int pos, Result& r) {
    Block b;
    Node n;
    if (!getNode(bt_, block, b, n, CBC_DELETEKEY)) return false;
    const int c = n.count();
    cursorsRemoved(bt_, block, pos, c - 1, n.right());
    if (c == 1) {
        r = REMOVED;
        return release(b, n, CBC_DELETEKEY);
    }
    dropEntry(n, pos);
    b.dirty();
    r = n.used() < threshold() ? UNDER : DONE;
    return b.done(CBC_DELETEKEY);
}

// Moves every entry of b to the end of a and frees b, when the two fit in less than the
// join threshold.
bool Deleter::join(int32_t ablock, int32_t bblock, bool& joined) {
    joined = false;
    Block ab;
    Block bb;
    Node a;
    Node b;
    if (!getNode(bt_, ablock, ab, a, CBC_NODESPACE)) return false;
    if (!getNode(bt_, bblock, bb, b, CBC_NODESPACE)) return false;
    // Only direct siblings of one kind are joined; anything else returns true with joined false,
    // which callers take as no join rather than as an error.
    if (a.leaf() != b.leaf() || a.right() != bblock || b.left() != ablock) return true;
    const int ac = a.entries();
    const int bc = b.entries();
    Entry lk;
    // The estimate is the header plus both entry runs; for leaves, a first key of b equal to a's
    // last key is counted as costing no key bytes.
    int size = kHeader + a.runSpace(0, ac) + b.runSpace(0, bc);
    auto sameText = [&](const void* k, int len, const Node& n, int i) {
        return n.klen(i) == len && compareKeys(cmp_, k, len, n.key(i), len) == 0;
    };
    bool fits;
    if (a.leaf()) {
        if (ac > 0 && bc > 0 && sameText(b.key(0), b.klen(0), a, ac - 1)) size -= b.klen(0);
        fits = size < threshold();
    } else if (a.count() == 0 && b.count() == 0) {
        if (!lowKey(bt_, b.low(), lk, CBC_LOWPATHLEAF)) return false;
        fits = true;
    } else {
        // A count of -1 marks an inner node with no children (see dropFreed); such a node is not
        // joined.
        if (b.count() < 0 || a.count() < 0) return true;
        if (!lowKey(bt_, b.low(), lk, CBC_LOWPATHLEAF)) return false;
        const int len = static_cast<int>(lk.key.size());
        const bool eqA = ac > 0 && sameText(lk.key.data(), len, a, ac - 1);
        const bool eqB = bc > 0 && sameText(lk.key.data(), len, b, 0);
        // b's low child becomes an entry of a keyed by lk: one slot plus the key, with no key
        // bytes when lk equals one neighbouring key and len fewer when it equals both.
        size += kInnerSlot + (eqA && eqB ? -len : (eqA || eqB ? 0 : len));
        fits = size < threshold();
    }
    if (!fits) return true;
    if (!a.leaf()) {
        const int len = static_cast<int>(lk.key.size());
        if (a.freeSpace() < entryNeed(cmp_, a, a.entries(), lk.key.data(), len)) return true;
        putEntry(cmp_, a, a.entries(), lk.key.data(), len, lk.item, b.low());
    }
    for (int i = 0; i < bc; ++i) {
        const int at = a.entries();
        // Once the estimate has passed, running out of room means the node's contents disagree
        // with its sizes, so it is reported as corruption.
        if (a.freeSpace() < entryNeed(cmp_, a, at, b.key(i), b.klen(i))) {
            fail(CBE_CORRUPT, CBC_JOIN);
            return false;
        }
        putEntry(cmp_, a, at, b.key(i), b.klen(i), b.item(i), a.leaf() ? 0 : b.child(i));
        // Cursors on b's entries follow them to their new index in a.
        if (a.leaf()) cursorsMoved(bt_, bblock, i, ablock, at);
    }
    ab.dirty();
    if (!ab.done(CBC_JOIN)) return false;
    joined = true;
    return release(bb, b, CBC_JOIN);
}

// k is the changed node's index in the parent, -1 for the low path. The low path can only join its
// right sibling, and not at all once freed. Otherwise the left sibling first takes the node; if
// that join does not happen nothing more is tried, and if it does, or the node was freed, left
// then tries to take right too, since right now follows left directly.
bool Deleter::tryJoins(int32_t parent, int k, bool nodeFreed, bool& joined) {
    joined = false;
    int32_t self = 0;
    int32_t left = 0;
    int32_t right = 0;
    {
        Block pb;
        Node p;
        if (!getNode(bt_, parent, pb, p, CBC_NODESPACE)) return false;
        // k may range from -1 to count - 1; anything else means the path and the parent disagree.
        if (k < -1 || k >= p.count()) {
            pb.done(CBC_NODESPACE);
            fail(CBE_CORRUPT, CBC_NODESPACE);
            return false;
        }
        self = k == -1 ? p.low() : p.child(k);
        if (k >= 0) left = k == 0 ? p.low() : p.child(k - 1);
        if (k + 1 < p.count()) right = p.child(k + 1);
        if (!pb.done(CBC_NODESPACE)) return false;
    }
    if (k == -1) {
        if (nodeFreed || right == 0) return true;
        return join(self, right, joined);
    }
    if (!nodeFreed) {
        if (!join(left, self, joined)) return false;
        if (!joined) return true;
    }
    if (right) {
        bool second = false;
        if (!join(left, right, second)) return false;
        joined = joined || second;
    }
    return true;
}

// Removes the parent's entries whose children were freed. Leaves the new count in `count`.
bool Deleter::dropFreed(int32_t parent, int& count) {
    Block pb;
    Node p;
    if (!getNode(bt_, parent, pb, p, CBC_UNUSEDKEYS)) return false;
    // Walking down from the last entry keeps the indexes still to be visited valid while entries
    // are dropped.
    for (int i = p.count() - 1; i >= 0; --i) {
        if (!isFreed(p.child(i))) continue;
        dropEntry(p, i);
        pb.dirty();
    }
    // A freed low child is replaced by child 0, whose entry then goes; with no entries left the
    // count becomes -1, a node with no children.
    if (isFreed(p.low())) {
        if (p.count() > 0) {
            p.setLow(p.child(0));
            dropEntry(p, 0);
        } else {
            p.setCount(-1);
        }
        pb.dirty();
    }
    count = p.count();
    return pb.done(CBC_UNUSEDKEYS);
}

bool Deleter::run(const void* key, int len, int32_t item) {
    std::vector<Step> path;
    Block b;
    Node n;
    // descend records the block and child index at each level in path, root first, and returns the
    // leaf fetched.
    if (!descend(t_, key, len, item, path, CBC_SUBTREE, CBC_DELETEUNUSED, &b, &n)) return false;
    const int leafLevel = static_cast<int>(path.size()) - 1;
    int pos;
    {
        const Place pl = searchNode(cmp_, n, key, len, item);
        // Only an exact match on both key and item is deleted; anything else fails with
        // CBE_NOTFOUND.
        if (pl.cmp != 0) {
            b.done(CBC_DELETEKEY);
            fail(CBE_NOTFOUND, CBC_DELETEKEY);
            return false;
        }
        pos = pl.index;
        // The leaf is released here and fetched again by removeFromLeaf.
        if (!b.done(CBC_DELETEKEY)) return false;
    }
    Result r;
    if (!removeFromLeaf(path[leafLevel].block, pos, r)) return false;
    // Climbs while the level below changed. An under full node that joins nothing ends the whole
    // deletion, since its parent did not change.
    for (int level = leafLevel - 1; level >= 0 && r != DONE; --level) {
        const int32_t parent = path[level].block;
        const int k = path[level + 1].index;
        bool joined = false;
        if (r == UNDER) {
            if (!tryJoins(parent, k, false, joined)) return false;
            if (!joined) return true;
        } else if (!tryJoins(parent, k, true, joined)) {
            return false;
        }
        int count = 0;
        if (!dropFreed(parent, count)) return false;
        // Below the root, a parent left with no children is freed and the climb goes on as
        // REMOVED.
        if (level > 0) {
            if (count == -1) {
                Block pb;
                Node p;
                if (!getNode(bt_, parent, pb, p, CBC_UNUSEDKEYS)) return false;
                if (!release(pb, p, CBC_UNUSEDKEYS)) return false;
                r = REMOVED;
            } else {
                r = UNDER; // joins are tried through the parent whatever the size
            }
        } else {
            // At the root a count of 0 leaves just the low child and -1 leaves none; either way
            // the root shrinks.
            r = count <= 0 ? SHRINK : DONE;
        }
    }
    if (r == REMOVED && leafLevel == 0) {
        // The root leaf held the last entry.
        bt_->root = bt_->head = bt_->tail = 0;
        bt_->depth = 0;
    } else if (r == SHRINK) {
        Block rb;
        Node root;
        if (!getNode(bt_, bt_->root, rb, root, CBC_REMOVEROOT)) return false;
        // A root with count 0 gives way to its low child; with -1 there is nothing below it, so
        // the tree becomes empty and head, tail and depth are reset.
        const int32_t next = root.count() == 0 ? root.low() : 0;
        freeblock(bt_, rb);
        if (!rb.done(CBC_REMOVEROOT)) return false;
        bt_->root = next;
        --bt_->depth;
        if (next == 0) {
            bt_->head = bt_->tail = 0;
            bt_->depth = 0;
        }
    }
    return true;
}

} // namespace

bool deleteEntry(TreeHandle* t, const void* key, int len, int32_t item) {
    Deleter d(t);
    // An empty key is passed on as a non null empty string.
    return d.run(len > 0 ? key : "", len, item);
}

} // namespace cbt

using namespace cbt;

// Rejects an empty tree with CBE_EMPTY, and a negative length or a null key with a positive length
// as CBE_NOTFOUND, before deleting.
int cbdelete(TreeHandle* tree, const void* key, int keylen, int32_t item) {
    enter(CBF_DELETE, false);
    if (!valid(tree)) return CB_FAILED;
    if (tree->bt->root == 0) {
        fail(CBE_EMPTY, CBC_DELETEEMPTY);
        return CB_FAILED;
    }
    if (keylen < 0 || (keylen > 0 && !key)) {
        fail(CBE_NOTFOUND, CBC_DELETEKEY);
        return CB_FAILED;
    }
    return deleteEntry(tree, key, keylen, item) ? CB_OK : CB_FAILED;
}
