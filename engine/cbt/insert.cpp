// Insertion: a full node first lends entries to a sibling under the same parent and splits
// only when that is not enough; parents are then brought back in line with the sibling chain
// below them, and a root that splits gets a new root above it.
#include "engine/cbt/change.h"

#include <cstdlib>
#include <utility>

namespace cbt {

namespace {

// Ordered by strength for stronger(); SHIFTED_INSERTED equals SHIFTED plus INSERTED in value.
// SHIFTED, SHIFTED_INSERTED and SPLIT make run resync the level above.
enum Outcome { NOTHING = 0, INSERTED = 1, SHIFTED = 2, SHIFTED_INSERTED = 3, SPLIT = 4 };

Outcome stronger(Outcome a, Outcome b) {
    // A split outranks a shift; both make the level above resynchronise.
    return a > b ? a : b;
}

// The entry being placed; its key is an owned string so that swapLowPath can replace it with the
// old low path's key.
struct NewEntry {
    std::string key;
    int32_t item = 0;
    int32_t child = 0; // internal entries only
    int len() const { return static_cast<int>(key.size()); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(key.data()); }
};

// Where an entry ended up; index -1 means it became the low path of block.
struct Landing {
    int32_t block = 0;
    int index = 0;
};

// Where a node hangs: its parent block and its index there (-1 low path); parent 0 when it
// has none or when it is not known to be referenced yet.
struct Hang {
    int32_t parent = 0;
    // -2 marks an unknown position, which turns off both sibling shifts.
    int index = -2;
};

// Places one entry, borrowing siblings' room before splitting, then resyncs the parents above. The
// constructor swaps in the shared spare path and the destructor swaps it back, so its capacity is
// reused; copying is deleted so that each swap happens once per Inserter.
class Inserter {
  public:
    // The path's room is kept from one insertion to the next (insertions never nest).
    explicit Inserter(TreeHandle* t) : t_(t), bt_(t->bt), cmp_(t->compare) { path_.swap(spare()); }
    ~Inserter() { path_.swap(spare()); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    bool run(const void* key, int len, int32_t item, bool dups);

  private:
    bool insertInto(int32_t block, Hang hang, NewEntry e, bool dups, Outcome& out, Landing& land,
                    Block* held = nullptr, const Node* heldNode = nullptr);
    bool shiftRight(Block& nb, Node& n, Hang hang, int& pos, const NewEntry& e, bool& inserted,
                    bool& moved, Landing& land);
    bool shiftLeft(Block& nb, Node& n, Hang hang, int& pos, const NewEntry& e, bool& inserted,
                   bool& moved, Landing& land);
    bool split(Block& nb, Node& n, int pos, const NewEntry& e, Landing& land, int depth);
    bool placeInFresh(int32_t block, const NewEntry& e, Landing& land, int depth);
    bool swapLowPath(Node& n, NewEntry& e, bool& swapped);
    bool resync(int level, Outcome& out);
    bool growRoot();
    void put(Node& n, int32_t block, int pos, const NewEntry& e);
    bool dropSeparator(int32_t parent, int index, int32_t child, CbContext ctx);

    TreeHandle* t_;
    BtreeFile* bt_;
    CbCompare cmp_;
    // One function-local vector shared by every Inserter.
    static std::vector<Step>& spare() {
        static std::vector<Step> room;
        return room;
    }

    std::vector<Step> path_;
    // Keys arriving in order go past the end of every node: see TreeHandle::appending.
    bool endFirst_ = false;
    bool pathAtEnd_ = true;
};

// Only leaves carry cursors, so only a leaf insertion shifts them.
void Inserter::put(Node& n, int32_t block, int pos, const NewEntry& e) {
    putEntry(cmp_, n, pos, e.data(), e.len(), e.item, e.child);
    if (n.leaf()) cursorsInserted(bt_, block, pos);
}

// Drops the parent's entry only while it still names child at that index. A sibling whose first
// entry changed loses its separator here, and resync later inserts a fresh one from the sibling's
// lowest key.
bool Inserter::dropSeparator(int32_t parent, int index, int32_t child, CbContext ctx) {
    Block pb;
    Node p;
    if (!getNode(bt_, parent, pb, p, ctx)) return false;
    if (index >= 0 && index < p.count() && p.child(index) == child) {
        dropEntry(p, index);
        pb.dirty();
    }
    return pb.done(ctx);
}

// A new internal entry that sorts before entry 0 is checked against the first entry under
// the low path: equal is a duplicate; smaller makes the new child the low path, and the old
// low path child becomes an ordinary entry instead.
bool Inserter::swapLowPath(Node& n, NewEntry& e, bool& swapped) {
    swapped = false;
    Entry lk;
    if (!lowKey(bt_, n.low(), lk, CBC_LOWPATHLEAF)) return false;
    // Order is by key, then by item: a lowest key "m" under the low child and a new entry "c" with
    // child X make X the low path and turn the entry into ("m", old low).
    int r = compareKeys(cmp_, e.data(), e.len(), lk.key.data(), static_cast<int>(lk.key.size()));
    if (r == 0) r = e.item < lk.item ? -1 : (e.item > lk.item ? 1 : 0);
    if (r == 0) {
        fail(CBE_DUPPAIR, CBC_INSERTKEY);
        return false;
    }
    if (r < 0) {
        const int32_t oldLow = n.low();
        n.setLow(e.child);
        e.key = std::move(lk.key);
        e.item = lk.item;
        e.child = oldLow;
        swapped = true;
    }
    return true;
}

// `held`, when given, is the node already fetched by the caller.
bool Inserter::insertInto(int32_t block, Hang hang, NewEntry e, bool dups, Outcome& out,
                          Landing& land, Block* held, const Node* heldNode) {
    Block nb;
    Node n;
    if (held) {
        nb = std::move(*held);
        n = *heldNode;
    } else if (!getNode(bt_, block, nb, n, CBC_INSERTKEY)) {
        return false;
    }
    // An inner node with no children (count -1) takes the entry's child as its low path; the key
    // is not stored.
    if (!n.leaf() && n.count() == -1) {
        n.setLow(e.child);
        n.setCount(0);
        nb.dirty();
        out = INSERTED;
        land = {block, -1};
        return nb.done(CBC_INSERTKEY);
    }
    Place pl = searchNode(cmp_, n, e.data(), e.len(), e.item, endFirst_);
    // Only the leaf handed in by run refreshes TreeHandle::appending, from whether descend stayed
    // at the end and from a search cmp of 1.
    if (held) t_->appending = pathAtEnd_ && pl.cmp == 1;
    if (pl.cmp == 0) {
        fail(CBE_DUPPAIR, CBC_INSERTKEY);
        return false;
    }
    int pos = pl.index;
    // Without dups, the key text is checked against the entries either side of pos, where an equal
    // key would sit in sorted order; a match fails with CBE_DUPKEY.
    if (n.leaf() && !dups) {
        for (int j : {pos, pos - 1}) {
            if (j < 0 || j >= n.count()) continue;
            if (compareKeys(cmp_, e.data(), e.len(), n.key(j), n.klen(j)) == 0) {
                fail(CBE_DUPKEY, CBC_INSERTKEY);
                return false;
            }
        }
    }
    bool swapped = false;
    // An inner entry sorting before entry 0 may belong before the low path itself.
    if (!n.leaf() && pos == 0) {
        if (!swapLowPath(n, e, swapped)) return false;
        if (swapped) nb.dirty();
    }
    // After a swap the new child is the low path, so the landing is reported as index -1 whatever
    // happened to the swapped entry.
    auto landed = [&](Landing l) { land = swapped ? Landing{block, -1} : l; };
    if (fitsAt(cmp_, n, pos, e.data(), e.len())) {
        put(n, block, pos, e);
        nb.dirty();
        out = INSERTED;
        landed({block, pos});
        return nb.done(CBC_INSERTKEY);
    }
    bool inserted = false;
    bool moved = false;
    Landing l;
    // The right sibling is tried first, then the left; each moves entries out of n until the new
    // one fits.
    if (!shiftRight(nb, n, hang, pos, e, inserted, moved, l)) return false;
    if (!inserted && !shiftLeft(nb, n, hang, pos, e, inserted, moved, l)) return false;
    if (inserted) {
        out = SHIFTED_INSERTED;
        landed(l);
        return nb.done(CBC_INSERTKEY);
    }
    // Entries moved out without the new one being placed, so pos is found again in the node as it
    // now stands.
    pl = searchNode(cmp_, n, e.data(), e.len(), e.item);
    pos = pl.index;
    if (moved && fitsAt(cmp_, n, pos, e.data(), e.len())) {
        put(n, block, pos, e);
        nb.dirty();
        out = SHIFTED;
        landed({block, pos});
        return nb.done(CBC_INSERTKEY);
    }
    // Reached when shifting made too little room; split places the entry itself and fills in the
    // landing.
    if (!split(nb, n, pos, e, l, 0)) return false;
    out = SPLIT;
    landed(l);
    return true;
}

// Works only when the right sibling is the parent's next child, so the two share a separator.
// Entries from the end of n down to pos move one at a time to the sibling's front until the new
// entry fits at pos.
bool Inserter::shiftRight(Block& nb, Node& n, Hang hang, int& pos, const NewEntry& e,
                          bool& inserted, bool& moved, Landing& land) {
    if (hang.parent == 0 || hang.index < -1 || n.right() == 0) return true;
    {
        Block pb;
        Node p;
        if (!getNode(bt_, hang.parent, pb, p, CBC_SHIFTRIGHT)) return false;
        const int32_t self =
            hang.index == -1 ? p.low() : (hang.index < p.count() ? p.child(hang.index) : 0);
        const bool sameParent = self == nb.number() && hang.index + 1 < p.count() &&
                                p.child(hang.index + 1) == n.right();
        if (!pb.done(CBC_SHIFTRIGHT)) return false;
        if (!sameParent) return true;
    }
    const int32_t block = nb.number();
    Block sb;
    Node s;
    if (!getNode(bt_, n.right(), sb, s, CBC_SHIFTRIGHT, CBC_SHIFTRIGHT)) return false;
    if (s.leaf() != n.leaf()) {
        fail(CBE_CORRUPT, CBC_SHIFTRIGHT);
        return false;
    }
    const int32_t sblock = sb.number();
    bool received = false;
    while (n.count() - 1 >= pos) {
        const int j = n.count() - 1;
        if (n.leaf()) {
            if (!fitsAt(cmp_, s, 0, n.key(j), n.klen(j))) break;
            putEntry(cmp_, s, 0, n.key(j), n.klen(j), n.item(j), 0);
            cursorsInserted(bt_, sblock, 0);
            // cursorsInserted runs first so the cursors just moved to index 0 are not pushed on to
            // 1.
            cursorsMoved(bt_, block, j, sblock, 0);
        } else {
            // For inner nodes the sibling's low path becomes an ordinary entry keyed by the lowest
            // key beneath it, and n's last child becomes the sibling's low path; n's last key is
            // not carried over.
            Entry lk;
            if (!lowKey(bt_, s.low(), lk, CBC_LOWKEYRIGHT)) return false;
            if (!fitsAt(cmp_, s, 0, lk.key.data(), static_cast<int>(lk.key.size()))) break;
            putEntry(cmp_, s, 0, lk.key.data(), static_cast<int>(lk.key.size()), lk.item, s.low());
            s.setLow(n.child(j));
        }
        dropEntry(n, j);
        nb.dirty();
        sb.dirty();
        moved = received = true;
        if (fitsAt(cmp_, n, pos, e.data(), e.len())) {
            put(n, block, pos, e);
            inserted = true;
            land = {block, pos};
            break;
        }
    }
    // Every entry from pos on has moved and the new one still does not fit in n: a leaf puts it at
    // the sibling's front, an inner node makes its child the sibling's low path.
    if (!inserted && n.count() == pos) {
        if (n.leaf()) {
            if (fitsAt(cmp_, s, 0, e.data(), e.len())) {
                put(s, sblock, 0, e);
                inserted = received = true;
                land = {sblock, 0};
            }
        } else {
            Entry lk;
            if (!lowKey(bt_, s.low(), lk, CBC_LOWKEYRIGHT)) return false;
            if (fitsAt(cmp_, s, 0, lk.key.data(), static_cast<int>(lk.key.size()))) {
                putEntry(cmp_, s, 0, lk.key.data(), static_cast<int>(lk.key.size()), lk.item,
                         s.low());
                s.setLow(e.child);
                inserted = received = true;
                land = {sblock, -1};
            }
        }
        if (inserted) sb.dirty();
    }
    if (!sb.done(CBC_SHIFTRIGHT)) return false;
    // The sibling's first key changed, so its separator in the parent is dropped for resync to
    // rebuild.
    if (received && !dropSeparator(hang.parent, hang.index + 1, sblock, CBC_SHIFTRIGHT))
        return false;
    return true;
}

// Mirror of shiftRight: needs the left sibling under the same parent, and moves n's first entries
// to its end while pos > 0, each move bringing pos one closer to 0.
bool Inserter::shiftLeft(Block& nb, Node& n, Hang hang, int& pos, const NewEntry& e, bool& inserted,
                         bool& moved, Landing& land) {
    if (hang.parent == 0 || hang.index < 0 || n.left() == 0) return true;
    {
        Block pb;
        Node p;
        if (!getNode(bt_, hang.parent, pb, p, CBC_SHIFTLEFT)) return false;
        const bool sameParent = hang.index < p.count() && p.child(hang.index) == nb.number() &&
                                (hang.index == 0 ? p.low() : p.child(hang.index - 1)) == n.left();
        if (!pb.done(CBC_SHIFTLEFT)) return false;
        if (!sameParent) return true;
    }
    const int32_t block = nb.number();
    Block sb;
    Node s;
    if (!getNode(bt_, n.left(), sb, s, CBC_SHIFTLEFT, CBC_SHIFTLEFT)) return false;
    // An inner left sibling with count -1 has no low path to append after, so it is reported as
    // corruption.
    if (s.leaf() != n.leaf() || (!s.leaf() && s.count() < 0)) {
        fail(CBE_CORRUPT, CBC_SHIFTLEFT);
        return false;
    }
    const int32_t sblock = sb.number();
    bool received = false;
    while (pos > 0) {
        const int end = s.count();
        if (n.leaf()) {
            if (!fitsAt(cmp_, s, end, n.key(0), n.klen(0))) break;
            putEntry(cmp_, s, end, n.key(0), n.klen(0), n.item(0), 0);
            // Cursors on entry 0 move out before cursorsDropped shifts the later ones down onto
            // index 0; the other order would carry those to the sibling too.
            cursorsMoved(bt_, block, 0, sblock, end);
            cursorsDropped(bt_, block, 0);
        } else {
            Entry lk;
            // For inner nodes n's low child moves to the sibling's end keyed by its lowest key,
            // and child 0 becomes n's low path.
            if (!lowKey(bt_, n.low(), lk, CBC_MOVELEFT)) return false;
            if (!fitsAt(cmp_, s, end, lk.key.data(), static_cast<int>(lk.key.size()))) break;
            putEntry(cmp_, s, end, lk.key.data(), static_cast<int>(lk.key.size()), lk.item,
                     n.low());
            n.setLow(n.child(0));
        }
        dropEntry(n, 0);
        --pos;
        nb.dirty();
        sb.dirty();
        moved = received = true;
        if (fitsAt(cmp_, n, pos, e.data(), e.len())) {
            put(n, block, pos, e);
            inserted = true;
            land = {block, pos};
            break;
        }
    }
    // A new internal entry at position 0 belongs after this node's low path, so only a leaf
    // can hand it to its left sibling.
    if (!inserted && pos == 0 && n.leaf() && fitsAt(cmp_, s, s.count(), e.data(), e.len())) {
        const int end = s.count();
        put(s, sblock, end, e);
        sb.dirty();
        inserted = received = true;
        land = {sblock, end};
    }
    if (!sb.done(CBC_SHIFTLEFT)) return false;
    // n's first key changed, so n's own separator is dropped for resync to rebuild.
    if (received && !dropSeparator(hang.parent, hang.index, block, CBC_SHIFTLEFT)) return false;
    return true;
}

// Bytes one entry takes in n: a slot plus its key.
int entrySpace(const Node& n, int i) {
    return n.slot() + n.klen(i);
}

// Picks a split index sp so both halves hold about the same bytes, counting the new entry on the
// side it joins; stays is true when it goes into the left half. Entries from sp on move to a new
// block right of n. For inner nodes entry sp's child becomes the new node's low path and its key
// is dropped, which is why rightSpace starts at sp + 1.
bool Inserter::split(Block& nb, Node& n, int pos, const NewEntry& e, Landing& land, int depth) {
    const int bs = bt_->blocksize;
    const int c = n.count();
    const int slot = n.slot();
    const bool leaf = n.leaf();
    const int32_t block = nb.number();
    auto rightSpace = [&](int sp) { return leaf ? n.runSpace(sp, c) : n.runSpace(sp + 1, c); };
    auto equalTo = [&](int j) {
        return j >= 0 && j < c && n.klen(j) == e.len() &&
               compareKeys(cmp_, e.data(), e.len(), n.key(j), n.klen(j)) == 0;
    };
    int leftRun = n.runSpace(0, pos);
    int rightRun = rightSpace(pos);
    // The new entry costs a slot, plus its key unless it equals the key just before pos.
    const int newLeft = slot + (equalTo(pos - 1) ? 0 : e.len());
    int sp = pos;
    bool stays;
    // Example, leaf in a 4096 byte block: leftRun 1000, rightRun 1400 and newLeft 100 give leftRun
    // 1100; an entry of 150 at sp gives nextLeft 1250, closer to 1400 than 1100, so sp advances
    // and rightRun drops to 1250; leftRun then equals rightRun and the loop stops.
    if (rightRun >= leftRun && leftRun + newLeft < bs - kHeader) {
        stays = true;
        leftRun += newLeft;
        while (sp < c - 1) {
            const int nextLeft = leftRun + entrySpace(n, sp);
            if (!(leftRun < rightRun && nextLeft < bs - kHeader &&
                  std::abs(rightRun - nextLeft) < std::abs(rightRun - leftRun)))
                break;
            ++sp;
            leftRun = nextLeft;
            rightRun = rightSpace(sp);
        }
    } else {
        stays = false;
        if (leaf) rightRun += slot + (equalTo(pos) ? 0 : e.len());
        // Otherwise entries before pos move into the right half while that narrows the gap, always
        // leaving entry 0 in n.
        while (rightRun < leftRun && sp > 1) {
            const int x = entrySpace(n, sp - 1);
            if (!(rightRun + x < bs - kHeader &&
                  std::abs((leftRun - x) - (rightRun + x)) < std::abs(leftRun - rightRun)))
                break;
            leftRun -= x;
            rightRun += x;
            --sp;
        }
    }

    Block mb;
    // The new node is linked in right of n on its level; no parent references it yet, and resync
    // adds that entry.
    if (!allocblock(bt_, mb, CBC_GETBLOCK)) return false;
    const int32_t mblock = mb.number();
    Node m{mb.data(), bs};
    const int32_t oldRight = n.right();
    if (leaf)
        initLeaf(m, block, oldRight);
    else
        initInner(m, n.low(), block, oldRight);
    mb.dirty();
    if (oldRight) {
        Block rb;
        Node r;
        if (!getNode(bt_, oldRight, rb, r, CBC_FIXLEFT)) return false;
        r.setLeft(mblock);
        rb.dirty();
        if (!rb.done(CBC_FIXLEFT)) return false;
    } else if (leaf) {
        bt_->tail = mblock;
    }
    n.setRight(mblock);
    nb.dirty();
    for (int i = sp; i < c; ++i) {
        if (leaf) {
            putEntry(cmp_, m, i - sp, n.key(i), n.klen(i), n.item(i), 0);
            cursorsMoved(bt_, block, i, mblock, i - sp);
        } else if (i == sp) {
            m.setLow(n.child(i));
            m.setCount(0);
        } else {
            putEntry(cmp_, m, m.count(), n.key(i), n.klen(i), n.item(i), n.child(i));
        }
    }
    // Dropping from the end leaves the lower indexes in place.
    for (int i = c - 1; i >= sp; --i)
        dropEntry(n, i);
    // The entry goes into n directly when it fits there; otherwise placeInFresh puts it into its
    // half and may split that half again.
    if (stays && fitsAt(cmp_, n, pos, e.data(), e.len())) {
        put(n, block, pos, e);
        land = {block, pos};
        return mb.done(CBC_MOVERIGHT) && nb.done(CBC_MOVERIGHT);
    }
    if (!mb.done(CBC_MOVERIGHT) || !nb.done(CBC_MOVERIGHT)) return false;
    return placeInFresh(stays ? block : mblock, e, land, depth);
}

// Puts an entry into a node that no parent references yet (the halves of a split); when it
// still does not fit there, that node is split again.
bool Inserter::placeInFresh(int32_t block, const NewEntry& entry, Landing& land, int depth) {
    // Each nested split raises depth; more than 8 is reported as corruption.
    if (depth > 8) {
        fail(CBE_CORRUPT, CBC_INSERTKEY);
        return false;
    }
    NewEntry e = entry;
    Block nb;
    Node n;
    if (!getNode(bt_, block, nb, n, CBC_MOVERIGHT)) return false;
    if (!n.leaf() && n.count() == -1) {
        n.setLow(e.child);
        n.setCount(0);
        nb.dirty();
        land = {block, -1};
        return nb.done(CBC_MOVERIGHT);
    }
    const Place pl = searchNode(cmp_, n, e.data(), e.len(), e.item);
    if (pl.cmp == 0) {
        fail(CBE_DUPPAIR, CBC_INSERTKEY);
        return false;
    }
    bool swapped = false;
    if (!n.leaf() && pl.index == 0) {
        if (!swapLowPath(n, e, swapped)) return false;
        if (swapped) nb.dirty();
    }
    Landing l;
    if (fitsAt(cmp_, n, pl.index, e.data(), e.len())) {
        put(n, block, pl.index, e);
        nb.dirty();
        l = {block, pl.index};
        if (!nb.done(CBC_MOVERIGHT)) return false;
    } else if (!split(nb, n, pl.index, e, l, depth + 1)) {
        return false;
    }
    land = swapped ? Landing{block, -1} : l;
    return true;
}

// Brings the node at `level` (and the siblings its insertions spill into) back in line
// with the chain of nodes on the level below.
bool Inserter::resync(int level, Outcome& out) {
    // The walk starts at the child left of the one descended through, or at the low path, and
    // follows right links on the level below. A node the parent references at i + 1 is stepped
    // past; one that is the low path of the parent's right neighbour ends the walk; any other gets
    // a new parent entry keyed by its lowest key. After the descended node has been passed, the
    // next referenced node ends the walk.
    out = NOTHING;
    const int k = path_[level + 1].index;
    const int32_t descended = path_[level + 1].block;
    int32_t parent = path_[level].block;
    // hang is the parent's own place in the grandparent, so entries added here can shift into the
    // parent's siblings.
    Hang hang = level > 0 ? Hang{path_[level - 1].block, path_[level].index} : Hang{};
    int32_t cur;
    int i;
    {
        Block pb;
        Node p;
        if (!getNode(bt_, parent, pb, p, CBC_RESYNC)) return false;
        if (k >= 1 && k - 1 < p.count()) {
            cur = p.child(k - 1);
            i = k - 1;
        } else {
            cur = p.low();
            i = -1;
        }
        if (!pb.done(CBC_RESYNC)) return false;
    }
    bool passed = cur == descended;
    // Bounds the walk at bt_->last + 2 steps; running past it is reported as corruption.
    for (int guard = 0; guard <= bt_->last + 1; ++guard) {
        int32_t next;
        {
            Block cb;
            Node cn;
            if (!getNode(bt_, cur, cb, cn, CBC_RESYNC)) return false;
            next = cn.right();
            if (!cb.done(CBC_RESYNC)) return false;
        }
        if (next == 0) return true;
        bool referenced = false;
        bool stop = false;
        {
            Block pb;
            Node p;
            if (!getNode(bt_, parent, pb, p, CBC_RESYNC)) return false;
            if (i + 1 < p.count()) {
                referenced = p.child(i + 1) == next;
                if (!referenced) {
                    // Should the node already be referenced further on, the level is out of
                    // step with its parent in a way no change here produces.
                    for (int j = i + 2; j < p.count(); ++j)
                        if (p.child(j) == next) {
                            fail(CBE_CORRUPT, CBC_RESYNC);
                            return false;
                        }
                }
            } else if (p.right()) {
                Block rb;
                Node r;
                if (!getNode(bt_, p.right(), rb, r, CBC_RESYNC)) return false;
                stop = r.low() == next;
                if (!rb.done(CBC_RESYNC)) return false;
            }
            if (!pb.done(CBC_RESYNC)) return false;
        }
        if (stop) return true;
        if (referenced) {
            if (passed && next != descended) return true;
            ++i;
            cur = next;
            passed = passed || cur == descended;
            continue;
        }
        NewEntry e;
        Entry lk;
        if (!lowKey(bt_, next, lk, CBC_RESYNC)) return false;
        e.key = std::move(lk.key);
        e.item = lk.item;
        e.child = next;
        Outcome o = NOTHING;
        Landing land;
        // dups is passed as true so a separator whose key text matches another entry's is not
        // rejected with CBE_DUPKEY.
        if (!insertInto(parent, hang, std::move(e), true, o, land)) return false;
        out = stronger(out, o);
        // The entry landed in a sibling or a new half, so the walk continues from there; that
        // node's place in the grandparent is unknown, and an empty Hang turns shifting off for the
        // insertions that follow.
        if (land.block != parent) {
            parent = land.block;
            hang = Hang{};
        }
        i = land.index;
        cur = next;
        passed = passed || cur == descended;
    }
    fail(CBE_CORRUPT, CBC_RESYNC);
    return false;
}

// The old root becomes the low path of a new root with no entries; the path gains the new root in
// front, and resync at level 0 adds entries for the old root's split siblings. Should the new root
// split in turn, the loop adds another above it.
bool Inserter::growRoot() {
    for (;;) {
        const int32_t oldRoot = bt_->root;
        Block rb;
        if (!allocblock(bt_, rb, CBC_GETBLOCK)) return false;
        Node r{rb.data(), bt_->blocksize};
        initInner(r, oldRoot, 0, 0);
        r.setCount(0);
        rb.dirty();
        const int32_t newRoot = rb.number();
        if (!rb.done(CBC_NEWROOT)) return false;
        bt_->root = newRoot;
        ++bt_->depth;
        path_.insert(path_.begin(), Step{newRoot, -2});
        path_[1].index = -1;
        Outcome o = NOTHING;
        if (!resync(0, o)) return false;
        if (o != SPLIT) return true;
    }
}

bool Inserter::run(const void* key, int len, int32_t item, bool dups) {
    // An empty tree first gets one leaf as root, head and tail, at depth 1.
    if (bt_->root == 0) {
        Block b;
        if (!allocblock(bt_, b, CBC_GETBLOCK)) return false;
        initLeaf(Node{b.data(), bt_->blocksize}, 0, 0);
        b.dirty();
        const int32_t n = b.number();
        if (!b.done(CBC_FIRSTNODE)) return false;
        bt_->root = bt_->head = bt_->tail = n;
        bt_->depth = 1;
    }
    Block leaf;
    Node leafNode;
    // descend fills path_ from the root down and hands back the leaf still fetched, which
    // insertInto uses without reading it again.
    endFirst_ = t_->appending;
    if (!descend(t_, key, len, item, path_, CBC_SUBTREE, CBC_INSERTKEY, &leaf, &leafNode, endFirst_,
                 &pathAtEnd_))
        return false;
    NewEntry e;
    e.key.assign(static_cast<const char*>(key), static_cast<size_t>(len));
    e.item = item;
    int level = static_cast<int>(path_.size()) - 1;
    Hang hang = level > 0 ? Hang{path_[level - 1].block, path_[level].index} : Hang{};
    Outcome o = NOTHING;
    Landing land;
    if (!insertInto(path_[level].block, hang, std::move(e), dups, o, land, &leaf, &leafNode))
        return false;
    // Climbs while the level below shifted or split, resyncing each parent with the chain of its
    // children.
    while (level > 0 && (o == SHIFTED || o == SHIFTED_INSERTED || o == SPLIT)) {
        --level;
        if (!resync(level, o)) return false;
    }
    // A split that reaches the root leaves it with a new right neighbour, so a root is grown above
    // both.
    if (level == 0 && o == SPLIT) return growRoot();
    return true;
}

} // namespace

bool insertEntry(TreeHandle* t, const void* key, int len, int32_t item, bool dups) {
    Inserter ins(t);
    // An empty key is passed on as a non null empty string.
    return ins.run(len > 0 ? key : "", len, item, dups);
}

} // namespace cbt

using namespace cbt;

// Rejects a negative length, a key longer than keyLimit, or a null key with a positive length,
// returning CB_FAILED without calling fail.
int cbinsert(TreeHandle* tree, const void* key, int keylen, int32_t item, int dupsallowed) {
    enter(CBF_INSERT, false);
    if (!valid(tree)) return CB_FAILED;
    if (keylen < 0 || keylen > keyLimit(tree->bt) || (keylen > 0 && !key)) return CB_FAILED;
    return insertEntry(tree, key, keylen, item, dupsallowed != 0) ? CB_OK : CB_FAILED;
}
