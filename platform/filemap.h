// Reading and rewriting an open file through a memory mapping, for callers that move many
// small pieces of one file (the block files of the tree layer): a read or a rewrite inside
// the file is then a copy to or from the system's file cache instead of a system call each
// time. The mapping and fileread/filewrite see each other's changes at once (they reach the
// same cached pages), and both are on the disk after filesync.
//
// What the mapping cannot serve goes to fileread or filewrite, which then report it as they
// always do: a range past the end of the file (so a file only ever grows through
// filewrite, which reports a full disk), a file that could not be mapped, a page the disk
// cannot deliver or take (the fault is caught and the call repeated through fileio), and
// every write while a test hook on filewrite is set. The mapping follows the file as it
// grows; a file shortened or recreated through fileio while mapped is noticed, so the
// mapping never reaches past its end. Other programs must not shorten a file while it is
// mapped (the engine's files are not shared with other programs).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct FileMap;

// Maps the open file `handle` for reading. Returns null only when out of memory; a file that
// cannot be mapped gives a FileMap whose reads all go to fileread.
FileMap* filemapopen(int handle);
// Reads up to n bytes at offset, as fileread(handle, offset, buf, n) does.
long filemapread(FileMap* map, int64_t offset, void* buf, size_t n);
// Writes n bytes at offset, as filewrite(handle, offset, buf, n) does.
long filemapwrite(FileMap* map, int64_t offset, const void* buf, size_t n);
// The bytes [offset, offset + n) of the file as they lie in the mapping, without a copy, or
// null when they are not known to lie inside the file (or it could not be mapped). They may
// be read only inside filemapguard, and only until the file is next shortened.
const uint8_t* filemapview(FileMap* map, int64_t offset, size_t n);
// Asks for the bytes [offset, offset + n) to be brought near the processor ahead of a read
// of them; nothing for bytes not known to lie inside the file. Never faults.
void filemapprefetch(FileMap* map, int64_t offset, size_t n);
// Runs work(context) with faults on mapped pages caught: false when one cut the work short.
// The work must hold nothing that needs undoing when cut short (no allocation, no lock).
bool filemapguard(void (*work)(void*), void* context);
// Unmaps; the handle stays open.
void filemapclose(FileMap* map);

// Called by fileio when it has shortened the file open as `handle` to `size` bytes (a
// truncation, or a create over an existing file): every mapping of that file stops short
// of the new end.
void filemapshortened(int handle, int64_t size);

} // namespace platform
