// The three process-wide codes and the tables that turn them into text.
#include "engine/cbt/cbt.h"

#include <array>
#include <cstddef>

// All three start at 0, which is the first entry of each table: no function, no error and no
// context set.
int16_t cbfunction = 0;
int16_t cberror = 0;
int16_t cbcontext = 0;

namespace {

// Indexed by CbFunction number, so the order must follow the enum: 3 gives "cbclose", 4
// "cbcreate". There are 27 slots for numbers 0 to 26.
constexpr std::array<const char*, 27> functionNames = {
    "no function set", "cbinit",   "cbexit",     "cbclose",  "cbcreate",  "cbflush",
    "cbopen",          "cbhead",   "cbtail",     "cbnext",   "cbprev",    "cbcurr",
    "cbkey",           "cbkeylen", "cbinsert",   "cbdelete", "cbmodify",  "cbfind",
    "cbfinditem",      "cbmark",   "cbfindmark", "cbbufcnt", "cbbufsize", "cbaddbufs",
    "cbrmbufs",        "cbdepth",  "cbblksize",
};

// One text per CbError, 0 to 22, in enum order; a new code needs a new entry here at its number.
constexpr std::array<const char*, 23> errorTexts = {
    "no error",
    "cannot create a btree file",
    "cannot open a btree file",
    "no buffer pool",
    "buffer pool error",
    "out of memory",
    "error getting disk block",
    "error getting empty block",
    "error putting disk block",
    "error releasing disk block",
    "error flushing blocks to disk",
    "error closing LRU buffered file",
    "control record parity error",
    "btree block size error",
    "invalid control record pointer",
    "invalid tree pointer",
    "invalid block or index cursor",
    "duplicate key not allowed",
    "duplicate key/item pair",
    "tree has no index entries",
    "node in tree is corrupted",
    "key not found",
    "no mark in index",
};

// One text per CbContext, 0 to 50, in enum order.
constexpr std::array<const char*, 51> contextTexts = {
    "no context set",
    "creating new btree file",
    "opening btree file for read/write",
    "releasing all resources",
    "allocating buffer pool",
    "releasing buffer pool",
    "allocating control record",
    "reading control record",
    "writing control record",
    "making new control record",
    "validating arguments",
    "allocating a new tree",
    "releasing tree structure space",
    "getting item from leaf",
    "positioning to last leaf",
    "positioning to current leaf",
    "positioning to next key",
    "positioning to previous key",
    "physically closing file",
    "getting current key",
    "finding leaf containing key",
    "inserting key into node",
    "making first node in a tree",
    "getting unused or new empty block",
    "getting low path value",
    "deleting from empty tree",
    "deleting from unused block",
    "deleting key from node",
    "shifting keys to right sibling",
    "shifting keys to left sibling",
    "locating sub-tree containing key",
    "locating leaf at end of low path",
    "fixing right sibling pointer",
    "fixing left sibling pointer",
    "moving keys to right sibling",
    "moving keys to left sibling",
    "moving low path key to the right",
    "moving low path key to the left",
    "making new root node",
    "getting block number of right sibling",
    "getting block number of left sibling",
    "get key count from node",
    "re-syncronizing parent and child nodes",
    "swapping key in parent for new key",
    "checking for same parent",
    "checking node space",
    "removing unused keys in parent",
    "joining two nodes",
    "removing root node",
    "flushing btree to disk",
    "positioning to mark in index",
};

// The range is checked before indexing, so any int is accepted. For example, cberrorstr(23) or
// cberrorstr(-1) give "Unknown cbt error number". The texts are string literals and live for the
// whole program.
template <std::size_t N>
const char* lookup(const std::array<const char*, N>& table, int n, const char* unknown) {
    if (n < 0 || n >= static_cast<int>(N)) return unknown;
    return table[static_cast<std::size_t>(n)];
}

} // namespace

const char* cbfunctionstr(int function) {
    return lookup(functionNames, function, "Unknown cbt function number");
}

const char* cberrorstr(int error) {
    return lookup(errorTexts, error, "Unknown cbt error number");
}

const char* cbcontextstr(int context) {
    return lookup(contextTexts, context, "Unknown cbt context number");
}
