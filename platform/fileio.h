// Plain binary file services over POSIX descriptors: the equivalent of the PC's create,
// open, read, write, seek, close, delete, rename and existence test. Paths here are Linux
// paths; the PC name space that maps drive-letter names onto them lives in pcnames.h.
//
// Every call returns -1 (or false) on failure and leaves errno as the system set it.
// Reads and writes take an explicit offset, so no call depends on a shared file position.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

enum class FileMode { ReadOnly, ReadWrite };

// Opens an existing file. Returns a handle (>= 0) or -1.
int fileopen(const char* path, FileMode mode);
// Creates a file for reading and writing, truncating one that exists. Handle or -1.
int filecreate(const char* path);
// Creates a file only when no file of that name exists. Handle or -1 (EEXIST when it does).
int filecreatenew(const char* path);
int fileclose(int handle);

// Reads up to n bytes at offset; returns the count read (short at end of file) or -1.
long fileread(int handle, int64_t offset, void* buf, size_t n);
// Writes n bytes at offset; returns the count written or -1. A count below n is a short
// write (a full disk), which callers treat as a failure.
long filewrite(int handle, int64_t offset, const void* buf, size_t n);
// Size of the open file in bytes, or -1.
int64_t filesize(int handle);
// One state of a file: which file it is, its size and the time its bytes last changed.
// Equal stamps taken at two moments: the same file, its bytes unchanged in between.
struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, changed = 0; // changed in nanoseconds
    bool operator==(const FileStamp&) const = default;
};
bool filestamp(int handle, FileStamp& stamp);
int filetruncate(int handle, int64_t size);
// Forces written data to the device.
int filesync(int handle);
// Forces a directory's entries (files made, renamed or removed in it) to the device.
int filesyncdir(const char* path);
// Makes sure the bytes [offset, offset + n) of the file can be written without the disk
// running out: the room is taken for the file now, its size unchanged (where the file
// system cannot do that, its free space is checked instead). -1 with errno ENOSPC when the
// room is not there.
int filereserve(int handle, int64_t offset, int64_t n);

// Advisory locks on an open file, held until it is closed or the process ends (so a crash
// never leaves one behind). One exclusive or any number of shared holders at a time; a
// lock that another holder stands in the way of is refused at once (-1, errno EWOULDBLOCK).
enum class FileLock { Shared, Exclusive };
int filelock(int handle, FileLock kind);

int fileremove(const char* path);
int filerename(const char* from, const char* to);
bool fileexists(const char* path);

// Test seam: when set, every filewrite first asks the hook. The hook returns
// fileWriteGoesThrough to let the write happen, -1 to make it fail with errno EIO, or a
// count below n for a short write (only that many bytes reach the file, as on a full
// disk). Tests use it to make the disk fail at a chosen write.
constexpr long fileWriteGoesThrough = -2;
using FileWriteHook = long (*)(int handle, int64_t offset, size_t n);
void setfilewritehook(FileWriteHook hook);
// Whether a hook or a watch is set: writers that can bypass filewrite then go through it.
bool filewritehooked();

// Test seam: when set, every fileremove and filerename first asks the hook, with the
// file's path and, for a rename, its new path (else null). 0 lets the call happen; an errno
// value makes it fail with that error, the files left as they were. Tests use it to make a
// delete or a rename fail at a chosen step.
using FileChangeHook = int (*)(const char* path, const char* to);
void setfilechangehook(FileChangeHook hook);

// Test seam: when set, every filesync first asks the hook. 0 lets the sync happen; an errno
// value makes it fail with that error. Tests use it to see the order in which files are
// forced to the disk and to make a sync fail.
using FileSyncHook = int (*)(int handle);
void setfilesynchook(FileSyncHook hook);

// Test seam for a back end that follows every change made to files through these calls
// (a disk that can lose what was not yet synced). Each call asks the watch before it acts,
// with what it is about to do: 0 lets it go ahead, an errno value makes it fail with that
// error and change nothing. syncing may also answer fileSyncKept: the sync counts as done
// without forcing anything to the real disk (the watch keeps the record itself).
// Mapped writes go through filewrite while a watch is set, so it sees them all.
constexpr int fileSyncKept = -1;
class FileWatch {
  public:
    virtual ~FileWatch() = default;
    virtual int opening(const char* path, bool creating) = 0;
    virtual void opened(int handle, const char* path) = 0;
    virtual void closing(int handle) = 0;
    virtual int writing(int handle, int64_t offset, const void* data, size_t n) = 0;
    virtual int resizing(int handle, int64_t size) = 0;
    virtual int syncing(int handle) = 0;
    // A remove (to is null) or a rename.
    virtual int changing(const char* path, const char* to) = 0;
};
void setfilewatch(FileWatch* watch);

// Disk errors that a PC routes through its critical-error handler (a read-only file
// system, a device that is not ready, an I/O error) go to this handler when one is set,
// with the nearest PC code (0 write protect, 2 not ready, 10 write fault, 11 read fault)
// and the device information of drive C:. The call then fails as it would have, errno
// unchanged; the handler's answer is always taken as "fail".
using CriticalErrorHandler = int (*)(int code, int devinfo);
void setcriticalerrorhandler(CriticalErrorHandler handler);

} // namespace platform
