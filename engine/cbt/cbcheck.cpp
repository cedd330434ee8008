// The structural check. Nodes are read raw and judged here, so a damaged node becomes a
// line in the report rather than a failure of the walk.
#include "engine/cbt/cbcheck.h"

#include "engine/cbt/walk.h"

#include <cstdio>
#include <map>

using namespace cbt;

namespace {

// First and last entry found under one node. Leaves fill it in the first pass; internal nodes get
// theirs bottom-up in the separator pass, so a parent can check each child's range.
struct Bounds {
    Entry first;
    Entry last;
};

// One check of one file. owner_ marks each block number 0 when not yet reached, 1 when reached in
// the tree and 2 when on the free list. That is how blocks reached twice and blocks never reached
// are both caught.
class Checker {
  public:
    Checker(TreeHandle* t, CbCheckReport& r) : t_(t), bt_(t->bt), r_(r) {}
    int run();

  private:
    // Keeps at most 50 messages, each cut to what fits in 200 bytes. Later problems are dropped,
    // but counting and walking go on, and run still returns 0 because the list is not empty.
    template <typename... A> void problem(const char* fmt, A... args) {
        if (r_.problems.size() >= 50) return;
        char buf[200];
        std::snprintf(buf, sizeof buf, fmt, args...);
        r_.problems.emplace_back(buf);
    }
    // Orders by key with the handle's compare, then by item number. So ("a",3) sorts before
    // ("a",7), and only an identical key and item pair compares equal.
    int cmpEntry(const Entry& a, const Entry& b) const {
        const int r = compareKeys(t_->compare, a.key.data(), static_cast<int>(a.key.size()),
                                  b.key.data(), static_cast<int>(b.key.size()));
        if (r != 0) return r;
        return a.item < b.item ? -1 : (a.item > b.item ? 1 : 0);
    }
    // The key bytes are copied out of the node. lastSeen and bounds_ must outlive the block, which
    // is handed back before the next node is read.
    static Entry entryOf(const Node& n, int i) {
        Entry e;
        e.key.assign(reinterpret_cast<const char*>(n.key(i)), static_cast<size_t>(n.klen(i)));
        e.item = n.item(i);
        return e;
    }
    // Block 0 holds the control record, so only 1..last are valid. A second claim of the same
    // block, from the tree or the free list, reports and stops the walk; this also ends a cycle in
    // either chain.
    bool claim(int32_t b, int8_t as) {
        if (b < 1 || b > bt_->last) {
            problem("block %ld out of range", static_cast<long>(b));
            return false;
        }
        if (owner_[static_cast<size_t>(b)] != 0) {
            problem("block %ld reached twice", static_cast<long>(b));
            return false;
        }
        owner_[static_cast<size_t>(b)] = as;
        return true;
    }
    int checkFreeList();
    int checkTree();

    TreeHandle* t_;
    BtreeFile* bt_;
    CbCheckReport& r_;
    std::vector<int8_t> owner_;
    std::map<int32_t, Bounds> bounds_;
};

// Follows the chain that freeblock builds: a zero first word, then the next block number at offset
// 4. Returns 1 at the chain's end, 0 when a claim fails, and -1 when a block cannot be read.
int Checker::checkFreeList() {
    int32_t b = bt_->freelist;
    while (b != 0) {
        if (!claim(b, 2)) return 0;
        ++r_.freeBlocks;
        Block blk;
        if (!blk.get(bt_, b, CBC_NONE)) return -1;
        if (rd32(blk.data()) != 0)
            problem("free block %ld has low path %ld", long(b), long(rd32(blk.data())));
        // The next number is read before done, because the buffer is no longer ours after it is
        // handed back.
        b = rd32(blk.data() + 4);
        if (!blk.done(CBC_NONE)) return -1;
    }
    return 1;
}

// Walks breadth-first: levels[0] is the root, and each level lists the children of the level above
// in order. This list order defines the expected sibling chains, and walking leaves left to right
// gives the global entry order.
int Checker::checkTree() {
    if (bt_->root == 0) {
        if (bt_->depth != 0 || bt_->head != 0 || bt_->tail != 0)
            problem("empty tree with depth %d head %ld tail %ld", bt_->depth, long(bt_->head),
                    long(bt_->tail));
        return 1;
    }
    std::vector<std::vector<int32_t>> levels{{bt_->root}};
    // lastSeen carries over from one leaf to the next, so order is checked across leaf borders as
    // well as inside each leaf.
    bool haveLast = false;
    Entry lastSeen;
    for (size_t level = 0; level < levels.size(); ++level) {
        const std::vector<int32_t>& nodes = levels[level];
        std::vector<int32_t> below;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const int32_t b = nodes[i];
            if (!claim(b, 1)) return 0;
            ++r_.treeBlocks;
            Block blk;
            if (!blk.get(bt_, b, CBC_NONE)) return -1;
            const Node n{blk.data(), bt_->blocksize};
            if (n.low() == 0) {
                problem("free block %ld in the tree", long(b));
                return 0;
            }
            // Checked before any entry is read, since a node with fields out of range cannot be
            // walked further.
            if (!nodeSound(n, bt_->last)) {
                problem("block %ld: fields or key area out of range", long(b));
                return 0;
            }
            // Neighbours in the level list, with 0 at either end. For the level [7,3,9], block 3
            // must have left 7 and right 9.
            const int32_t wantLeft = i > 0 ? nodes[i - 1] : 0;
            const int32_t wantRight = i + 1 < nodes.size() ? nodes[i + 1] : 0;
            if (n.left() != wantLeft || n.right() != wantRight)
                problem("block %ld: siblings %ld/%ld, expected %ld/%ld", long(b), long(n.left()),
                        long(n.right()), long(wantLeft), long(wantRight));
            // Leaves belong only on level depth-1. With depth 3, levels 0 and 1 are internal and
            // level 2 holds leaves; a mismatch stops the walk, since the children could not be
            // read correctly.
            const bool wantLeaf = static_cast<int>(level) == bt_->depth - 1;
            if (n.leaf() != wantLeaf) {
                problem("block %ld: %s at level %d of %d", long(b),
                        n.leaf() ? "leaf" : "internal node", int(level), bt_->depth);
                return 0;
            }
            if (n.leaf()) {
                ++r_.leaves;
                if (n.count() < 1) problem("leaf %ld is empty", long(b));
                for (int e = 0; e < n.count(); ++e) {
                    Entry cur = entryOf(n, e);
                    if (e > 0 && n.sharesWith(e, e - 1) &&
                        compareKeys(t_->compare, n.key(e), n.klen(e), n.key(e - 1),
                                    n.klen(e - 1)) != 0)
                        problem("leaf %ld: entry %d shares a text it does not equal", long(b), e);
                    // A result of 0 is reported too, so a repeated key and item pair counts as out
                    // of order.
                    if (haveLast && cmpEntry(lastSeen, cur) >= 0)
                        problem("leaf %ld: entry %d out of order", long(b), e);
                    lastSeen = cur;
                    haveLast = true;
                    ++r_.entries;
                }
                // Empty leaves get no bounds, and the separator checks later skip them.
                if (n.count() >= 1) bounds_[b] = {entryOf(n, 0), entryOf(n, n.count() - 1)};
                // head must be the first leaf of the bottom level and tail its last.
                if (i == 0 && bt_->head != b)
                    problem("head is %ld, first leaf %ld", long(bt_->head), long(b));
                if (i + 1 == nodes.size() && bt_->tail != b)
                    problem("tail is %ld, last leaf %ld", long(bt_->tail), long(b));
            } else {
                if (n.count() < 0) problem("internal node %ld has no child", long(b));
                // Children are low() followed by child(0..count-1), so an internal node with count
                // 2 adds three blocks to the next level.
                below.push_back(n.low());
                for (int e = 0; e < n.count(); ++e)
                    below.push_back(n.child(e));
            }
            if (!blk.done(CBC_NONE)) return -1;
        }
        // Leaves add nothing, so the loop ends after the leaf level.
        if (!below.empty()) levels.push_back(std::move(below));
        // Stops a tree that goes on below its recorded depth before more levels are read.
        if (static_cast<int>(levels.size()) > bt_->depth) {
            problem("tree deeper than its depth %d", bt_->depth);
            return 0;
        }
    }
    if (static_cast<int>(levels.size()) != bt_->depth)
        problem("depth is %d, tree has %d levels", bt_->depth, int(levels.size()));
    r_.depth = static_cast<int>(levels.size());
    // Separators, bottom-up: each is at most the first entry under its child and above
    // everything under the child before it.
    for (int level = static_cast<int>(levels.size()) - 2; level >= 0; --level) {
        // Starts at the level just above the leaves and climbs, so every child's bounds are known
        // before its parent is checked. Example: low child [a..c], child 0 [d..f], separator d: d
        // ≤ d and d > c, so both checks pass.
        for (int32_t b : levels[static_cast<size_t>(level)]) {
            Block blk;
            if (!blk.get(bt_, b, CBC_NONE)) return -1;
            const Node n{blk.data(), bt_->blocksize};
            auto under = [&](int32_t c) -> const Bounds* {
                auto it = bounds_.find(c);
                return it == bounds_.end() ? nullptr : &it->second;
            };
            const Bounds* low = under(n.low());
            const Bounds* prev = low;
            for (int e = 0; e < n.count(); ++e) {
                const Entry sep = entryOf(n, e);
                const Bounds* cur = under(n.child(e));
                if (cur && cmpEntry(sep, cur->first) > 0)
                    problem("block %ld: separator %d above its child's first entry", long(b), e);
                if (prev && cmpEntry(sep, prev->last) <= 0)
                    problem("block %ld: separator %d not above the child before it", long(b), e);
                // A child without bounds leaves prev on the last child that had some.
                if (cur) prev = cur;
            }
            const Bounds* lastChild = n.count() > 0 ? under(n.child(n.count() - 1)) : low;
            // When either end is unknown the node gets no bounds, and its parent skips the checks
            // against it.
            if (low && lastChild) bounds_[b] = {low->first, lastChild->last};
            if (!blk.done(CBC_NONE)) return -1;
        }
    }
    return 1;
}

int Checker::run() {
    // Resets the report, so counts from an earlier call do not add up.
    r_ = CbCheckReport{};
    r_.lastBlock = bt_->last;
    if (bt_->last < 0) {
        problem("last block %ld", long(bt_->last));
        return 0;
    }
    // Index 0 stays unused for the control record; the sweep below starts at 1.
    owner_.assign(static_cast<size_t>(bt_->last) + 1, 0);
    // A result of 0 from the free list still lets the tree walk run; only -1 for a read failure
    // ends the check.
    int rc = checkFreeList();
    if (rc < 0) return -1;
    rc = checkTree();
    if (rc < 0) return -1;
    for (int32_t b = 1; b <= bt_->last; ++b)
        if (owner_[static_cast<size_t>(b)] == 0)
            problem("block %ld neither in the tree nor free", long(b));
    return r_.problems.empty() ? 1 : 0;
}

} // namespace

int cbcheck(TreeHandle* tree, CbCheckReport& report) {
    // Clears the failure flag without enter, so cbfunction keeps the last operation while a
    // failing block read still records cberror and cbcontext.
    armFail();
    if (!valid(tree)) return -1;
    Checker c(tree, report);
    return c.run();
}
