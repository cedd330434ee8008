// Anonymous mappings, grown with mremap: the pages move, nothing is copied, and pages not
// yet touched cost nothing.
#include "platform/growingmemory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace platform {

GrowingMemory::GrowingMemory(const GrowingMemory& other) {
    if (other.size_ > 0) std::memcpy(extend(other.size_), other.base_, other.size_);
}

GrowingMemory& GrowingMemory::operator=(const GrowingMemory& other) {
    if (this != &other) {
        GrowingMemory copy(other);
        *this = std::move(copy);
    }
    return *this;
}

GrowingMemory::GrowingMemory(GrowingMemory&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

GrowingMemory& GrowingMemory::operator=(GrowingMemory&& other) noexcept {
    if (this != &other) {
        release();
        base_ = std::exchange(other.base_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

GrowingMemory::~GrowingMemory() {
    release();
}

void GrowingMemory::release() {
    if (base_) ::munmap(base_, capacity_);
    base_ = nullptr;
    size_ = capacity_ = 0;
}

void GrowingMemory::reserve(size_t n) {
    constexpr size_t page = 4096;
    // Twice as large each time: moving costs no copy, and room never touched no memory.
    size_t want = std::max<size_t>(capacity_ * 2, 64 * 1024);
    while (want < n)
        want *= 2;
    want = (want + page - 1) / page * page;
    void* p =
        base_ ? ::mremap(base_, capacity_, want, MREMAP_MAYMOVE)
              : ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<uint8_t*>(p);
    capacity_ = want;
}

} // namespace platform
