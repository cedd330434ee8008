// The layout of one tree node inside its block, and the edits that keep its key area packed.
//
//   0 long low path (-1 leaf, 0 free block)   4 long left sibling   8 long right sibling
//  12 word entry count   14 word key area start   16 entries (leaf 8 bytes, internal 12)
// Key texts are packed against the end of the block in entry order; neighbouring equal keys
// may share one text.
#pragma once

#include "engine/cbt/cbt.h"

#include <cstdint>
#include <cstring>

namespace cbt {

inline int32_t rd32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}
inline void wr32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}
inline int rd16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
inline void wr16(uint8_t* p, int v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr int kHeader = 16;
constexpr int kLeafSlot = 8;
constexpr int kInnerSlot = 12;

struct Node {
    uint8_t* p = nullptr;
    int bs = 0;

    int32_t low() const { return rd32(p); }
    void setLow(int32_t v) { wr32(p, v); }
    int32_t left() const { return rd32(p + 4); }
    void setLeft(int32_t v) { wr32(p + 4, v); }
    int32_t right() const { return rd32(p + 8); }
    void setRight(int32_t v) { wr32(p + 8, v); }
    int count() const { return static_cast<int16_t>(rd16(p + 12)); }
    void setCount(int v) { wr16(p + 12, v); }
    int kstart() const { return rd16(p + 14); }
    void setKstart(int v) { wr16(p + 14, v); }

    bool leaf() const { return low() == -1; }
    int slot() const { return leaf() ? kLeafSlot : kInnerSlot; }
    int entries() const { return count() > 0 ? count() : 0; }
    uint8_t* ent(int i) const { return p + kHeader + i * slot(); }
    int koff(int i) const { return rd16(ent(i)); }
    int klen(int i) const { return rd16(ent(i) + 2); }
    int32_t item(int i) const { return rd32(ent(i) + 4); }
    int32_t child(int i) const { return rd32(ent(i) + 8); }
    void setChild(int i, int32_t c) { wr32(ent(i) + 8, c); }
    const uint8_t* key(int i) const { return p + koff(i); }
    int textEnd(int i) const { return koff(i) + klen(i); }
    bool sharesWith(int i, int j) const { return koff(i) == koff(j) && klen(i) == klen(j); }

    int freeSpace() const { return kstart() - kHeader - entries() * slot(); }
    int used() const { return kHeader + entries() * slot() + (bs - kstart()); }
    // Slots plus texts of entries a..b-1.
    int runSpace(int a, int b) const {
        return b <= a ? 0 : (b - a) * slot() + (textEnd(b - 1) - koff(a));
    }
    // An empty node takes any entry.
    bool empty() const { return leaf() ? count() == 0 : count() == -1; }
};

void initLeaf(Node n, int32_t left, int32_t right);
void initInner(Node n, int32_t low, int32_t left, int32_t right);

// Whether the node's fields and key area are consistent and stay inside the block.
// `last` is the highest block number of the file.
bool nodeSound(const Node& n, int32_t last);

// The default key order (cbdefaultcompare): bytes with a-z folded to A-Z, a key that is a
// prefix of another first. Inline so that searches under this order need no call per key.
inline int foldedCompare(const void* key1, int len1, const void* key2, int len2) {
    if (len1 <= 0) return len2 <= 0 ? 0 : -1;
    if (len2 <= 0) return 1;
    const auto* a = static_cast<const uint8_t*>(key1);
    const auto* b = static_cast<const uint8_t*>(key2);
    const int n = len1 < len2 ? len1 : len2;
    // Most keys differ within their first few bytes: those go byte by byte.
    const int head = n < 8 ? n : 8;
    int i = 0;
    for (; i < head; ++i) {
        int x = a[i];
        int y = b[i];
        if (x == y) continue;
        if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
        if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
        if (x != y) return x < y ? -1 : 1;
    }
    for (;;) {
        // Past that, equal bytes need no folding: pass over them eight at a time.
        while (i + 8 <= n) {
            uint64_t x;
            uint64_t y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) break;
            i += 8;
        }
        while (i < n && a[i] == b[i])
            ++i;
        if (i >= n) break;
        int x = a[i];
        int y = b[i];
        if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
        if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
        if (x != y) return x < y ? -1 : 1;
        ++i;
    }
    return len1 < len2 ? -1 : (len1 > len2 ? 1 : 0);
}

int compareKeys(CbCompare cmp, const void* k1, int l1, const void* k2, int l2);
int compareEntry(CbCompare cmp, const void* key, int len, int32_t item, const Node& n, int i);

struct Place {
    int index = 0;
    int cmp = 1; // 0 exact match at index, -1 insert before index, 1 beyond the last entry
};
// With `endFirst`, the last entry is tried before the binary search (one compare when the
// pair lies beyond it, as it does for keys arriving in order); the place found is the same.
Place searchNode(CbCompare cmp, const Node& n, const void* key, int len, int32_t item,
                 bool endFirst = false);

// Which existing text a new entry at pos would share: the entry at pos is preferred, then the
// one before; -1 for none.
int shareTarget(CbCompare cmp, const Node& n, int pos, const void* key, int len);
int entryNeed(CbCompare cmp, const Node& n, int pos, const void* key, int len);
bool fitsAt(CbCompare cmp, const Node& n, int pos, const void* key, int len);

// Puts an entry at pos (the caller checked that it fits), sharing a neighbour's text when
// the keys compare equal. `child` is ignored in a leaf.
void putEntry(CbCompare cmp, Node n, int pos, const void* key, int len, int32_t item,
              int32_t child);
// Takes entry pos out, clearing the bytes it frees.
void dropEntry(Node n, int pos);

} // namespace cbt
