// Replacing a file as a whole: a patched copy is written beside it and renamed over it, so
// that a reader (or a crash) sees either the old file or the new one, never a mixture, and
// a program running from the old file keeps running from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Whether path names a regular file this process may replace: one it may write by its
// permissions (an executable that is running counts, although it cannot be opened for
// writing) in a directory that takes a new file. false with errno set otherwise
// (EISDIR for a directory).
bool filereplaceable(const char* path);

// Replaces the file at path (a symbolic link is followed, and stays) by a copy of the open
// file `from`, the same file opened for reading, in which the n bytes at offset are taken
// from data. The copy gets the file's owner, group and mode bits and reaches the disk
// before it is renamed over the old one. 0, or -1 with errno set and the file untouched.
int filereplacepatched(const char* path, int from, int64_t offset, const void* data, size_t n);

} // namespace platform
