#include "platform/filemap.h"

#include "platform/buserror.h"
#include "platform/console.h"
#include "platform/fileio.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

struct FileMap {
    int handle = -1;
    uint8_t* base = nullptr; // null: every read goes to fileread
    bool writable = false;   // mapped for writing too
    size_t reserved = 0;     // bytes of address space mapped
    int64_t valid = 0;       // bytes known to lie inside the file
    dev_t dev = 0;
    ino_t ino = 0;
};

namespace {

// Block offsets of the tree layer are 32-bit products, so its files stay below 2 GiB: the
// whole range is mapped once and pages come to life as the file grows.
constexpr size_t kReserve = size_t(1) << 31;

std::vector<FileMap*> maps;

// A fault while copying to or from a mapping (a page the disk cannot deliver or find room
// for, a file shortened by another program) jumps back to the copy, which then reports
// failure; any other fault is not the mappings' business (see buserror.h).
sigjmp_buf* volatile guard = nullptr;

void recovercopy() {
    if (sigjmp_buf* g = guard) {
        guard = nullptr;
        siglongjmp(*g, 1);
    }
}

bool guardedcopy(void* dst, const void* src, size_t n);

// Learns how far the file reaches now (this process may have grown it).
void refresh(FileMap* m) {
    const int64_t size = filesize(m->handle);
    if (size >= 0) m->valid = std::min<int64_t>(size, static_cast<int64_t>(m->reserved));
}

bool inside(const FileMap* m, int64_t offset, size_t n) {
    return offset >= 0 && static_cast<uint64_t>(offset) + n <= static_cast<uint64_t>(m->valid);
}

} // namespace

FileMap* filemapopen(int handle) {
    auto* m = new (std::nothrow) FileMap;
    if (!m) return nullptr;
    try {
        maps.push_back(m);
    } catch (const std::bad_alloc&) {
        delete m;
        return nullptr;
    }
    m->handle = handle;
    struct stat st {};
    if (sizeof(void*) < 8 || ::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return m;
    const int access = ::fcntl(handle, F_GETFL) & O_ACCMODE;
    void* at = MAP_FAILED;
    if (access == O_RDWR) {
        at = ::mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
        m->writable = at != MAP_FAILED;
    }
    if (at == MAP_FAILED) at = ::mmap(nullptr, kReserve, PROT_READ, MAP_SHARED, handle, 0);
    if (at == MAP_FAILED) return m;
    setbusrecovery(recovercopy);
    m->base = static_cast<uint8_t*>(at);
    m->reserved = kReserve;
    m->dev = st.st_dev;
    m->ino = st.st_ino;
    m->valid = std::min<int64_t>(st.st_size, static_cast<int64_t>(kReserve));
    return m;
}

long filemapread(FileMap* m, int64_t offset, void* buf, size_t n) {
    if (m->base) {
        if (!inside(m, offset, n)) refresh(m);
        if (inside(m, offset, n)) {
            consolepulse(); // as fileread does: long work keeps its progress on the screen
            if (guardedcopy(buf, m->base + offset, n)) return static_cast<long>(n);
        }
    }
    return fileread(m->handle, offset, buf, n);
}

long filemapwrite(FileMap* m, int64_t offset, const void* buf, size_t n) {
    // Only a rewrite inside the part known to exist is copied: anything else (growth above
    // all) is the write call's, which also reports a full disk.
    if (m->writable && !filewritehooked()) {
        if (inside(m, offset, n)) {
            consolepulse();
            if (guardedcopy(m->base + offset, buf, n)) return static_cast<long>(n);
        }
    }
    const long put = filewrite(m->handle, offset, buf, n);
    // A write past the end grew the file: reads and rewrites of it need not ask again.
    if (put > 0 && m->base && offset >= 0)
        m->valid = std::max<int64_t>(
            m->valid, std::min<int64_t>(offset + put, static_cast<int64_t>(m->reserved)));
    return put;
}

const uint8_t* filemapview(FileMap* m, int64_t offset, size_t n) {
    if (!m->base) return nullptr;
    if (!inside(m, offset, n)) refresh(m);
    if (!inside(m, offset, n)) return nullptr;
    consolepulse(); // as fileread does: long work keeps its progress on the screen
    return m->base + offset;
}

void filemapprefetch(FileMap* m, int64_t offset, size_t n) {
    if (!m->base || offset < 0 || offset >= m->valid) return;
    // A prefetch is only a hint: past the mapped file it is dropped, never a fault.
    const size_t reach = std::min<size_t>(n, static_cast<size_t>(m->valid - offset));
    for (size_t at = 0; at < reach; at += 64)
        __builtin_prefetch(m->base + offset + at);
}

bool filemapguard(void (*work)(void*), void* context) {
    sigjmp_buf env;
    sigjmp_buf* const outer = guard;
    if (sigsetjmp(env, 0) != 0) {
        guard = outer;
        return false;
    }
    guard = &env;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    work(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guard = outer;
    return true;
}

namespace {
bool guardedcopy(void* dst, const void* src, size_t n) {
    struct Copy {
        void* dst;
        const void* src;
        size_t n;
    } copy{dst, src, n};
    return filemapguard(
        [](void* c) {
            auto* k = static_cast<Copy*>(c);
            std::memcpy(k->dst, k->src, k->n);
        },
        &copy);
}
} // namespace

void filemapclose(FileMap* m) {
    if (!m) return;
    if (m->base) ::munmap(m->base, m->reserved);
    maps.erase(std::find(maps.begin(), maps.end(), m));
    delete m;
    if (maps.empty()) setbusrecovery(nullptr);
}

void filemapshortened(int handle, int64_t size) {
    if (maps.empty()) return;
    struct stat st {};
    if (::fstat(handle, &st) != 0) {
        // The file cannot be told apart: no mapping trusts its old end any more.
        for (FileMap* m : maps)
            m->valid = 0;
        return;
    }
    for (FileMap* m : maps)
        if (m->base && m->dev == st.st_dev && m->ino == st.st_ino)
            m->valid = std::min(m->valid, size);
}

} // namespace platform
