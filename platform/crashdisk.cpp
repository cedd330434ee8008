/*
 * Simulates a disk that can lose power: as the file watch it keeps, per path, the contents that
 * reached the disk at the last sync and the writes and resizes made since. Each write and each
 * sync counts as one event through powered; once the count reaches cutAt_ the power is off, and
 * writes, syncs, creations, resizes and renames fail with EIO. afterpowercut then builds each file
 * as a crash might have left it, and restore writes those images back with the watch removed.
 */
#include "platform/crashdisk.h"

#include <algorithm>
#include <cerrno>
#include <random>

namespace platform {

namespace {

// Torn writes are decided one 512-byte sector at a time.
constexpr int64_t sector = 512;

// A write past the image's end first pads it with zero bytes.
void put(std::string& image, int64_t offset, const char* data, int64_t n) {
    if (static_cast<int64_t>(image.size()) < offset + n)
        image.resize(static_cast<size_t>(offset + n), '\0');
    image.replace(static_cast<size_t>(offset), static_cast<size_t>(n), data,
                  static_cast<size_t>(n));
}

// A failed or empty read gives an empty string.
std::string contents(int handle) {
    std::string out;
    const int64_t size = filesize(handle);
    if (size <= 0) return out;
    out.resize(static_cast<size_t>(size));
    const long got = fileread(handle, 0, out.data(), out.size());
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

} // namespace

CrashDisk::CrashDisk() {
    setfilewatch(this);
}

CrashDisk::~CrashDisk() {
    // After restore the watch is already cleared and is not cleared again.
    if (watching_) setfilewatch(nullptr);
}

bool CrashDisk::powered() {
    if (off_) return false;
    // events_ + 1 is the number this event would get: with cutAt_ 3, events 1 and 2 go through and
    // the third is refused. A cutAt_ of 0 never cuts.
    if (cutAt_ != 0 && events_ + 1 >= cutAt_) {
        off_ = true;
        return false;
    }
    if (look_) look_(events_ + 1);
    ++events_;
    return true;
}

CrashDisk::File* CrashDisk::fileof(int handle) {
    auto h = handles_.find(handle);
    if (h == handles_.end()) return nullptr;
    auto f = files_.find(h->second);
    return f == files_.end() ? nullptr : &f->second;
}

int CrashDisk::opening(const char* path, bool creating) {
    // Only creation can be refused; remembering the path lets opened tell a new file from one that
    // already existed.
    if (!creating) return 0;
    if (off_) return EIO;
    creating_ = path;
    return 0;
}

void CrashDisk::opened(int handle, const char* path) {
    handles_[handle] = path;
    if (creating_ == path) {
        files_[path] = File{}; // made anew, empty
        creating_.clear();
    } else if (files_.find(path) == files_.end()) {
        // A file first seen here counts its present contents as already on disk.
        files_[path].synced = contents(handle); // there before the disk was followed
    }
}

void CrashDisk::closing(int handle) {
    // The file's record stays after its handle closes, so its unsynced changes still count at a
    // power cut.
    handles_.erase(handle);
}

int CrashDisk::writing(int handle, int64_t offset, const void* data, size_t n) {
    if (!powered()) return EIO;
    // A write to a handle not followed still counts as an event but leaves no record. Size -1
    // marks a data write.
    if (File* f = fileof(handle))
        f->since.push_back({offset, std::string(static_cast<const char*>(data), n), -1});
    return 0;
}

int CrashDisk::resizing(int handle, int64_t size) {
    if (off_) return EIO;
    // A resize does not go through powered and so counts as no event.
    if (File* f = fileof(handle)) f->since.push_back({0, {}, size});
    return 0;
}

int CrashDisk::syncing(int handle) {
    if (!powered()) return EIO;
    if (File* f = fileof(handle)) {
        // Changes are applied in the order they were made.
        for (const Change& c : f->since) {
            if (c.size >= 0)
                f->synced.resize(static_cast<size_t>(c.size), '\0');
            else
                put(f->synced, c.offset, c.data.data(), static_cast<int64_t>(c.data.size()));
        }
        f->since.clear();
    }
    return fileSyncKept;
}

int CrashDisk::changing(const char* path, const char* to) {
    if (off_) return EIO;
    auto f = files_.find(path);
    // Paths the disk never followed are left alone.
    if (f == files_.end()) return 0;
    if (to) {
        File moved = std::move(f->second);
        files_.erase(f);
        files_[to] = std::move(moved);
        for (auto& h : handles_)
            if (h.second == path) h.second = to;
    } else {
        files_.erase(f);
    }
    return 0;
}

std::map<std::string, std::string> CrashDisk::afterpowercut(uint64_t seed, bool tears) const {
    // The same seed gives the same outcome, so a failing case can be replayed.
    std::mt19937_64 random(seed);
    std::map<std::string, std::string> out;
    for (const auto& [path, file] : files_) {
        std::string image = file.synced;
        for (const Change& c : file.since) {
            // Resizes are always kept; only data writes can be lost.
            if (c.size >= 0) {
                image.resize(static_cast<size_t>(c.size), '\0');
                continue;
            }
            const auto n = static_cast<int64_t>(c.data.size());
            // Without tears each write is kept or dropped; with tears it can also be torn. A
            // 100-byte write at offset 1000 tears into 1000-1023 and 1024-1099, each kept on a
            // coin flip.
            switch (random() % (tears ? 3 : 2)) {
            case 0: // kept
                put(image, c.offset, c.data.data(), n);
                break;
            case 1: // dropped
                break;
            default: // torn: each sector it touches written or not
                for (int64_t at = c.offset; at < c.offset + n;) {
                    const int64_t end = std::min(c.offset + n, (at / sector + 1) * sector);
                    if (random() % 2) put(image, at, c.data.data() + (at - c.offset), end - at);
                    at = end;
                }
                break;
            }
        }
        out[path] = std::move(image);
    }
    return out;
}

bool CrashDisk::restore(const std::map<std::string, std::string>& files) {
    // The watch goes first, so the restoring writes are neither recorded nor counted.
    setfilewatch(nullptr);
    watching_ = false;
    bool ok = true;
    for (const auto& [path, image] : files) {
        const int fd = filecreate(path.c_str());
        if (fd < 0) {
            ok = false;
            continue;
        }
        // One failed file makes the result false, but every file is still tried.
        ok = filewrite(fd, 0, image.data(), image.size()) == static_cast<long>(image.size()) && ok;
        ok = fileclose(fd) == 0 && ok;
    }
    return ok;
}

} // namespace platform
