#include "platform/fileio.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
FileWriteHook writeHook = nullptr;

int openflags(FileMode mode) {
    return (mode == FileMode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
}
} // namespace

int fileopen(const char* path, FileMode mode) {
    return ::open(path, openflags(mode));
}

int filecreate(const char* path) {
    return ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int filecreatenew(const char* path) {
    return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int fileclose(int handle) {
    return ::close(handle) == 0 ? 0 : -1;
}

long fileread(int handle, int64_t offset, void* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(handle, static_cast<char*>(buf) + done, n - done, offset + done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<long>(done);
}

long filewrite(int handle, int64_t offset, const void* buf, size_t n) {
    if (writeHook) {
        long forced = writeHook(handle, offset, n);
        if (forced != fileWriteGoesThrough) {
            if (forced < 0) {
                errno = EIO;
                return -1;
            }
            size_t part = static_cast<size_t>(forced) < n ? static_cast<size_t>(forced) : n;
            if (part > 0 && ::pwrite(handle, buf, part, offset) < 0) return -1;
            return static_cast<long>(part);
        }
    }
    size_t done = 0;
    while (done < n) {
        ssize_t put =
            ::pwrite(handle, static_cast<const char*>(buf) + done, n - done, offset + done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return -1;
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
    return ::ftruncate(handle, size) == 0 ? 0 : -1;
}

int filesync(int handle) {
    return ::fsync(handle) == 0 ? 0 : -1;
}

int fileremove(const char* path) {
    return ::unlink(path) == 0 ? 0 : -1;
}

int filerename(const char* from, const char* to) {
    return std::rename(from, to) == 0 ? 0 : -1;
}

bool fileexists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void setfilewritehook(FileWriteHook hook) {
    writeHook = hook;
}

} // namespace platform
