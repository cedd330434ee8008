// The cbt layer: one ordered set of (key, item) entries per B+tree file, read and changed
// through tree handles, with blocks held in one process-wide pool of buffers.
//
// Results (CbResult): CB_OK, CB_FAILED (cberror/cbcontext say why), CB_BEFORE_FIRST and
// CB_AFTER_LAST for a cursor off either end; finds return CB_FOUND or CB_NEXT_KEY (cursor on
// the next entry). Nothing here prints; the codes are for the caller to report.
#pragma once

#include <cstdint>

// Compares two keys and returns -1, 0 or 1. A null compare means the default one
// (ASCII letters compared without regard to case, unsigned bytes, shorter key first).
using CbCompare = int (*)(const void* key1, int len1, const void* key2, int len2);

struct TreeHandle;

// Results of the operations.
enum CbResult : int {
    CB_OK = 1,
    CB_FAILED = -1,       // cberror and cbcontext say why
    CB_BEFORE_FIRST = -2, // the cursor is before the first entry
    CB_AFTER_LAST = -3,   // the cursor is after the last entry
    CB_FOUND = 2,         // a find met the key
    CB_NEXT_KEY = 3,      // a find stopped on the next entry
};

// Operation numbers, as cbfunction holds them.
enum CbFunction : int16_t {
    CBF_NONE = 0,
    CBF_INIT = 1,
    CBF_EXIT = 2,
    CBF_CLOSE = 3,
    CBF_CREATE = 4,
    CBF_FLUSH = 5,
    CBF_OPEN = 6,
    CBF_HEAD = 7,
    CBF_TAIL = 8,
    CBF_NEXT = 9,
    CBF_PREV = 10,
    CBF_CURR = 11,
    CBF_KEY = 12,
    CBF_KEYLEN = 13,
    CBF_INSERT = 14,
    CBF_DELETE = 15,
    CBF_MODIFY = 16,
    CBF_FIND = 17,
    CBF_FINDITEM = 18,
    CBF_MARK = 19,
    CBF_FINDMARK = 20,
    CBF_BUFCNT = 21,
    CBF_BUFSIZE = 22,
    CBF_ADDBUFS = 23,
    CBF_RMBUFS = 24,
    CBF_DEPTH = 25,
    CBF_BLKSIZE = 26,
};

// Error codes, as cberror holds them.
enum CbError : int16_t {
    CBE_NOERROR = 0,
    CBE_CREATE = 1,       // cannot create a btree file
    CBE_OPEN = 2,         // cannot open a btree file
    CBE_NOPOOL = 3,       // no buffer pool
    CBE_POOL = 4,         // buffer pool error
    CBE_MEMORY = 5,       // out of memory
    CBE_GETBLOCK = 6,     // error getting disk block
    CBE_NEWBLOCK = 7,     // error getting empty block
    CBE_PUTBLOCK = 8,     // error putting disk block
    CBE_RELEASEBLOCK = 9, // error releasing disk block
    CBE_FLUSH = 10,       // error flushing blocks to disk
    CBE_LRUCLOSE = 11,    // error closing LRU buffered file
    CBE_PARITY = 12,      // control record parity error
    CBE_BLOCKSIZE = 13,   // btree block size error
    CBE_BADCONTROL = 14,  // invalid control record pointer
    CBE_BADTREE = 15,     // invalid tree pointer
    CBE_BADCURSOR = 16,   // invalid block or index cursor
    CBE_DUPKEY = 17,      // duplicate key not allowed
    CBE_DUPPAIR = 18,     // duplicate key/item pair
    CBE_EMPTY = 19,       // tree has no index entries
    CBE_CORRUPT = 20,     // node in tree is corrupted
    CBE_NOTFOUND = 21,    // key not found
    CBE_NOMARK = 22,      // no mark in index
};

// Context codes (the step that failed), as cbcontext holds them.
enum CbContext : int16_t {
    CBC_NONE = 0,
    CBC_CREATEFILE = 1,
    CBC_OPENFILE = 2,
    CBC_RELEASEALL = 3,
    CBC_ALLOCPOOL = 4,
    CBC_RELEASEPOOL = 5,
    CBC_ALLOCCONTROL = 6,
    CBC_READCONTROL = 7,
    CBC_WRITECONTROL = 8,
    CBC_NEWCONTROL = 9,
    CBC_ARGUMENTS = 10,
    CBC_ALLOCTREE = 11,
    CBC_RELEASETREE = 12,
    CBC_GETITEM = 13,
    CBC_LASTLEAF = 14,
    CBC_CURRLEAF = 15,
    CBC_NEXTKEY = 16,
    CBC_PREVKEY = 17,
    CBC_CLOSEFILE = 18,
    CBC_CURRKEY = 19,
    CBC_FINDLEAF = 20,
    CBC_INSERTKEY = 21,
    CBC_FIRSTNODE = 22,
    CBC_GETBLOCK = 23,
    CBC_LOWPATHVALUE = 24,
    CBC_DELETEEMPTY = 25,
    CBC_DELETEUNUSED = 26,
    CBC_DELETEKEY = 27,
    CBC_SHIFTRIGHT = 28,
    CBC_SHIFTLEFT = 29,
    CBC_SUBTREE = 30,
    CBC_LOWPATHLEAF = 31,
    CBC_FIXRIGHT = 32,
    CBC_FIXLEFT = 33,
    CBC_MOVERIGHT = 34,
    CBC_MOVELEFT = 35,
    CBC_LOWKEYRIGHT = 36,
    CBC_LOWKEYLEFT = 37,
    CBC_NEWROOT = 38,
    CBC_RIGHTBLOCK = 39,
    CBC_LEFTBLOCK = 40,
    CBC_KEYCOUNT = 41,
    CBC_RESYNC = 42,
    CBC_SWAPKEY = 43,
    CBC_SAMEPARENT = 44,
    CBC_NODESPACE = 45,
    CBC_UNUSEDKEYS = 46,
    CBC_JOIN = 47,
    CBC_REMOVEROOT = 48,
    CBC_FLUSHTREE = 49,
    CBC_MARK = 50,
};

// Process-wide codes: the last operation entered, and the error and step of the last failure.
extern int16_t cbfunction;
extern int16_t cberror;
extern int16_t cbcontext;

// Engine and pool.
int cbinit(int bufcount, int bufsize);
int cbexit();
int cbbufcnt();
int cbbufsize();
int cbaddbufs(int n);
int cbrmbufs(int n);

// Files and handles.
TreeHandle* cbcreate(const char* name, CbCompare compare, int blocksize);
TreeHandle* cbopen(const char* name, CbCompare compare);
int cbclose(TreeHandle* tree);
int cbflush(TreeHandle* tree);
// cbflush, then the file forced to the disk, so that what the tree holds now survives a
// crash or a power cut. 1 / -1 (the flush's codes, or "error flushing blocks to disk").
int cbsync(TreeHandle* tree);
// Takes the disk room for `blocks` more blocks of the file, so that the file can grow by
// them whatever else fills the disk meanwhile. 1, 0 when the disk has not the room (nothing
// changed), -1 on another error.
int cbreserve(TreeHandle* tree, int blocks);
// Gives up the changes to the tree's file not yet written: nothing more reaches the file
// through any of its handles until they are closed, which then succeeds without writing.
// For a file whose writing failed: the disk keeps what it had before.
int cbdiscard(TreeHandle* tree);
int cbdepth(TreeHandle* tree);
int cbblksize(TreeHandle* tree);

// Positioning and reading at the cursor.
int cbhead(TreeHandle* tree, int32_t* item);
int cbtail(TreeHandle* tree, int32_t* item);
int cbnext(TreeHandle* tree, int32_t* item);
int cbprev(TreeHandle* tree, int32_t* item);
// Moves the cursor forward as up to `most` calls of cbnext would, a leaf at a time, stopping
// on the first entry whose key does not sort below `limit` (the cursor is left on it, as
// cbnext leaves it) or at the end of the tree. *below is the number of moves that landed on
// an entry below `limit`. CB_OK while the cursor is on an entry, CB_AFTER_LAST at the end,
// CB_FAILED (the cursor then on the last entry reached).
int cbskip(TreeHandle* tree, const void* limit, int limitlen, int most, int* below);
int cbcurr(TreeHandle* tree, int32_t* item);
int cbkey(TreeHandle* tree, void* buffer, int bufsize);
int cbkeylen(TreeHandle* tree, int* length);
int cbfind(TreeHandle* tree, const void* key, int keylen, int32_t* item);
int cbfinditem(TreeHandle* tree, const void* key, int keylen, int32_t* item);
int cbmark(TreeHandle* tree);
int cbfindmark(TreeHandle* tree, int32_t* item);

// Changes.
int cbinsert(TreeHandle* tree, const void* key, int keylen, int32_t item, int dupsallowed);
int cbdelete(TreeHandle* tree, const void* key, int keylen, int32_t item);
int cbmodify(TreeHandle* tree, const void* oldkey, int oldlen, int32_t olditem, const void* newkey,
             int newlen, int32_t newitem, int dupsallowed);

// Appending in order (index building): entries that sort after every entry of the tree,
// given in (key, item) order, laid into full nodes at the tree's right end instead of
// inserted one by one. Between start and end the tree is changed only through the
// appender; end writes the nodes it keeps to the file and frees it, also after a failure.
struct CbAppender;
CbAppender* cbappendstart(TreeHandle* tree); // null with the codes set
// CB_FAILED for an entry that does not sort after the last one ("duplicate key/item pair"
// when equal), and for every entry after a failure.
int cbappend(CbAppender* appender, const void* key, int keylen, int32_t item);
int cbappendend(CbAppender* appender);

// Texts of the codes; numbers out of range give a fixed "Unknown ..." text.
const char* cbfunctionstr(int function);
const char* cberrorstr(int error);
const char* cbcontextstr(int context);

// The default compare, exposed for callers that build on it.
int cbdefaultcompare(const void* key1, int len1, const void* key2, int len2);
