// Reading an open file through a memory mapping, for callers that read many small pieces of
// one file (the block files of the tree layer): a read inside the file is then a copy from
// the system's file cache instead of a system call each time. Writes still go through
// filewrite, which the mapping sees at once (both reach the same cached pages).
//
// A read the mapping cannot serve goes to fileread, which then reports it as it always does:
// a range past the end of the file, a file that could not be mapped, or a page the disk
// cannot deliver (the fault is caught and the read repeated through fileread). The mapping
// follows the file as it grows; a file shortened or recreated through fileio while mapped is
// noticed, so the mapping never reads past its end. Other programs must not shorten a file
// while it is mapped (the engine's files are not shared with other programs).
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
// Unmaps; the handle stays open.
void filemapclose(FileMap* map);

// Called by fileio when it has shortened the file open as `handle` to `size` bytes (a
// truncation, or a create over an existing file): every mapping of that file stops short
// of the new end.
void filemapshortened(int handle, int64_t size);

} // namespace platform
