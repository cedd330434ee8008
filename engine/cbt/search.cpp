// Descent, finds, cursor movement, reading at the cursor, and marks.
#include "engine/cbt/lru.h"
#include "engine/cbt/walk.h"
#include "platform/filemap.h"

namespace cbt {

bool getNode(BtreeFile* bt, int32_t n, Block& b, Node& node, CbContext ctx, CbContext freeCtx) {
    if (n < 1 || n > bt->last) {
        fail(CBE_CORRUPT, ctx);
        return false;
    }
    bool checked = false;
    if (!b.get(bt, n, ctx, &checked)) return false;
    node = Node{b.data(), bt->blocksize};
    if (node.low() == 0) {
        b.done(ctx);
        fail(CBE_CORRUPT, freeCtx != CBC_NONE ? freeCtx : ctx);
        return false;
    }
    // A block judged sound stays so until it is read anew.
    if (checked) return true;
    if (!nodeSound(node, bt->last)) {
        b.done(ctx);
        fail(CBE_CORRUPT, ctx);
        return false;
    }
    lrusetchecked(bt->file, b.data());
    return true;
}

bool descend(TreeHandle* t, const void* key, int len, int32_t item, std::vector<Step>& path,
             CbContext ctx, CbContext freeCtx, Block* leaf, Node* leafNode, bool endFirst,
             bool* allEnd) {
    BtreeFile* bt = t->bt;
    path.clear();
    path.reserve(static_cast<size_t>(bt->depth) + 2); // one allocation; a root split adds one
    Step step{bt->root, -2};
    for (int level = 0;; ++level) {
        path.push_back(step);
        Block b;
        Node n;
        if (!getNode(bt, step.block, b, n, ctx, freeCtx)) return false;
        const bool wantLeaf = level == bt->depth - 1;
        if (n.leaf() != wantLeaf || level >= bt->depth) {
            b.done(ctx);
            fail(CBE_CORRUPT, ctx);
            return false;
        }
        if (n.leaf()) {
            if (!leaf) return b.done(ctx);
            *leaf = std::move(b);
            *leafNode = n;
            return true;
        }
        if (n.count() < 0) {
            b.done(ctx);
            fail(CBE_CORRUPT, ctx);
            return false;
        }
        const Place pl = searchNode(t->compare, n, key, len, item, endFirst);
        if (allEnd && pl.cmp != 1) *allEnd = false;
        if (pl.cmp == 0)
            step = {n.child(pl.index), pl.index};
        else if (pl.index > 0)
            step = {n.child(pl.index - 1), pl.index - 1};
        else
            step = {n.low(), -1};
        if (!b.done(ctx)) return false;
    }
}

bool lowKey(BtreeFile* bt, int32_t n, Entry& out, CbContext ctx) {
    for (int steps = 0; steps <= bt->depth; ++steps) {
        Block b;
        Node node;
        if (!getNode(bt, n, b, node, ctx)) return false;
        if (!node.leaf()) {
            n = node.low();
            continue;
        }
        if (node.count() < 1) break;
        out.key.assign(reinterpret_cast<const char*>(node.key(0)),
                       static_cast<size_t>(node.klen(0)));
        out.item = node.item(0);
        return b.done(ctx);
    }
    fail(CBE_CORRUPT, ctx);
    return false;
}

namespace {

// Reads the entry under a cursor position.
bool readAt(TreeHandle* t, const Cursor& c, int32_t* item, Entry* entry, CbContext ctx) {
    Block b;
    Node n;
    if (!getNode(t->bt, c.block, b, n, ctx)) return false;
    if (!n.leaf() || c.index < 0 || c.index >= n.count()) {
        b.done(ctx);
        fail(CBE_BADCURSOR, ctx);
        return false;
    }
    if (item) *item = n.item(c.index);
    if (entry) {
        entry->key.assign(reinterpret_cast<const char*>(n.key(c.index)),
                          static_cast<size_t>(n.klen(c.index)));
        entry->item = n.item(c.index);
    }
    return b.done(ctx);
}

constexpr Cursor atEnd{CB_AFTER_LAST, -1, -1};
constexpr Cursor atStart{CB_BEFORE_FIRST, -1, -1};

// Moves to c and reads its item; the cursor changes only when the read succeeds.
int settle(TreeHandle* t, const Cursor& c, int32_t* item) {
    if (c.state != CB_OK) {
        t->cursor = c;
        return c.state;
    }
    int32_t v = 0;
    if (!readAt(t, c, &v, nullptr, CBC_GETITEM)) return CB_FAILED;
    t->cursor = c;
    if (item) *item = v;
    return CB_OK;
}

int findCommon(TreeHandle* t, const void* key, int len, int32_t item, int32_t* out, bool byItem) {
    if (!valid(t)) return CB_FAILED;
    if (len < 0 || (len > 0 && !key)) {
        fail(CBE_NOTFOUND, CBC_FINDLEAF);
        return CB_FAILED;
    }
    BtreeFile* bt = t->bt;
    if (bt->root == 0) {
        t->cursor = atEnd;
        return CB_AFTER_LAST;
    }
    std::vector<Step> path;
    Block b;
    Node n;
    if (!descend(t, key, len, byItem ? item : 0, path, CBC_FINDLEAF, CBC_FINDLEAF, &b, &n))
        return CB_FAILED;
    const Place pl = searchNode(t->compare, n, key, len, byItem ? item : 0);
    Cursor c{CB_OK, path.back().block, pl.index};
    if (pl.index < n.count()) {
        // Most finds end in the leaf already at hand: judged there, nothing copied.
        const int32_t found = n.item(pl.index);
        const bool same = compareKeys(t->compare, key, len, n.key(pl.index), n.klen(pl.index)) == 0;
        if (!b.done(CBC_FINDLEAF)) return CB_FAILED;
        t->cursor = c;
        if (out) *out = found;
        if (byItem) return same && found == item ? CB_FOUND : CB_NEXT_KEY;
        return same ? CB_FOUND : CB_NEXT_KEY;
    }
    Entry e;
    {
        c = n.right() ? Cursor{CB_OK, n.right(), 0} : atEnd;
        if (!b.done(CBC_FINDLEAF)) return CB_FAILED;
        if (c.state != CB_OK) {
            t->cursor = c;
            return CB_AFTER_LAST;
        }
        if (!readAt(t, c, nullptr, &e, CBC_CURRKEY)) return CB_FAILED;
    }
    t->cursor = c;
    if (out) *out = e.item;
    const bool same =
        compareKeys(t->compare, key, len, e.key.data(), static_cast<int>(e.key.size())) == 0;
    if (byItem) return same && e.item == item ? CB_FOUND : CB_NEXT_KEY;
    return same ? CB_FOUND : CB_NEXT_KEY;
}

// The entry after c, or the end; fetches with ctx.
bool stepNext(TreeHandle* t, const Cursor& c, Cursor& out, CbContext ctx) {
    BtreeFile* bt = t->bt;
    if (c.state == CB_AFTER_LAST) {
        out = atEnd;
        return true;
    }
    if (c.state == CB_BEFORE_FIRST) {
        out = bt->head ? Cursor{CB_OK, bt->head, 0} : atEnd;
        return true;
    }
    Block b;
    Node n;
    if (!getNode(bt, c.block, b, n, ctx)) return false;
    if (c.index + 1 < n.count())
        out = {CB_OK, c.block, c.index + 1};
    else
        out = n.right() ? Cursor{CB_OK, n.right(), 0} : atEnd;
    return b.done(ctx);
}

bool lastOf(TreeHandle* t, int32_t block, Cursor& out, CbContext ctx) {
    Block b;
    Node n;
    if (!getNode(t->bt, block, b, n, ctx)) return false;
    out = {CB_OK, block, n.count() - 1};
    return b.done(ctx);
}

bool stepPrev(TreeHandle* t, const Cursor& c, Cursor& out, CbContext ctx) {
    BtreeFile* bt = t->bt;
    if (c.state == CB_BEFORE_FIRST) {
        out = atStart;
        return true;
    }
    if (c.state == CB_AFTER_LAST) {
        if (!bt->tail) {
            out = atStart;
            return true;
        }
        return lastOf(t, bt->tail, out, ctx);
    }
    if (c.index > 0) {
        out = {CB_OK, c.block, c.index - 1};
        return true;
    }
    Block b;
    Node n;
    if (!getNode(bt, c.block, b, n, ctx)) return false;
    const int32_t left = n.left();
    if (!b.done(ctx)) return false;
    if (!left) {
        out = atStart;
        return true;
    }
    return lastOf(t, left, out, ctx);
}

} // namespace

bool cursorNext(TreeHandle* t, const Cursor& c, Cursor& out, CbContext ctx) {
    return stepNext(t, c, out, ctx);
}

} // namespace cbt

using namespace cbt;

int cbdefaultcompare(const void* key1, int len1, const void* key2, int len2) {
    return cbt::foldedCompare(key1, len1, key2, len2);
}

int cbfind(TreeHandle* tree, const void* key, int keylen, int32_t* item) {
    enter(CBF_FIND, false);
    return findCommon(tree, key, keylen, 0, item, false);
}

int cbfinditem(TreeHandle* tree, const void* key, int keylen, int32_t* item) {
    enter(CBF_FINDITEM, false);
    return findCommon(tree, key, keylen, item ? *item : 0, item, true);
}

int cbnext(TreeHandle* tree, int32_t* item) {
    enter(CBF_NEXT, false);
    if (!valid(tree)) return CB_FAILED;
    if (tree->cursor.state == CB_AFTER_LAST) return CB_AFTER_LAST;
    if (tree->cursor.state == CB_OK) {
        // Within a leaf the next item is read from the leaf already fetched.
        Block b;
        Node n;
        if (!getNode(tree->bt, tree->cursor.block, b, n, CBC_NEXTKEY)) return CB_FAILED;
        const int i = tree->cursor.index + 1;
        if (n.leaf() && i >= 1 && i < n.count()) {
            const int32_t v = n.item(i);
            if (!b.done(CBC_NEXTKEY)) return CB_FAILED;
            tree->cursor.index = i;
            if (item) *item = v;
            return CB_OK;
        }
        if (!b.done(CBC_NEXTKEY)) return CB_FAILED;
    }
    Cursor c;
    if (!stepNext(tree, tree->cursor, c, CBC_NEXTKEY)) return CB_FAILED;
    return settle(tree, c, item);
}

namespace {

// A skip in progress: the leaf position it has reached (index -1: before the leaf's first
// entry), the moves made and what ended them.
struct Skip {
    TreeHandle* tree;
    const void* limit;
    int limitlen;
    int most;
    Cursor at;
    int moved = 0;
    bool done = false; // on an entry not below the limit, at the end, or `most` moves made
};

// Moves over the entries after s.at in leaf n. False when a key looked at lies outside the
// block (the checked walk reports such a leaf).
bool skipInLeaf(Skip& s, const Node& n) {
    const int count = n.count();
    const int minOff = kHeader + count * kLeafSlot;
    auto below = [&](int i, bool& ok) {
        const int off = n.koff(i), len = n.klen(i);
        ok = ok && off >= minOff && len >= 0 && off + len <= n.bs;
        return ok && compareKeys(s.tree->compare, n.key(i), len, s.limit, s.limitlen) < 0;
    };
    bool ok = true;
    const int after = count - 1 - s.at.index;
    if (after > 0) {
        const int last = s.at.index + (after < s.most - s.moved ? after : s.most - s.moved);
        if (below(last, ok)) {
            s.moved += last - s.at.index;
            s.at.index = last;
        } else {
            if (!ok) return false;
            // The first entry not below the limit lies in this leaf: find it.
            int lo = s.at.index + 1, hi = last;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (below(mid, ok))
                    lo = mid + 1;
                else
                    hi = mid;
                if (!ok) return false;
            }
            s.moved += lo - s.at.index - 1;
            s.at.index = lo;
            s.done = true;
        }
        s.tree->cursor = s.at;
    }
    if (s.done || s.moved >= s.most) {
        s.done = true;
    } else if (!n.right()) {
        s.tree->cursor = {CB_AFTER_LAST, -1, -1};
        s.done = true;
    } else {
        s.at = {CB_OK, n.right(), -1};
    }
    return true;
}

// The walk without lending blocks: each leaf read where it lies (see lrupeekblock), under a
// guard against faults of the mapping. Stops at the first leaf that does not look sound.
void skipPeeking(void* context) {
    Skip& s = *static_cast<Skip*>(context);
    const BtreeFile* bt = s.tree->bt;
    while (!s.done) {
        if (s.at.block < 1 || s.at.block > bt->last) break;
        const uint8_t* p = lrupeekblock(bt->file, s.at.block);
        if (!p) break;
        const Node n{const_cast<uint8_t*>(p), bt->blocksize};
        const int count = n.count();
        if (!n.leaf() || count < 0 || count > (n.bs - kHeader) / kLeafSlot || s.at.index >= count ||
            n.right() < 0 || n.right() > bt->last)
            break;
        if (!skipInLeaf(s, n)) break;
    }
}

} // namespace

int cbskip(TreeHandle* tree, const void* limit, int limitlen, int most, int* below) {
    enter(CBF_NEXT, false);
    *below = 0;
    if (!valid(tree)) return CB_FAILED;
    BtreeFile* bt = tree->bt;
    Skip s{tree, limit, limitlen, most, tree->cursor};
    if (most <= 0 || s.at.state == CB_AFTER_LAST) return s.at.state;
    if (s.at.state == CB_BEFORE_FIRST) {
        if (!bt->head) {
            tree->cursor = atEnd;
            return CB_AFTER_LAST;
        }
        s.at = {CB_OK, bt->head, -1};
    }
    // A fault of the mapping cuts the fast walk short at a leaf it had not yet counted.
    platform::filemapguard(skipPeeking, &s);
    // What the fast walk left, leaf by leaf through the pool, each leaf checked whole.
    while (!s.done) {
        Block b;
        Node n;
        if (!getNode(bt, s.at.block, b, n, CBC_NEXTKEY)) break;
        const bool ok = n.leaf() && s.at.index < n.count() && skipInLeaf(s, n);
        if (!b.done(CBC_NEXTKEY)) break;
        if (!ok) {
            fail(CBE_BADCURSOR, CBC_NEXTKEY);
            break;
        }
    }
    *below = s.moved;
    if (!s.done) return CB_FAILED;
    return tree->cursor.state;
}

int cbprev(TreeHandle* tree, int32_t* item) {
    enter(CBF_PREV, false);
    if (!valid(tree)) return CB_FAILED;
    if (tree->cursor.state == CB_BEFORE_FIRST) return CB_BEFORE_FIRST;
    Cursor c;
    if (!stepPrev(tree, tree->cursor, c, CBC_PREVKEY)) return CB_FAILED;
    return settle(tree, c, item);
}

int cbhead(TreeHandle* tree, int32_t* item) {
    enter(CBF_HEAD, false);
    if (!valid(tree)) return CB_FAILED;
    const BtreeFile* bt = tree->bt;
    return settle(tree, bt->head ? Cursor{CB_OK, bt->head, 0} : atEnd, item);
}

int cbtail(TreeHandle* tree, int32_t* item) {
    enter(CBF_TAIL, false);
    if (!valid(tree)) return CB_FAILED;
    Cursor c = atStart;
    if (tree->bt->tail && !lastOf(tree, tree->bt->tail, c, CBC_LASTLEAF)) return CB_FAILED;
    return settle(tree, c, item);
}

int cbcurr(TreeHandle* tree, int32_t* item) {
    enter(CBF_CURR, false);
    if (!valid(tree)) return CB_FAILED;
    if (tree->cursor.state != CB_OK) return tree->cursor.state;
    int32_t v = 0;
    if (!readAt(tree, tree->cursor, &v, nullptr, CBC_GETITEM)) return CB_FAILED;
    if (item) *item = v;
    return CB_OK;
}

namespace {

// The key under the cursor copied straight from its leaf: as much as fits in bufsize bytes,
// a zero after it when there is room; its length in *length. Walks call this once a step.
int keyAtCursor(TreeHandle* tree, void* buffer, int bufsize, int* length) {
    if (!valid(tree)) return CB_FAILED;
    const Cursor& c = tree->cursor;
    if (c.state != CB_OK) return c.state;
    Block b;
    Node n;
    if (!getNode(tree->bt, c.block, b, n, CBC_CURRLEAF)) return CB_FAILED;
    if (!n.leaf() || c.index < 0 || c.index >= n.count()) {
        b.done(CBC_CURRLEAF);
        fail(CBE_BADCURSOR, CBC_CURRLEAF);
        return CB_FAILED;
    }
    const int len = n.klen(c.index);
    if (length) *length = len;
    if (buffer && bufsize > 0) {
        const int k = len < bufsize ? len : bufsize;
        std::memcpy(buffer, n.key(c.index), static_cast<size_t>(k));
        if (len < bufsize) static_cast<uint8_t*>(buffer)[len] = 0;
    }
    return b.done(CBC_CURRLEAF) ? CB_OK : CB_FAILED;
}

} // namespace

int cbkey(TreeHandle* tree, void* buffer, int bufsize) {
    enter(CBF_KEY, false);
    return keyAtCursor(tree, buffer, bufsize, nullptr);
}

int cbkeylen(TreeHandle* tree, int* length) {
    enter(CBF_KEYLEN, false);
    return keyAtCursor(tree, nullptr, 0, length);
}

int cbmark(TreeHandle* tree) {
    enter(CBF_MARK, false);
    if (!valid(tree)) return CB_FAILED;
    tree->mark = tree->cursor;
    return CB_OK;
}

int cbfindmark(TreeHandle* tree, int32_t* item) {
    enter(CBF_FINDMARK, false);
    if (!valid(tree)) return CB_FAILED;
    if (tree->mark.state == markUnset) {
        fail(CBE_NOMARK, CBC_MARK);
        return CB_FAILED;
    }
    return settle(tree, tree->mark, item);
}
