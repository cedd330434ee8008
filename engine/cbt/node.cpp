// Node checks and edits. Every offset read from a block is checked by nodeSound before use,
// so a damaged node is reported instead of read past its block.
#include "engine/cbt/node.h"

#include <algorithm>

namespace cbt {

void initLeaf(Node n, int32_t left, int32_t right) {
    std::memset(n.p, 0, static_cast<size_t>(n.bs));
    n.setLow(-1);
    n.setLeft(left);
    n.setRight(right);
    n.setCount(0);
    n.setKstart(n.bs);
}

void initInner(Node n, int32_t low, int32_t left, int32_t right) {
    std::memset(n.p, 0, static_cast<size_t>(n.bs));
    n.setLow(low);
    n.setLeft(left);
    n.setRight(right);
    n.setCount(-1);
    n.setKstart(n.bs);
}

bool nodeSound(const Node& n, int32_t last) {
    const int32_t low = n.low();
    if (low < -1 || low == 0 || low > last) return false;
    if (n.left() < 0 || n.left() > last || n.right() < 0 || n.right() > last) return false;
    const int slot = n.slot();
    const int count = n.count();
    const int maxCount = (n.bs - kHeader) / slot;
    if (count < (n.leaf() ? 0 : -1) || count > maxCount) return false;
    const int c = n.entries();
    const int ks = n.kstart();
    if (ks < kHeader + c * slot || ks > n.bs) return false;
    if (c == 0) return ks == n.bs;
    if (n.koff(0) != ks) return false;
    // Each text lies in the block and follows the one before, or is shared with it.
    const bool leaf = n.leaf();
    const uint8_t* e = n.p + kHeader;
    int prevOff = 0;
    int prevLen = 0;
    for (int i = 0; i < c; ++i, e += slot) {
        const int off = rd16(e);
        const int len = rd16(e + 2);
        if (off + len > n.bs) return false;
        if (i > 0 && !(off == prevOff && len == prevLen) && off != prevOff + prevLen) return false;
        if (!leaf) {
            const int32_t child = rd32(e + 8);
            if (child < 1 || child > last) return false;
        }
        prevOff = off;
        prevLen = len;
    }
    return prevOff + prevLen == n.bs;
}

int compareKeys(CbCompare cmp, const void* k1, int l1, const void* k2, int l2) {
    const int r = cmp(k1, l1, k2, l2);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int compareEntry(CbCompare cmp, const void* key, int len, int32_t item, const Node& n, int i) {
    const int r = compareKeys(cmp, key, len, n.key(i), n.klen(i));
    if (r != 0) return r;
    const int32_t other = n.item(i);
    return item < other ? -1 : (item > other ? 1 : 0);
}

namespace {

// Binary search over the entries with the node's layout read once; `cmp` is any callable
// with the compare function's arguments.
template <typename Cmp>
Place searchWith(Cmp cmp, const Node& n, const void* key, int len, int32_t item, bool endFirst) {
    const int count = n.count();
    if (count <= 0) return {0, 1};
    const uint8_t* base = n.p + kHeader;
    const int slot = n.slot();
    int lo = 0;
    int hi = count - 1;
    if (endFirst) {
        const uint8_t* e = base + hi * slot;
        int r = cmp(key, len, n.p + rd16(e), rd16(e + 2));
        if (r == 0) {
            const int32_t other = rd32(e + 4);
            if (item == other) return {hi, 0};
            r = item < other ? -1 : 1;
        }
        if (r > 0) return {count, 1};
        hi = count - 2; // below the last entry: the binary search takes the rest
        if (hi < 0) return {0, -1};
    }
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const uint8_t* e = base + mid * slot;
        int r = cmp(key, len, n.p + rd16(e), rd16(e + 2));
        if (r == 0) {
            const int32_t other = rd32(e + 4);
            if (item == other) return {mid, 0};
            r = item < other ? -1 : 1;
        }
        if (r < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return {lo, lo < count ? -1 : 1};
}

} // namespace

Place searchNode(CbCompare cmp, const Node& n, const void* key, int len, int32_t item,
                 bool endFirst) {
    if (cmp == cbdefaultcompare) return searchWith(foldedCompare, n, key, len, item, endFirst);
    return searchWith(cmp, n, key, len, item, endFirst);
}

int shareTarget(CbCompare cmp, const Node& n, int pos, const void* key, int len) {
    const int c = n.entries();
    if (pos < c && n.klen(pos) == len && compareKeys(cmp, key, len, n.key(pos), len) == 0)
        return pos;
    if (pos > 0 && pos - 1 < c && n.klen(pos - 1) == len &&
        compareKeys(cmp, key, len, n.key(pos - 1), len) == 0)
        return pos - 1;
    return -1;
}

int entryNeed(CbCompare cmp, const Node& n, int pos, const void* key, int len) {
    return n.slot() + (shareTarget(cmp, n, pos, key, len) >= 0 ? 0 : len);
}

bool fitsAt(CbCompare cmp, const Node& n, int pos, const void* key, int len) {
    return n.empty() || n.freeSpace() >= entryNeed(cmp, n, pos, key, len);
}

void putEntry(CbCompare cmp, Node n, int pos, const void* key, int len, int32_t item,
              int32_t child) {
    const int c = n.entries();
    const int slot = n.slot();
    const int share = shareTarget(cmp, n, pos, key, len);
    int off;
    if (share >= 0) {
        off = n.koff(share);
    } else {
        const int ks = n.kstart();
        const int at = pos == 0 ? ks : n.textEnd(pos - 1);
        std::memmove(n.p + ks - len, n.p + ks, static_cast<size_t>(at - ks));
        uint8_t* e = n.p + kHeader;
        for (int j = 0; j < pos; ++j, e += slot)
            wr16(e, rd16(e) - len);
        off = at - len;
        if (len > 0) std::memcpy(n.p + off, key, static_cast<size_t>(len));
        n.setKstart(ks - len);
    }
    std::memmove(n.ent(pos + 1), n.ent(pos), static_cast<size_t>((c - pos) * slot));
    uint8_t* e = n.ent(pos);
    wr16(e, off);
    wr16(e + 2, len);
    wr32(e + 4, item);
    if (slot == kInnerSlot) wr32(e + 8, child);
    n.setCount(c + 1);
}

void dropEntry(Node n, int pos) {
    const int c = n.entries();
    const int slot = n.slot();
    const bool shared =
        (pos > 0 && n.sharesWith(pos, pos - 1)) || (pos + 1 < c && n.sharesWith(pos, pos + 1));
    if (!shared && n.klen(pos) > 0) {
        const int off = n.koff(pos);
        const int len = n.klen(pos);
        const int ks = n.kstart();
        std::memmove(n.p + ks + len, n.p + ks, static_cast<size_t>(off - ks));
        std::memset(n.p + ks, 0, static_cast<size_t>(len));
        uint8_t* e = n.p + kHeader;
        for (int j = 0; j < pos; ++j, e += slot)
            wr16(e, rd16(e) + len);
        n.setKstart(ks + len);
    }
    std::memmove(n.ent(pos), n.ent(pos + 1), static_cast<size_t>((c - pos - 1) * slot));
    std::memset(n.ent(c - 1), 0, static_cast<size_t>(slot));
    n.setCount(c - 1);
}

} // namespace cbt
