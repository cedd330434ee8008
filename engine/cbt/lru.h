// The LRU buffered file: block files read and written through one pool of buffers that are
// recycled least recently used first. Only the cbt layer uses it.
#pragma once

#include <cstdint>

struct BlockPool;
struct BlockFile;

// Codes of the buffered-file layer (lruerror).
enum LruError {
    LRU_OK = 0,
    LRU_BADPOOL = 1,
    LRU_MEMORY = 2,
    LRU_NOBUFFER = 3,
    LRU_IO = 4,
    LRU_LOCKED = 6,
    LRU_BLOCKSIZE = 7,
    LRU_BADFILE = 8,
};
extern int lruerror;

BlockPool* lrupoolcreate(int bufsize, int count);
int lrupooladd(BlockPool* pool, int n);
int lrupoolremove(BlockPool* pool, int n);
int lrupoolfree(BlockPool* pool);
int lrupoolcount(const BlockPool* pool);
int lrupoolbufsize(const BlockPool* pool);
// Buffers that are lent out at this moment; every operation of the tree ends with none.
int lrupoollocked(const BlockPool* pool);

BlockFile* lruopen(const char* name, BlockPool* pool);
int lruclose(BlockFile* file);
int lruflush(BlockFile* file);
// Forces what was written to the file to the disk (nothing to do when nothing was written
// since the last time). 1 / -1.
int lrusync(BlockFile* file);
// Takes the room for `blocks` more blocks after the file's block `last` (see filereserve).
// 1, 0 when the disk has not the room, -1 on another error.
int lrureserve(BlockFile* file, int32_t last, int blocks);
// Drops the file's changes still in buffers, unwritten, and writes nothing more to it until
// it is closed: every later write of its blocks is let go. For a file whose writing failed,
// so that the disk keeps what it last had.
void lrudiscard(BlockFile* file);
int lrublocksize(const BlockFile* file);
// Writes the images of count blocks from block `from` on in one write, as buffers of the
// pool do not hold them (the blocks a run at the file's end gathered). 1, or -1 with
// lruerror set.
int lruwriterun(BlockFile* file, int32_t from, int count, const uint8_t* images);
// Size of the file on disk in bytes, or -1.
int64_t lrufilesize(const BlockFile* file);
// With `checked` given, it is told whether the block carries the sound mark (below).
uint8_t* lrugetblock(BlockFile* file, int32_t block, bool* checked = nullptr);
// The current bytes of a block without lending it: its buffer when the pool holds it, else
// the block as it lies in the file's mapping; null when neither can show it. For walks that
// only read: the bytes may be read only inside platform::filemapguard, and only until the
// next call on the pool. The pool's order of use is left as it is.
const uint8_t* lrupeekblock(BlockFile* file, int32_t block);
uint8_t* lrunewblock(BlockFile* file, int32_t block);
int lruputblock(BlockFile* file, uint8_t* data, int writenow);
int lrureleaseblock(BlockFile* file, uint8_t* data);

// A mark the tree code may set on a lent block once it has judged the contents sound; it
// is cleared whenever the block is read from the disk or assigned afresh. Changes the tree
// code itself makes keep a node sound, so handing a block back as changed keeps the mark.
void lrusetchecked(BlockFile* file, const uint8_t* data);
