// Shared insides of the cbt layer: open files, handles, error recording, fetched blocks.
#pragma once

#include "engine/cbt/cbt.h"
#include "engine/cbt/lru.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cbt {

struct BtreeFile {
    int blocksize = 0;
    int32_t root = 0;
    int32_t last = 0;
    int32_t head = 0;
    int32_t tail = 0;
    int32_t freelist = 0;
    int depth = 0;
    int opens = 0;
    BlockFile* file = nullptr;
    std::string name;
};

// A position in the tree, its state as the operations report it: CB_OK on (block, index),
// CB_BEFORE_FIRST, CB_AFTER_LAST; a mark that was never set has state markUnset.
constexpr int markUnset = -1;
struct Cursor {
    int state = CB_BEFORE_FIRST;
    int32_t block = -1;
    int index = -1;
};

} // namespace cbt

struct TreeHandle {
    cbt::BtreeFile* bt = nullptr;
    CbCompare compare = nullptr;
    cbt::Cursor cursor;
    cbt::Cursor mark{cbt::markUnset, -1, -1};
    // The last insertion through this handle went past the last entry of every node on its
    // way down (keys arriving in order): the next one tries each node's end first.
    bool appending = false;
};

namespace cbt {

// Engine state.
extern BlockPool* pool;
extern std::vector<TreeHandle*> handles;
extern std::vector<BtreeFile*> btfiles;

// Every operation starts with enter(): it names the operation and arms fail() so that the
// first failing step of the operation records the codes and later clean-up cannot.
void enter(CbFunction f, bool clearCodes);
void fail(CbError e, CbContext c);
bool failed();
// Arms fail() for work that is not a numbered operation (the structural check).
void armFail();

// Checks a handle and its file; on failure records the codes and returns false.
bool valid(TreeHandle* t);

int keyLimit(const BtreeFile* bt);

// A fetched block that is handed back when it goes out of scope: as changed once dirty()
// was called, unchanged otherwise.
class Block {
  public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block(Block&& o) noexcept { *this = std::move(o); }
    Block& operator=(Block&& o) noexcept;
    ~Block() { done(CBC_NONE); }

    // Fetches block n; a failure records (error getting disk block, ctx).
    bool get(BtreeFile* bt, int32_t n, CbContext ctx, bool* checked = nullptr);
    // Takes a zero-filled buffer for block n without reading it.
    bool fresh(BtreeFile* bt, int32_t n, CbContext ctx);
    // Hands the block back; a failure records the matching code with ctx.
    bool done(CbContext ctx) { return data_ ? release(ctx) : true; }
    bool writeNow(CbContext ctx);
    void dirty() { changed_ = true; }

    uint8_t* data() const { return data_; }
    int32_t number() const { return number_; }
    explicit operator bool() const { return data_ != nullptr; }

  private:
    bool release(CbContext ctx);

    BtreeFile* bt_ = nullptr;
    uint8_t* data_ = nullptr;
    int32_t number_ = 0;
    bool changed_ = false;
};

// Block allocation: a locked block taken from the free list or the end of the file.
bool allocblock(BtreeFile* bt, Block& out, CbContext ctx);
// Puts a block on the free list (caller has unlinked it); the block is marked changed.
void freeblock(BtreeFile* bt, Block& b);

// Handles whose cursors and marks must follow changes to this file.
template <typename F> void forEachCursor(BtreeFile* bt, F f) {
    for (TreeHandle* h : handles) {
        if (h->bt != bt) continue;
        f(h->cursor);
        f(h->mark);
    }
}

} // namespace cbt
