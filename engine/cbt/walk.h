// Fetching checked nodes and walking down the tree; shared by the reading and the changing
// operations.
#pragma once

#include "engine/cbt/node.h"
#include "engine/cbt/tree.h"

#include <string>
#include <vector>

namespace cbt {

// Fetches block n as a node of the tree. A block number out of range, a free block or a
// node whose fields point outside its block records "node in tree is corrupted" with ctx
// (freeCtx for a free block, when given).
bool getNode(BtreeFile* bt, int32_t n, Block& b, Node& node, CbContext ctx,
             CbContext freeCtx = CBC_NONE);

struct Step {
    int32_t block = 0;
    int index = -2; // index of this node's entry in its parent; -1 = low path; -2 = root
};

// Walks from the root to the leaf where (key, item) belongs; path[0] is the root and the
// last step the leaf. The tree must not be empty. With `leaf` given, the leaf stays fetched
// in it (and `leafNode` set) for the caller, instead of being handed back and fetched again.
// `endFirst` tries each node's last entry first (searchNode); `allEnd`, when given, is
// cleared unless every internal node was passed beyond its last entry.
bool descend(TreeHandle* t, const void* key, int len, int32_t item, std::vector<Step>& path,
             CbContext ctx, CbContext freeCtx, Block* leaf = nullptr, Node* leafNode = nullptr,
             bool endFirst = false, bool* allEnd = nullptr);

// Key and item of the first entry of the leaf at the end of the low path of node n.
struct Entry {
    std::string key;
    int32_t item = 0;
};
bool lowKey(BtreeFile* bt, int32_t n, Entry& out, CbContext ctx);

} // namespace cbt
