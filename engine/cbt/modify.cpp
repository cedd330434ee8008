// Changing an entry's key and item: in place when the new entry belongs in the same leaf and
// fits there, otherwise as a deletion followed by an insertion.
#include "engine/cbt/change.h"

#include <vector>

namespace cbt {

namespace {

bool sameEntry(CbCompare cmp, const void* k1, int l1, int32_t i1, const void* k2, int l2,
               int32_t i2) {
    return i1 == i2 && compareKeys(cmp, k1, l1, k2, l2) == 0;
}

// Where (key, item) is or would go: its leaf and place there.
bool locate(TreeHandle* t, const void* key, int len, int32_t item, int32_t& leaf, Place& pl,
            std::vector<uint8_t>* copy) {
    std::vector<Step> path;
    if (!descend(t, key, len, item, path, CBC_FINDLEAF, CBC_FINDLEAF)) return false;
    leaf = path.back().block;
    Block b;
    Node n;
    if (!getNode(t->bt, leaf, b, n, CBC_FINDLEAF)) return false;
    pl = searchNode(t->compare, n, key, len, item);
    if (copy) copy->assign(b.data(), b.data() + t->bt->blocksize);
    return b.done(CBC_FINDLEAF);
}

// Changes the entry in its leaf when the new one belongs there and fits; `done` tells.
bool changeInLeaf(TreeHandle* t, int32_t leaf, int oldPos, const void* key, int len, int32_t item,
                  bool& done) {
    done = false;
    BtreeFile* bt = t->bt;
    Block b;
    Node n;
    if (!getNode(bt, leaf, b, n, CBC_FINDLEAF)) return false;
    std::vector<uint8_t> scratch(b.data(), b.data() + bt->blocksize);
    Node s{scratch.data(), bt->blocksize};
    const int remaining = s.count() - 1;
    dropEntry(s, oldPos);
    const Place pl = searchNode(t->compare, s, key, len, item);
    if (!fitsAt(t->compare, s, pl.index, key, len)) return b.done(CBC_FINDLEAF);
    putEntry(t->compare, s, pl.index, key, len, item, 0);
    std::memcpy(b.data(), scratch.data(), scratch.size());
    b.dirty();
    cursorsRemoved(bt, leaf, oldPos, remaining, n.right());
    cursorsInserted(bt, leaf, pl.index);
    done = true;
    return b.done(CBC_FINDLEAF);
}

} // namespace

} // namespace cbt

using namespace cbt;

int cbmodify(TreeHandle* tree, const void* oldkey, int oldlen, int32_t olditem, const void* newkey,
             int newlen, int32_t newitem, int dupsallowed) {
    enter(CBF_MODIFY, false);
    if (!valid(tree)) return CB_FAILED;
    if (newlen < 0 || newlen > keyLimit(tree->bt) || (newlen > 0 && !newkey)) return CB_FAILED;
    if (oldlen < 0 || (oldlen > 0 && !oldkey)) {
        fail(CBE_NOTFOUND, CBC_FINDLEAF);
        return CB_FAILED;
    }
    if (oldlen == 0) oldkey = "";
    if (newlen == 0) newkey = "";
    CbCompare cmp = tree->compare;
    if (sameEntry(cmp, oldkey, oldlen, olditem, newkey, newlen, newitem)) {
        // Nothing to change; a cursor on the entry moves on as cbnext would.
        if (tree->cursor.state != CB_OK) return CB_OK;
        Block b;
        Node n;
        if (!getNode(tree->bt, tree->cursor.block, b, n, CBC_GETITEM)) return CB_FAILED;
        const int i = tree->cursor.index;
        const bool on = i >= 0 && i < n.count() &&
                        sameEntry(cmp, n.key(i), n.klen(i), n.item(i), oldkey, oldlen, olditem);
        if (!b.done(CBC_GETITEM)) return CB_FAILED;
        if (!on) return CB_OK;
        Cursor next;
        if (!cursorNext(tree, tree->cursor, next, CBC_NEXTKEY)) return CB_FAILED;
        tree->cursor = next;
        return CB_OK;
    }
    if (tree->bt->root == 0) {
        fail(CBE_EMPTY, CBC_FINDLEAF);
        return CB_FAILED;
    }
    int32_t newLeaf = 0;
    Place newPlace;
    std::vector<uint8_t> copy;
    if (!locate(tree, newkey, newlen, newitem, newLeaf, newPlace, &copy)) return CB_FAILED;
    if (newPlace.cmp == 0) {
        fail(CBE_DUPPAIR, CBC_INSERTKEY);
        return CB_FAILED;
    }
    if (!dupsallowed) {
        // The entry being changed does not count as a neighbour: it goes away.
        const Node n{copy.data(), tree->bt->blocksize};
        for (int j : {newPlace.index, newPlace.index - 1}) {
            if (j < 0 || j >= n.count()) continue;
            if (sameEntry(cmp, n.key(j), n.klen(j), n.item(j), oldkey, oldlen, olditem)) continue;
            if (compareKeys(cmp, newkey, newlen, n.key(j), n.klen(j)) == 0) {
                fail(CBE_DUPKEY, CBC_INSERTKEY);
                return CB_FAILED;
            }
        }
    }
    int32_t oldLeaf = 0;
    Place oldPlace;
    if (!locate(tree, oldkey, oldlen, olditem, oldLeaf, oldPlace, nullptr)) return CB_FAILED;
    if (oldPlace.cmp != 0) {
        fail(CBE_NOTFOUND, CBC_FINDLEAF);
        return CB_FAILED;
    }
    if (oldLeaf == newLeaf) {
        bool done = false;
        if (!changeInLeaf(tree, oldLeaf, oldPlace.index, newkey, newlen, newitem, done))
            return CB_FAILED;
        if (done) return CB_OK;
    }
    // The duplicate test is done above, against the tree as it was: after the deletion the
    // new entry's neighbours may differ, and failing then would lose the old entry.
    if (!deleteEntry(tree, oldkey, oldlen, olditem)) return CB_FAILED;
    return insertEntry(tree, newkey, newlen, newitem, true) ? CB_OK : CB_FAILED;
}
