// Memory for data that grows to many megabytes a few bytes at a time: its pages come
// straight from the system as they are first touched, and growing moves them to a larger
// place instead of copying what they hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class GrowingMemory {
  public:
    GrowingMemory() = default;
    GrowingMemory(const GrowingMemory& other);
    GrowingMemory& operator=(const GrowingMemory& other);
    GrowingMemory(GrowingMemory&& other) noexcept;
    GrowingMemory& operator=(GrowingMemory&& other) noexcept;
    ~GrowingMemory();

    uint8_t* data() const { return base_; }
    size_t size() const { return size_; }
    // Room for n more bytes at the end, which then belong to the data: where they start.
    // Throws std::bad_alloc when the memory is not there (the data stays as it was).
    uint8_t* extend(size_t n) {
        if (size_ + n > capacity_) reserve(size_ + n);
        uint8_t* at = base_ + size_;
        size_ += n;
        return at;
    }
    // Keeps the first n bytes (n at most the size).
    void shrink(size_t n) { size_ = n < size_ ? n : size_; }
    // Empty again; the memory goes back to the system.
    void release();

  private:
    void reserve(size_t n);
    uint8_t* base_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace platform
