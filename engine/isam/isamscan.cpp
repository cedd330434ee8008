// Reading the data file in file order through a large buffer, for work that visits every
// record (building an index): one read brings in many slots.
#include "engine/isam/isamint.h"
#include "platform/fileio.h"
#include "platform/filemap.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace isamimpl {

namespace {
// Large enough for the biggest slot (a 32767-byte record and its word).
constexpr size_t chunkSize = 1 << 16;

// The offset just past the n-th zero byte of p[0..size), or size + 1 when there are fewer;
// sixteen bytes at a time where the processor offers it.
size_t pastzeros(const char* p, size_t size, size_t n) {
    if (n == 0) return 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        const auto c = static_cast<size_t>(std::popcount(mask));
        if (c < n) {
            n -= c;
            continue;
        }
        while (--n > 0)
            mask &= mask - 1;
        return i + static_cast<size_t>(std::countr_zero(mask)) + 1;
    }
#endif
    for (; i < size; ++i)
        if (p[i] == 0 && --n == 0) return i + 1;
    return size + 1;
}

// Makes views of fields `from` to `need` - 1 of a record (fields has room for `need`; those
// before `from` are left empty, as nothing reads them) and returns how far the count of
// fields got (below `need` when the record ends first); `end` is set past the last zero
// byte found. The fields' zero bytes are found eight at a time.
size_t findfields(const char* data, size_t size, size_t from, size_t need,
                  std::vector<std::string_view>& fields, size_t& end) {
    if (from > need) from = need;
    size_t i = pastzeros(data, size, from);
    if (i > size) {
        end = size;
        return 0;
    }
    for (size_t k = 0; k < from; ++k)
        fields[k] = std::string_view();
    size_t k = from;
    const char* field = data + i;
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    while (k < need && i + 8 <= size) {
        uint64_t v;
        std::memcpy(&v, data + i, 8);
        // 0x80 in exactly the bytes of v that are zero (byte i at the low end).
        uint64_t zeros = ~(((v & low7) + low7) | v | low7);
        if constexpr (std::endian::native == std::endian::big) zeros = __builtin_bswap64(zeros);
        while (zeros && k < need) {
            const char* z = data + i + (std::countr_zero(zeros) >> 3);
            fields[k++] = std::string_view(field, static_cast<size_t>(z - field));
            field = z + 1;
            zeros &= zeros - 1;
        }
        i += 8;
    }
    for (i = static_cast<size_t>(field - data); k < need && i < size; ++i) {
        if (data[i] == 0) {
            fields[k++] = std::string_view(field, static_cast<size_t>(data + i - field));
            field = data + i + 1;
        }
    }
    end = static_cast<size_t>(field - data);
    return k;
}

// Finds the zero bytes that end a record's fields and returns how many there are, at most
// `want`; only fields `from` to `need` - 1 are made into views (an index needs a few fields,
// while the record's completeness is judged by all of them). Past the needed fields the
// zero bytes are only counted.
size_t splitfields(const char* data, size_t size, size_t want, size_t from, size_t need,
                   std::vector<std::string_view>& fields) {
    if (need > want) need = want;
    fields.resize(need); // the vector keeps its room from record to record
    size_t end = 0;
    size_t k = findfields(data, size, from, need, fields, end);
    if (k < need) {
        fields.resize(k);
        return k;
    }
    k += countzeros(data + end, size - end);
    return k < want ? k : want;
}

} // namespace

size_t countzeros(const char* p, size_t n) {
    size_t k = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        // Each zero byte adds one to its lane (a match is -1); the lanes are summed before
        // any of them can pass 255.
        __m128i lanes = zero;
        for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, zero));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        k += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < n; ++i)
        k += p[i] == 0;
    return k;
}

size_t fieldsend(const char* data, size_t size, size_t fields) {
    return pastzeros(data, size, fields);
}

SlotScanner::SlotScanner(IsamDb* db)
    : db_(db), buf_(chunkSize), at_(db->firstSlot), startWrites_(db->scans.writes) {
    DataScanCache& c = db->scans;
    if (c.current()) {
        if (!c.map) c.map = platform::filemapopen(db->handle);
        inPlace_ = c.map != nullptr;
    }
    recording_ = !inPlace_;
}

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

int SlotScanner::next(int32_t& pos, std::vector<std::string_view>& fields, int32_t& slotlen,
                      size_t need, size_t from) {
    if (inPlace_) return known(pos, fields, slotlen, need, from);
    const int r = step(pos, fields, slotlen, need, from);
    if (r == 1 && recording_) {
        try {
            found_.emplace_back(pos, slotlen);
        } catch (const std::bad_alloc&) {
            recording_ = false; // later scans judge every record again; nothing is lost
            found_.clear();
        }
    } else if (r == 0 && recording_ && !failed_ && db_->scans.writes == startWrites_) {
        // Every record was whole and nothing was written meanwhile.
        db_->scans.whole.swap(found_);
        db_->scans.wholeAt = startWrites_;
        recording_ = false;
    }
    return r;
}

int SlotScanner::known(int32_t& pos, std::vector<std::string_view>& fields, int32_t& slotlen,
                       size_t need, size_t from) {
    const auto& slots = db_->scans.whole;
    if (next_ >= slots.size()) return 0;
    const auto [at, size] = slots[next_];
    const uint8_t* view = platform::filemapview(db_->scans.map, at + 2, static_cast<size_t>(size));
    if (!view) {
        // Not readable in place (the file could not be mapped): the walk through the file
        // takes over from this record on.
        inPlace_ = false;
        at_ = at;
        len_ = 0; // buf_ holds no piece of the file
        return step(pos, fields, slotlen, need, from);
    }
    need = std::min(need, db_->fieldNames.size());
    fields.resize(need); // room made here: the guarded part below allocates nothing
    struct Call {
        const char* data;
        size_t size;
        size_t from;
        size_t need;
        std::vector<std::string_view>* fields;
        char* out;
        size_t found;
    } call{reinterpret_cast<const char*>(view),
           static_cast<size_t>(size),
           from,
           need,
           &fields,
           buf_.data(),
           0};
    const bool whole = platform::filemapguard(
        [](void* c) {
            auto* k = static_cast<Call*>(c);
            size_t end = 0;
            k->found = findfields(k->data, k->size, k->from, k->need, *k->fields, end);
            if (k->found < k->need) return;
            // The fields handed out lie side by side: they are copied out of the mapping in
            // one piece (a record fits the buffer).
            std::vector<std::string_view>& f = *k->fields;
            const size_t first = std::min(k->from, k->need);
            const size_t start =
                first < k->need ? static_cast<size_t>(f[first].data() - k->data) : end;
            std::memcpy(k->out, k->data + start, end - start);
            for (size_t i = first; i < k->need; ++i)
                f[i] = std::string_view(k->out + (f[i].data() - k->data - start), f[i].size());
        },
        &call);
    // A page the disk could not deliver, or a record no longer whole (the file was changed
    // behind this process).
    if (!whole || call.found < need) return fail(ISAME_IOERROR);
    pos = at;
    slotlen = size;
    ++next_;
    at_ = static_cast<int64_t>(at) + 2 + size;
    return 1;
}

int SlotScanner::step(int32_t& pos, std::vector<std::string_view>& fields, int32_t& slotlen,
                      size_t need, size_t from) {
    for (;;) {
        if (at_ > INT32_MAX) return 0;
        if (!have(at_, 2)) return failed_ ? fail(ISAME_IOERROR) : 0;
        const char* p = buf_.data() + (at_ - start_);
        int16_t word =
            static_cast<int16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
        if (word == 0) return 0;
        int32_t size = word < 0 ? -static_cast<int32_t>(word) : word;
        if (word < 0) {
            at_ += 2 + size;
            continue;
        }
        if (!have(at_, 2 + static_cast<size_t>(size))) return fail(ISAME_IOERROR);
        const char* data = buf_.data() + (at_ - start_) + 2;
        const size_t want = db_->fieldNames.size();
        if (splitfields(data, static_cast<size_t>(size), want, from, need, fields) < want)
            return fail(ISAME_IOERROR); // a record without its zero bytes
        pos = static_cast<int32_t>(at_);
        slotlen = size;
        at_ += 2 + size;
        return 1;
    }
}

} // namespace isamimpl
