// Reading the data file in file order through a large buffer, for work that visits every
// record (building an index): one read brings in many slots.
#include "engine/isam/isamint.h"
#include "platform/fileio.h"

#include <cstring>

namespace isamimpl {

namespace {
// Large enough for the biggest slot (a 32767-byte record and its word).
constexpr size_t chunkSize = 1 << 16;
} // namespace

SlotScanner::SlotScanner(IsamDb* db) : db_(db), buf_(chunkSize), at_(db->firstSlot) {}

// Makes the bytes [pos, pos + n) available; false when the file ends before them.
bool SlotScanner::have(int64_t pos, size_t n) {
    if (pos >= start_ && pos + static_cast<int64_t>(n) <= start_ + static_cast<int64_t>(len_))
        return true;
    long got = platform::fileread(db_->handle, pos, buf_.data(), buf_.size());
    if (got < 0) {
        failed_ = true;
        len_ = 0;
        return false;
    }
    start_ = pos;
    len_ = static_cast<size_t>(got);
    return n <= len_;
}

int SlotScanner::next(int32_t& pos, std::vector<std::string_view>& fields, int32_t& slotlen) {
    for (;;) {
        if (at_ > INT32_MAX) return 0;
        if (!have(at_, 2)) return failed_ ? fail(ISAM_IOERROR) : 0;
        const char* p = buf_.data() + (at_ - start_);
        int16_t word =
            static_cast<int16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
        if (word == 0) return 0;
        int32_t size = word < 0 ? -static_cast<int32_t>(word) : word;
        if (word < 0) {
            at_ += 2 + size;
            continue;
        }
        if (!have(at_, 2 + static_cast<size_t>(size))) return fail(ISAM_IOERROR);
        const char* data = buf_.data() + (at_ - start_) + 2;
        // One pass over the bytes splits the fields; no per-field library call.
        fields.clear();
        const size_t want = db_->fieldNames.size();
        const char* field = data;
        for (const char* c = data; c < data + size && fields.size() < want; ++c) {
            if (*c == 0) {
                fields.emplace_back(field, static_cast<size_t>(c - field));
                field = c + 1;
            }
        }
        if (fields.size() < want) return fail(ISAM_IOERROR); // a record without its zero bytes
        pos = static_cast<int32_t>(at_);
        slotlen = size;
        at_ += 2 + size;
        return 1;
    }
}

} // namespace isamimpl
