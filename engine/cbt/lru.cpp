// Buffer pool and block files. Buffers sit on one list from most to least recently used;
// a hash from (file, block) and one from data area to buffer keep lookups cheap when the
// pool is grown to thousands of buffers.
#include "engine/cbt/lru.h"

#include "platform/fileio.h"
#include "platform/filemap.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

int lruerror = 0;

namespace {

// One cache line each: the list and lookup work of a large pool touches many records.
struct alignas(64) PoolBuffer {
    BlockPool* pool = nullptr;
    PoolBuffer* more = nullptr; // toward the most recently used end
    PoolBuffer* less = nullptr; // toward the least recently used end
    int lock = 0;
    int handle = -1;
    int32_t block = -1;
    int blocksize = 0;
    bool dirty = false;
    // The tree code has judged the block's contents sound. Only the disk can bring damage
    // in, so the mark holds until the block is read anew or reassigned.
    bool checked = false;
    uint8_t* data = nullptr;
    PoolBuffer* chain = nullptr; // next buffer in the same lookup bucket
};

// Each data area is preceded by a pointer to its buffer, so a lent block finds its buffer
// without a search.
constexpr size_t kBack = 16;

} // namespace

struct BlockPool {
    int bufsize = 0;
    int count = 0;
    PoolBuffer* mru = nullptr;
    PoolBuffer* lru = nullptr;
    // Buffers that hold a block, hashed by (file handle, block number); chained through
    // PoolBuffer::chain. Kept at least twice as many buckets as buffers.
    std::vector<PoolBuffer*> buckets;
    size_t mask = 0; // buckets.size() - 1, kept at hand for every lookup
    // Buffer records are carved from slabs, side by side, rather than one allocation each
    // next to its data area; `spare` holds the records not in use and has room for all.
    std::vector<PoolBuffer*> slabs;
    std::vector<PoolBuffer*> spare;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() {
        for (PoolBuffer* slab : slabs)
            delete[] slab;
    }
};

struct BlockFile {
    int handle = -1;
    platform::FileMap* map = nullptr; // blocks are read and written back through it
    BlockPool* pool = nullptr;
    int blocksize = 0;
    bool unsynced = false;  // written since the last sync
    bool discarded = false; // writes are let go (lrudiscard)
};

namespace {

std::vector<BlockPool*> pools;
std::vector<BlockFile*> files;

// The last pool and file found on their lists; every block operation checks its file, and
// nearly always the same one, so that one is recognised without a search. Cleared when the
// pool or file goes away.
const BlockPool* lastPool = nullptr;
const BlockFile* lastFile = nullptr;

// The searches stay out of line so that the common case, the last pool or file again,
// costs one compare where it is used.
[[gnu::noinline]] bool findPool(const BlockPool* p) {
    if (std::find(pools.begin(), pools.end(), p) == pools.end()) return false;
    lastPool = p;
    return true;
}
[[gnu::noinline]] bool findFile(const BlockFile* f) {
    if (std::find(files.begin(), files.end(), f) == files.end()) return false;
    lastFile = f;
    return true;
}
inline bool knownPool(const BlockPool* p) {
    return (p && p == lastPool) || findPool(p);
}
inline bool knownFile(const BlockFile* f) {
    return (f && f == lastFile) || findFile(f);
}

inline size_t bucketOf(const BlockPool* p, int handle, int32_t block) {
    uint64_t k =
        (static_cast<uint64_t>(static_cast<uint32_t>(handle)) << 32) | static_cast<uint32_t>(block);
    k *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(k >> 32) & p->mask;
}

void unlinkBuffer(BlockPool* p, PoolBuffer* b) {
    if (b->more)
        b->more->less = b->less;
    else
        p->mru = b->less;
    if (b->less)
        b->less->more = b->more;
    else
        p->lru = b->more;
    b->more = b->less = nullptr;
}

void pushMru(BlockPool* p, PoolBuffer* b) {
    b->less = p->mru;
    b->more = nullptr;
    if (p->mru) p->mru->more = b;
    p->mru = b;
    if (!p->lru) p->lru = b;
}

void pushLru(BlockPool* p, PoolBuffer* b) {
    b->more = p->lru;
    b->less = nullptr;
    if (p->lru) p->lru->less = b;
    p->lru = b;
    if (!p->mru) p->mru = b;
}

inline void touch(BlockPool* p, PoolBuffer* b) {
    if (p->mru == b) return;
    unlinkBuffer(p, b);
    pushMru(p, b);
}

inline PoolBuffer* findHeld(BlockPool* p, int handle, int32_t block) {
    for (PoolBuffer* b = p->buckets[bucketOf(p, handle, block)]; b; b = b->chain)
        if (b->handle == handle && b->block == block) return b;
    return nullptr;
}

void hold(BlockPool* p, PoolBuffer* b) {
    PoolBuffer*& head = p->buckets[bucketOf(p, b->handle, b->block)];
    b->chain = head;
    head = b;
}

void unhold(BlockPool* p, PoolBuffer* b) {
    for (PoolBuffer** at = &p->buckets[bucketOf(p, b->handle, b->block)]; *at; at = &(*at)->chain) {
        if (*at == b) {
            *at = b->chain;
            b->chain = nullptr;
            return;
        }
    }
}

// Grows the bucket array to keep chains short as buffers are added.
bool sizeBuckets(BlockPool* p, int buffers) {
    size_t want = 16;
    while (want < static_cast<size_t>(buffers) * 2)
        want *= 2;
    if (want <= p->buckets.size()) return true;
    std::vector<PoolBuffer*> fresh;
    try {
        fresh.assign(want, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    p->buckets.swap(fresh);
    p->mask = p->buckets.size() - 1;
    for (PoolBuffer* b = p->mru; b; b = b->less)
        if (b->handle != -1) hold(p, b);
    return true;
}

// The open file of the handle a buffer holds (a few files are open at most).
BlockFile* fileOf(int handle) {
    for (BlockFile* f : files)
        if (f->handle == handle) return f;
    return nullptr;
}

bool writeBuffer(PoolBuffer* b) {
    const int64_t offset = static_cast<int64_t>(b->block) * b->blocksize;
    const auto size = static_cast<size_t>(b->blocksize);
    BlockFile* f = fileOf(b->handle);
    if (f && f->discarded) return true;
    if (f) f->unsynced = true; // even a failed write may have changed the file
    const long n = f ? platform::filemapwrite(f->map, offset, b->data, size)
                     : platform::filewrite(b->handle, offset, b->data, size);
    return n == b->blocksize;
}

void empty(BlockPool* p, PoolBuffer* b) {
    if (b->handle != -1) unhold(p, b);
    b->handle = -1;
    b->block = -1;
    b->blocksize = 0;
    b->dirty = false;
    b->checked = false;
}

constexpr int kSlab = 256;

PoolBuffer* newRecord(BlockPool* p) {
    if (p->spare.empty()) {
        auto* slab = new (std::nothrow) PoolBuffer[kSlab];
        if (!slab) return nullptr;
        try {
            p->spare.reserve((p->slabs.size() + 1) * kSlab);
            p->slabs.push_back(slab);
        } catch (const std::bad_alloc&) {
            delete[] slab;
            return nullptr;
        }
        for (int i = kSlab - 1; i >= 0; --i)
            p->spare.push_back(slab + i);
    }
    PoolBuffer* b = p->spare.back();
    p->spare.pop_back();
    *b = PoolBuffer{};
    return b;
}

PoolBuffer* makeBuffer(BlockPool* p) {
    PoolBuffer* b = newRecord(p);
    if (!b) return nullptr;
    auto* raw = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(p->bufsize) + kBack, 1));
    if (!raw) {
        p->spare.push_back(b);
        return nullptr;
    }
    std::memcpy(raw, &b, sizeof b);
    b->data = raw + kBack;
    b->pool = p;
    return b;
}

void destroyBuffer(BlockPool* p, PoolBuffer* b) {
    empty(p, b);
    std::free(b->data - kBack);
    p->spare.push_back(b); // never grows: it has room for every record of every slab
}

// The least recently used buffer nobody holds, written first when dirty. A dirty buffer
// whose write fails is passed over (it keeps its block) and noted as an I/O error.
PoolBuffer* takeVictim(BlockPool* p) {
    for (PoolBuffer* b = p->lru; b; b = b->more) {
        if (b->lock != 0) continue;
        if (b->dirty && !writeBuffer(b)) {
            lruerror = LRU_IO;
            continue;
        }
        empty(p, b);
        return b;
    }
    lruerror = LRU_NOBUFFER;
    return nullptr;
}

// The buffer of a block lent out from this file's pool, or null.
PoolBuffer* lent(BlockFile* f, const uint8_t* data) {
    if (!data) return nullptr;
    PoolBuffer* b = nullptr;
    std::memcpy(&b, data - kBack, sizeof b);
    if (!b || b->data != data || b->pool != f->pool) return nullptr;
    if (b->handle != f->handle || b->lock <= 0) return nullptr;
    return b;
}

// The buffer of a block being handed back, with its lock released; null, with the code set,
// when the file is not open or the block was not lent out.
PoolBuffer* handback(BlockFile* file, const uint8_t* data) {
    lruerror = LRU_OK;
    if (!knownFile(file)) {
        lruerror = LRU_BADFILE;
        return nullptr;
    }
    PoolBuffer* b = lent(file, data);
    if (!b) {
        lruerror = LRU_BADPOOL;
        return nullptr;
    }
    --b->lock;
    return b;
}

} // namespace

BlockPool* lrupoolcreate(int bufsize, int count) {
    lruerror = LRU_OK;
    auto* p = new (std::nothrow) BlockPool;
    if (!p || bufsize <= 0 || count < 0) {
        delete p;
        lruerror = LRU_MEMORY;
        return nullptr;
    }
    p->bufsize = bufsize;
    if (!sizeBuckets(p, count)) {
        delete p;
        lruerror = LRU_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        PoolBuffer* b = makeBuffer(p);
        if (!b) {
            while (p->mru) {
                PoolBuffer* v = p->mru;
                unlinkBuffer(p, v);
                destroyBuffer(p, v);
            }
            delete p;
            lruerror = LRU_MEMORY;
            return nullptr;
        }
        pushLru(p, b);
        ++p->count;
    }
    pools.push_back(p);
    return p;
}

int lrupooladd(BlockPool* pool, int n) {
    lruerror = LRU_OK;
    if (!knownPool(pool)) {
        lruerror = LRU_BADPOOL;
        return 0;
    }
    int added = 0;
    if (n > 0 && !sizeBuckets(pool, pool->count + n)) {
        lruerror = LRU_MEMORY;
        return 0;
    }
    for (; added < n; ++added) {
        PoolBuffer* b = makeBuffer(pool);
        if (!b) {
            lruerror = LRU_MEMORY;
            break;
        }
        pushLru(pool, b);
        ++pool->count;
    }
    return added;
}

int lrupoolremove(BlockPool* pool, int n) {
    lruerror = LRU_OK;
    if (!knownPool(pool)) {
        lruerror = LRU_BADPOOL;
        return 0;
    }
    int removed = 0;
    for (; removed < n; ++removed) {
        PoolBuffer* b = takeVictim(pool);
        if (!b) break;
        unlinkBuffer(pool, b);
        destroyBuffer(pool, b);
        --pool->count;
    }
    return removed;
}

int lrupoolfree(BlockPool* pool) {
    lruerror = LRU_OK;
    if (!knownPool(pool)) {
        lruerror = LRU_BADPOOL;
        return -1;
    }
    int result = 1;
    while (pool->mru) {
        PoolBuffer* b = pool->mru;
        if (b->dirty && !writeBuffer(b)) {
            lruerror = LRU_IO;
            result = -1;
        }
        unlinkBuffer(pool, b);
        destroyBuffer(pool, b);
    }
    pools.erase(std::find(pools.begin(), pools.end(), pool));
    if (lastPool == pool) lastPool = nullptr;
    delete pool;
    return result;
}

int lrupoolcount(const BlockPool* pool) {
    return knownPool(pool) ? pool->count : 0;
}
int lrupoolbufsize(const BlockPool* pool) {
    return knownPool(pool) ? pool->bufsize : 0;
}

int lrupoollocked(const BlockPool* pool) {
    if (!knownPool(pool)) return 0;
    int n = 0;
    for (const PoolBuffer* b = pool->mru; b; b = b->less)
        if (b->lock > 0) ++n;
    return n;
}

BlockFile* lruopen(const char* name, BlockPool* pool) {
    lruerror = LRU_OK;
    if (!knownPool(pool)) {
        lruerror = LRU_BADPOOL;
        return nullptr;
    }
    const int h = platform::fileopen(name, platform::FileMode::ReadWrite);
    if (h < 0) {
        lruerror = LRU_IO;
        return nullptr;
    }
    uint8_t size[2];
    if (platform::fileread(h, 0, size, 2) != 2) {
        platform::fileclose(h);
        lruerror = LRU_IO;
        return nullptr;
    }
    const int blocksize = size[0] | (size[1] << 8);
    if (blocksize > pool->bufsize) {
        platform::fileclose(h);
        lruerror = LRU_BLOCKSIZE;
        return nullptr;
    }
    auto* f = new (std::nothrow) BlockFile;
    platform::FileMap* map = f ? platform::filemapopen(h) : nullptr;
    if (!map) {
        delete f;
        platform::fileclose(h);
        lruerror = LRU_MEMORY;
        return nullptr;
    }
    f->handle = h;
    f->map = map;
    f->pool = pool;
    f->blocksize = blocksize;
    files.push_back(f);
    return f;
}

int lruflush(BlockFile* file) {
    lruerror = LRU_OK;
    if (!knownFile(file)) {
        lruerror = LRU_BADFILE;
        return -1;
    }
    int result = 1;
    for (PoolBuffer* b = file->pool->mru; b; b = b->less) {
        if (b->handle != file->handle || !b->dirty) continue;
        if (writeBuffer(b)) {
            b->dirty = false;
        } else {
            lruerror = LRU_IO;
            result = -1;
        }
    }
    return result;
}

int lrusync(BlockFile* file) {
    lruerror = LRU_OK;
    if (!knownFile(file)) {
        lruerror = LRU_BADFILE;
        return -1;
    }
    if (!file->unsynced || file->discarded) return 1;
    if (platform::filesync(file->handle) != 0) {
        lruerror = LRU_IO;
        return -1;
    }
    file->unsynced = false;
    return 1;
}

int lrureserve(BlockFile* file, int32_t last, int blocks) {
    lruerror = LRU_OK;
    if (!knownFile(file)) {
        lruerror = LRU_BADFILE;
        return -1;
    }
    const int64_t from = (static_cast<int64_t>(last) + 1) * file->blocksize;
    if (platform::filereserve(file->handle, from, static_cast<int64_t>(blocks) * file->blocksize) ==
        0)
        return 1;
    lruerror = LRU_IO;
    return errno == ENOSPC || errno == EDQUOT ? 0 : -1;
}

void lrudiscard(BlockFile* file) {
    if (!knownFile(file)) return;
    for (PoolBuffer* b = file->pool->mru; b; b = b->less)
        if (b->handle == file->handle && b->lock == 0) empty(file->pool, b);
    file->discarded = true;
}

int lruclose(BlockFile* file) {
    if (!knownFile(file)) {
        lruerror = LRU_BADFILE;
        return -1;
    }
    int result = lruflush(file);
    const int code = lruerror;
    for (PoolBuffer* b = file->pool->mru; b; b = b->less) {
        if (b->handle != file->handle) continue;
        if (b->lock > 0) {
            result = -1;
            lruerror = LRU_LOCKED;
            b->lock = 0;
        }
        empty(file->pool, b);
    }
    if (result == -1 && lruerror == LRU_OK) lruerror = code;
    platform::filemapclose(file->map);
    if (platform::fileclose(file->handle) != 0) {
        result = -1;
        lruerror = LRU_IO;
    }
    files.erase(std::find(files.begin(), files.end(), file));
    if (lastFile == file) lastFile = nullptr;
    delete file;
    return result;
}

int lrublocksize(const BlockFile* file) {
    return knownFile(file) ? file->blocksize : 0;
}

int lruwriterun(BlockFile* file, int32_t from, int count, const uint8_t* images) {
    lruerror = LRU_OK;
    if (!knownFile(file)) {
        lruerror = LRU_BADFILE;
        return -1;
    }
    if (from < 0 || count < 1 || !images) {
        lruerror = LRU_IO;
        return -1;
    }
    if (file->discarded) return 1;
    // A buffer still holding one of these blocks would hand out what the file no longer has.
    for (int i = 0; i < count; ++i)
        if (PoolBuffer* b = findHeld(file->pool, file->handle, from + i); b && b->lock == 0)
            empty(file->pool, b);
    file->unsynced = true; // even a failed write may have changed the file
    const size_t size = static_cast<size_t>(count) * static_cast<size_t>(file->blocksize);
    const int64_t offset = static_cast<int64_t>(from) * file->blocksize;
    if (platform::filemapwrite(file->map, offset, images, size) != static_cast<long>(size)) {
        lruerror = LRU_IO;
        return -1;
    }
    return 1;
}

int64_t lrufilesize(const BlockFile* file) {
    return knownFile(file) ? platform::filesize(file->handle) : -1;
}

namespace {
// A miss: the block is read into the least recently used free buffer. Kept out of line so
// that a hit, by far the common case, runs without its setup.
[[gnu::noinline]] PoolBuffer* readIn(BlockFile* file, BlockPool* p, int32_t block) {
    if (block < 0) {
        lruerror = LRU_IO;
        return nullptr;
    }
    PoolBuffer* b = takeVictim(p);
    if (!b) return nullptr;
    const int64_t offset = static_cast<int64_t>(block) * file->blocksize;
    if (platform::filemapread(file->map, offset, b->data, static_cast<size_t>(file->blocksize)) !=
        file->blocksize) {
        lruerror = LRU_IO;
        return nullptr;
    }
    b->handle = file->handle;
    b->block = block;
    b->blocksize = file->blocksize;
    b->dirty = false;
    b->checked = false;
    hold(p, b);
    return b;
}
} // namespace

uint8_t* lrugetblock(BlockFile* file, int32_t block, bool* checked) {
    lruerror = LRU_OK;
    if (!knownFile(file)) {
        lruerror = LRU_BADFILE;
        return nullptr;
    }
    BlockPool* p = file->pool;
    if (!knownPool(p)) {
        lruerror = LRU_BADPOOL;
        return nullptr;
    }
    PoolBuffer* b = findHeld(p, file->handle, block);
    if (!b) {
        b = readIn(file, p, block);
        if (!b) return nullptr;
    }
    ++b->lock;
    touch(p, b);
    if (checked) *checked = b->checked;
    return b->data;
}

const uint8_t* lrupeekblock(BlockFile* file, int32_t block) {
    if (!knownFile(file) || !knownPool(file->pool) || block < 0) return nullptr;
    if (const PoolBuffer* b = findHeld(file->pool, file->handle, block)) return b->data;
    const int64_t offset = static_cast<int64_t>(block) * file->blocksize;
    return platform::filemapview(file->map, offset, static_cast<size_t>(file->blocksize));
}

uint8_t* lrunewblock(BlockFile* file, int32_t block) {
    lruerror = LRU_OK;
    if (!knownFile(file)) {
        lruerror = LRU_BADFILE;
        return nullptr;
    }
    BlockPool* p = file->pool;
    PoolBuffer* b = findHeld(p, file->handle, block);
    if (b) {
        // The block is already in a buffer: reuse it rather than hold it twice.
        if (b->lock > 0) {
            lruerror = LRU_NOBUFFER;
            return nullptr;
        }
    } else {
        b = takeVictim(p);
        if (!b) return nullptr;
        b->handle = file->handle;
        b->block = block;
        b->blocksize = file->blocksize;
        hold(p, b);
    }
    std::memset(b->data, 0, static_cast<size_t>(p->bufsize));
    b->dirty = false;
    b->checked = false;
    ++b->lock;
    touch(p, b);
    return b->data;
}

int lruputblock(BlockFile* file, uint8_t* data, int writenow) {
    PoolBuffer* b = handback(file, data);
    if (!b) return -1;
    int result = 1;
    if (writenow) {
        if (writeBuffer(b)) {
            b->dirty = false;
        } else {
            b->dirty = true; // still owed to the disk
            lruerror = LRU_IO;
            result = -1;
        }
    } else {
        b->dirty = true;
    }
    touch(file->pool, b);
    return result;
}

int lrureleaseblock(BlockFile* file, uint8_t* data) {
    PoolBuffer* b = handback(file, data);
    if (!b) return -1;
    touch(file->pool, b);
    return 1;
}

void lrusetchecked(BlockFile* file, const uint8_t* data) {
    if (PoolBuffer* b = lent(file, data)) b->checked = true;
}
