/*
 * Collects appended bytes in held_ and writes them with filewrite at offset_, which open starts at
 * the file's size. write flushes only once 64 KiB are held, so the rest goes out on flush or
 * close. A short write fails the file until the next open.
 */
#include "platform/appendfile.h"

#include "platform/fileio.h"
#include "platform/pcnames.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr size_t block = 64 * 1024;
}

AppendFile::~AppendFile() {
    close();
}

bool AppendFile::open(std::string_view pcname) {
    close();
    std::string path;
    if (!pcmappath(pcname, path)) {
        errno = ENOENT;
        return false;
    }
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    offset_ = filesize(fd_);
    // A size that cannot be read is taken as an empty file.
    if (offset_ < 0) offset_ = 0;
    held_.clear();
    held_.reserve(block);
    failed_ = false;
    return true;
}

bool AppendFile::write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return false;
    held_.append(bytes);
    return held_.size() < block || flush();
}

bool AppendFile::flush() {
    if (fd_ < 0 || failed_) return false;
    if (held_.empty()) return true;
    const long put = filewrite(fd_, offset_, held_.data(), held_.size());
    // A short write still advances offset_ by what went out, but fails the file and drops the
    // rest.
    if (put > 0) offset_ += put;
    failed_ = put != static_cast<long>(held_.size());
    held_.clear();
    return !failed_;
}

bool AppendFile::close() {
    if (fd_ < 0) return false;
    const bool ok = flush();
    ::close(fd_);
    fd_ = -1;
    return ok;
}

} // namespace platform
