#include "platform/filereplace.h"

#include "platform/fileio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The file's real name: the target of a symbolic link, so that the link itself survives.
bool realname(const char* path, std::string* out) {
    char buf[PATH_MAX];
    if (!::realpath(path, buf)) return false;
    *out = buf;
    return true;
}

std::string directoryof(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new, empty file beside target whose name no other file has.
int createbeside(const std::string& target, std::string* name) {
    std::string dir = directoryof(target);
    std::string base = target.substr(target.rfind('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name =
            dir + "/." + base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        int fd = filecreatenew(name->c_str());
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Copies `from` into `to`, with [offset, offset + n) taken from data.
bool copypatched(int from, int to, int64_t length, int64_t offset, const unsigned char* data,
                 size_t n) {
    std::vector<unsigned char> buf(1 << 16);
    for (int64_t at = 0; at < length;) {
        size_t want = static_cast<size_t>(std::min<int64_t>(length - at, buf.size()));
        long got = fileread(from, at, buf.data(), want);
        if (got < 0) return false;
        if (static_cast<size_t>(got) < want) {
            errno = EIO; // the file shrank under us
            return false;
        }
        int64_t lo = std::max(at, offset);
        int64_t hi = std::min<int64_t>(at + got, offset + static_cast<int64_t>(n));
        if (lo < hi)
            std::memcpy(buf.data() + (lo - at), data + (lo - offset), static_cast<size_t>(hi - lo));
        long put = filewrite(to, at, buf.data(), want);
        if (put < 0) return false;
        if (static_cast<size_t>(put) < want) {
            errno = ENOSPC;
            return false;
        }
        at += got;
    }
    return true;
}

} // namespace

bool filereplaceable(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // Asked with the effective ids, which are the ones the copy and the rename act with.
    if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0 && errno != ETXTBSY) return false;
    std::string real;
    if (!realname(path, &real)) return false;
    return ::faccessat(AT_FDCWD, directoryof(real).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

int filereplacepatched(const char* path, int from, int64_t offset, const void* data, size_t n) {
    std::string target;
    if (!realname(path, &target)) return -1;
    struct stat st {};
    if (::fstat(from, &st) != 0) return -1;
    if (offset < 0 || offset + static_cast<int64_t>(n) > st.st_size) {
        errno = EINVAL;
        return -1;
    }

    std::string temp;
    int to = createbeside(target, &temp);
    if (to < 0) return -1;
    bool ok = copypatched(from, to, st.st_size, offset, static_cast<const unsigned char*>(data), n);
    // The owner first: changing it may clear the set-id bits, which the mode then restores.
    if (ok && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        ok = ::fchown(to, st.st_uid, st.st_gid) == 0;
    if (ok) ok = ::fchmod(to, st.st_mode & 07777) == 0;
    if (ok) ok = filesync(to) == 0;
    int err = errno;
    if (fileclose(to) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && filerename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = err;
        return -1;
    }
    // The new name must reach the disk too; the file itself is already there.
    int dir = ::open(directoryof(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

} // namespace platform
