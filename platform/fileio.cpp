/*
 * Implements the file services over POSIX descriptors, with test seams kept in module-level
 * pointers that the set functions replace. A call that changes files first asks the FileWatch, if
 * one is set, then the matching hook, and only then makes the system call. A failure whose errno
 * names a disk fault goes to the critical-error handler, and errno is kept for the caller.
 * Creating and truncating tell the mapping layer through filemapshortened, so mappings stop at the
 * new end.
 */
#include "platform/fileio.h"

#include "platform/console.h"
#include "platform/filemap.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {
FileWriteHook writeHook = nullptr;
FileChangeHook changeHook = nullptr;
FileSyncHook syncHook = nullptr;
FileWatch* watch = nullptr;
CriticalErrorHandler criticalHandler = nullptr;
// Guards against recursion: a handler whose own file work fails is not called again while it runs.
bool inHandler = false; // the handler's own screen work must not call it again

// Device information for drive C:, counting A: as 0.
constexpr int driveC = 2;

// Passes a failed call's errno to the critical-error handler when it is a disk error;
// returns -1 with errno kept, for the caller to return.
int critical(bool writing) {
    // Saved first because the handler may overwrite errno. Only EROFS, ENXIO, ENODEV, ENOMEDIUM
    // and EIO reach the handler, so EIO on a write gives code 10; any other errno just returns -1.
    int err = errno;
    int code = -1;
    switch (err) {
    case EROFS:
        code = 0;
        break;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        code = 2;
        break;
    case EIO:
        code = writing ? 10 : 11;
        break;
    default:
        break;
    }
    if (code >= 0 && criticalHandler && !inHandler) {
        inHandler = true;
        criticalHandler(code, driveC);
        inHandler = false;
    }
    errno = err;
    return -1;
}

int openflags(FileMode mode) {
    return (mode == FileMode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
}

// The watch's answer before a call acts: true to go ahead, else false with errno set.
bool allowed(int answer) {
    if (answer == 0) return true;
    errno = answer;
    return false;
}

// Tells the watch only about descriptors that opened, and passes fd through so callers can return
// it directly.
int opened(int fd, const char* path) {
    if (fd >= 0 && watch) watch->opened(fd, path);
    return fd;
}
} // namespace

int fileopen(const char* path, FileMode mode) {
    // A watch's refusal goes through critical like a real failure, so an EIO it answers still
    // reaches the handler.
    if (watch && !allowed(watch->opening(path, false)))
        return critical(mode == FileMode::ReadWrite);
    int fd = ::open(path, openflags(mode));
    return fd >= 0 ? opened(fd, path) : critical(mode == FileMode::ReadWrite);
}

int filecreate(const char* path) {
    if (watch && !allowed(watch->opening(path, true))) return critical(true);
    int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return critical(true);
    filemapshortened(fd, 0); // the file may have been mapped under its old contents
    return opened(fd, path);
}

int filecreatenew(const char* path) {
    if (watch && !allowed(watch->opening(path, true))) return critical(true);
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 ? opened(fd, path) : critical(true);
}

int fileclose(int handle) {
    // The watch hears of the close before the descriptor number can be reused by another open.
    if (watch) watch->closing(handle);
    return ::close(handle) == 0 ? 0 : -1;
}

long fileread(int handle, int64_t offset, void* buf, size_t n) {
    consolepulse(); // long work reads and writes files: keep its progress on the screen
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(handle, static_cast<char*>(buf) + done, n - done, offset + done);
        if (got < 0) {
            // Interrupted reads are retried; a zero read is end of file and yields a short count.
            if (errno == EINTR) continue;
            return critical(false);
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<long>(done);
}

long filewrite(int handle, int64_t offset, const void* buf, size_t n) {
    consolepulse();
    // The watch is asked before the write hook, so a refused write never reaches the hook.
    if (watch && !allowed(watch->writing(handle, offset, buf, n))) return critical(true);
    if (writeHook) {
        long forced = writeHook(handle, offset, n);
        if (forced != fileWriteGoesThrough) {
            if (forced < 0) {
                errno = EIO;
                return critical(true);
            }
            // The forced count is capped at n and written in one pwrite; with n 100 and forced 40,
            // 40 bytes land and 40 is returned.
            size_t part = static_cast<size_t>(forced) < n ? static_cast<size_t>(forced) : n;
            if (part > 0 && ::pwrite(handle, buf, part, offset) < 0) return critical(true);
            return static_cast<long>(part);
        }
    }
    size_t done = 0;
    while (done < n) {
        ssize_t put =
            ::pwrite(handle, static_cast<const char*>(buf) + done, n - done, offset + done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return critical(true);
        }
        // A zero-byte write ends the loop with a short count, which callers treat as a full disk.
        if (put == 0) break;
        done += static_cast<size_t>(put);
    }
    return static_cast<long>(done);
}

int64_t filesize(int handle) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return -1;
    return st.st_size;
}

bool filestamp(int handle, FileStamp& stamp) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return false;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = st.st_size;
    stamp.changed = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

int filetruncate(int handle, int64_t size) {
    if (watch && !allowed(watch->resizing(handle, size))) return -1;
    if (::ftruncate(handle, size) != 0) return -1;
    // Mappings are shortened only after ftruncate succeeds.
    filemapshortened(handle, size);
    return 0;
}

int filesync(int handle) {
    if (watch) {
        const int answer = watch->syncing(handle);
        // fileSyncKept means the watch recorded the sync itself: success without fsync or the sync
        // hook.
        if (answer == fileSyncKept) return 0;
        if (!allowed(answer)) return critical(true);
    }
    if (syncHook) {
        if (int err = syncHook(handle)) {
            errno = err;
            return critical(true);
        }
    }
    return ::fsync(handle) == 0 ? 0 : critical(true);
}

int filereserve(int handle, int64_t offset, int64_t n) {
    // Nothing to reserve for an empty or negative range.
    if (n <= 0) return 0;
    int rc;
    do {
        rc = ::fallocate(handle, FALLOC_FL_KEEP_SIZE, offset, n);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return 0;
    // Only a file system without fallocate falls back to the free-space check; other errors fail
    // at once.
    if (errno != EOPNOTSUPP && errno != ENOSYS) return -1;
    // No way to take the room ahead: the free space must at least be there now.
    struct statvfs fs {};
    if (::fstatvfs(handle, &fs) != 0) return -1;
    const auto unit = static_cast<int64_t>(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    // The first and the last unit may each be a partly used one that is new.
    const int64_t need = (n + unit - 1) / unit + 1;
    if (static_cast<int64_t>(fs.f_bavail) >= need) return 0;
    errno = ENOSPC;
    return -1;
}

int filelock(int handle, FileLock kind) {
    // LOCK_NB makes a conflicting lock fail at once instead of waiting.
    const int op = (kind == FileLock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        rc = ::flock(handle, op);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : -1;
}

int filesyncdir(const char* path) {
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The directory is closed whatever the sync gave; rc keeps the sync's result.
    int rc = ::fsync(fd) == 0 ? 0 : critical(true);
    ::close(fd);
    return rc;
}

namespace {
// The test seam's answer for a remove or rename: 0 to go ahead, else -1 with errno set.
int changerefused(const char* path, const char* to) {
    // Asks the watch, then the change hook; any refusal returns -1 with errno set, before the file
    // is touched.
    if (watch && !allowed(watch->changing(path, to))) return critical(true);
    if (!changeHook) return 0;
    int err = changeHook(path, to);
    if (err == 0) return 0;
    errno = err;
    return critical(true);
}
} // namespace

int fileremove(const char* path) {
    if (changerefused(path, nullptr)) return -1;
    return ::unlink(path) == 0 ? 0 : critical(true);
}

int filerename(const char* from, const char* to) {
    if (changerefused(from, to)) return -1;
    return std::rename(from, to) == 0 ? 0 : critical(true);
}

bool fileexists(const char* path) {
    struct stat st {};
    // Only regular files count; a directory or a device gives false.
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void setfilewritehook(FileWriteHook hook) {
    writeHook = hook;
}

bool filewritehooked() {
    // A watch counts too, so mapped writers send every write through filewrite where the watch
    // sees it.
    return writeHook != nullptr || watch != nullptr;
}

void setfilewatch(FileWatch* w) {
    watch = w;
}

void setfilechangehook(FileChangeHook hook) {
    changeHook = hook;
}

void setfilesynchook(FileSyncHook hook) {
    syncHook = hook;
}

void setcriticalerrorhandler(CriticalErrorHandler handler) {
    criticalHandler = handler;
}

} // namespace platform
