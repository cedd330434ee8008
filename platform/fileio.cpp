#include "platform/fileio.h"

#include "platform/console.h"
#include "platform/filemap.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
FileWriteHook writeHook = nullptr;
FileChangeHook changeHook = nullptr;
CriticalErrorHandler criticalHandler = nullptr;
bool inHandler = false; // the handler's own screen work must not call it again

constexpr int driveC = 2;

// Passes a failed call's errno to the critical-error handler when it is a disk error;
// returns -1 with errno kept, for the caller to return.
int critical(bool writing) {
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
} // namespace

int fileopen(const char* path, FileMode mode) {
    int fd = ::open(path, openflags(mode));
    return fd >= 0 ? fd : critical(mode == FileMode::ReadWrite);
}

int filecreate(const char* path) {
    int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return critical(true);
    filemapshortened(fd, 0); // the file may have been mapped under its old contents
    return fd;
}

int filecreatenew(const char* path) {
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 ? fd : critical(true);
}

int fileclose(int handle) {
    return ::close(handle) == 0 ? 0 : -1;
}

long fileread(int handle, int64_t offset, void* buf, size_t n) {
    consolepulse(); // long work reads and writes files: keep its progress on the screen
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(handle, static_cast<char*>(buf) + done, n - done, offset + done);
        if (got < 0) {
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
    if (writeHook) {
        long forced = writeHook(handle, offset, n);
        if (forced != fileWriteGoesThrough) {
            if (forced < 0) {
                errno = EIO;
                return critical(true);
            }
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

int filetruncate(int handle, int64_t size) {
    if (::ftruncate(handle, size) != 0) return -1;
    filemapshortened(handle, size);
    return 0;
}

int filesync(int handle) {
    return ::fsync(handle) == 0 ? 0 : critical(true);
}

int filesyncdir(const char* path) {
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = ::fsync(fd) == 0 ? 0 : critical(true);
    ::close(fd);
    return rc;
}

namespace {
// The test seam's answer for a remove or rename: 0 to go ahead, else -1 with errno set.
int changerefused(const char* path, const char* to) {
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
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void setfilewritehook(FileWriteHook hook) {
    writeHook = hook;
}

bool filewritehooked() {
    return writeHook != nullptr;
}

void setfilechangehook(FileChangeHook hook) {
    changeHook = hook;
}

void setcriticalerrorhandler(CriticalErrorHandler handler) {
    criticalHandler = handler;
}

} // namespace platform
