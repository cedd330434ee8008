// Sorting gathered keys into the tree's order and putting them into an index's tree.
#include "engine/isam/isamkeys.h"

#include "engine/isam/isamint.h"

#include <algorithm>
#include <cstring>

namespace isamimpl {

namespace {

// Eight bytes, the first one highest, with a..z made A..Z (foldcase on each byte at once).
uint64_t foldedword(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    constexpr uint64_t high = 0x8080808080808080ull;
    const uint64_t low7 = v & ~high;
    // The high bit of a byte of each sum is set when its low seven bits are at least 'a',
    // and at least 'z' + 1; bytes with their own high bit set are no letters.
    const uint64_t fromA = low7 + 0x1F1F1F1F1F1F1F1Full;
    const uint64_t pastZ = low7 + 0x0505050505050505ull;
    const uint64_t lower = fromA & ~pastZ & ~v & high;
    return v - (lower >> 2);
}

} // namespace

void KeyBatch::add(const uint8_t* key, int len, int32_t pos) {
    uint64_t head = 0;
    uint64_t next = 0;
    const size_t offset = arena_.size();
    if (len > 0) {
        const size_t n = static_cast<size_t>(len);
        arena_.insert(arena_.end(), key, key + n);
        // Bytes 1..16 after the index number, zero past the key's end.
        uint8_t first[17] = {};
        std::memcpy(first, key, std::min<size_t>(n, sizeof first));
        head = foldedword(first + 1);
        next = foldedword(first + 9);
    }
    pending_.push_back({head, next, static_cast<uint32_t>(offset), len, pos});
}

void KeyBatch::droplast() {
    if (pending_.empty()) return;
    const Pending& p = pending_.back();
    if (p.len > 0) arena_.resize(p.offset);
    pending_.pop_back();
}

void KeyBatch::clear() {
    pending_.clear();
    arena_.clear();
}

// The whole key order; keys that did not fit come first.
bool KeyBatch::before(const Pending& a, const Pending& b) const {
    if (a.len < 0 || b.len < 0) return a.len < 0 && b.len >= 0;
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    const int n = std::min(a.len, b.len);
    const uint8_t* x = arena_.data() + a.offset;
    const uint8_t* y = arena_.data() + b.offset;
    for (int i = 17; i < n; ++i) {
        if (x[i] == y[i]) continue;
        const uint8_t fx = foldcase(x[i]);
        const uint8_t fy = foldcase(y[i]);
        if (fx != fy) return fx < fy;
    }
    if (a.len != b.len) return a.len < b.len;
    return a.pos < b.pos;
}

// The keys arrive in file order, which is also the order of equal keys, so a stable radix
// sort on the heads does most of the work; runs of equal heads are then put in order by
// their next eight bytes, and only runs equal in both are compared in full.
void KeyBatch::sort() {
    std::vector<Pending>& v = pending_;
    auto order = [this](const Pending& a, const Pending& b) { return before(a, b); };
    // A copy made in the order of one of its indexes brings that index's keys in order.
    if (std::is_sorted(v.begin(), v.end(), order)) return;
    // Keys that did not fit go first: they are only counted.
    size_t from = 0;
    if (std::any_of(v.begin(), v.end(), [](const Pending& p) { return p.len < 0; }))
        from = static_cast<size_t>(
            std::stable_partition(v.begin(), v.end(), [](const Pending& p) { return p.len < 0; }) -
            v.begin());
    const size_t n = v.size() - from;
    // The radix passes move each key's head and place, half the bytes of the whole entry;
    // the entries follow in one pass at the end.
    struct Place {
        uint64_t head;
        size_t at;
    };
    std::vector<Place> places(n), moved(n);
    for (size_t i = 0; i < n; ++i)
        places[i] = {v[from + i].head, from + i};
    Place* src = places.data();
    Place* dst = moved.data();
    // Eleven bits at a time: six passes, each skipped when every head has the same digit.
    constexpr int bits = 11;
    constexpr size_t digits = size_t(1) << bits;
    std::vector<size_t> count(digits + 1);
    for (int shift = 0; shift < 64; shift += bits) {
        std::fill(count.begin(), count.end(), 0);
        for (size_t i = 0; i < n; ++i)
            ++count[((src[i].head >> shift) & (digits - 1)) + 1];
        if (n == 0 || count[((src[0].head >> shift) & (digits - 1)) + 1] == n) continue;
        for (size_t b = 0; b < digits; ++b)
            count[b + 1] += count[b];
        for (size_t i = 0; i < n; ++i)
            dst[count[(src[i].head >> shift) & (digits - 1)]++] = src[i];
        std::swap(src, dst);
    }
    scratch_.resize(v.size());
    std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(from), scratch_.begin());
    for (size_t i = 0; i < n; ++i)
        scratch_[from + i] = v[src[i].at];
    v.swap(scratch_);
    // Equal heads are common (many albums share an artist): such a run is sorted on its
    // next eight bytes, a comparison of two numbers, before any key is compared in full.
    // Equal keys arrive in file order, which is already their order: runs of them are left
    // as they are.
    auto runend = [&v](size_t i, size_t end, auto same) {
        size_t j = i + 1;
        while (j < end && same(v[i], v[j]))
            ++j;
        return j;
    };
    auto at = [&v](size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
    for (size_t i = from; i < v.size();) {
        const size_t j = runend(
            i, v.size(), [](const Pending& a, const Pending& b) { return a.head == b.head; });
        if (j - i > 1 && !std::is_sorted(at(i), at(j), order)) {
            std::sort(at(i), at(j),
                      [](const Pending& a, const Pending& b) { return a.next < b.next; });
            for (size_t k = i; k < j;) {
                const size_t l = runend(
                    k, j, [](const Pending& a, const Pending& b) { return a.next == b.next; });
                if (l - k > 1 && !std::is_sorted(at(k), at(l), order))
                    std::sort(at(k), at(l), order);
                k = l;
            }
        }
        i = j;
    }
}

bool sortsafterall(IsamIndex* ix) {
    int32_t item = 0;
    const int r = cbtail(ix->tree, &item);
    if (r == CB_AFTER_LAST || r == CB_BEFORE_FIRST) return true;
    std::vector<uint8_t> key(keyBuffer.size() + 1);
    int len = 0;
    if (r != CB_OK || cbkeylen(ix->tree, &len) != CB_OK || len < 1 ||
        cbkey(ix->tree, key.data(), static_cast<int>(key.size())) != CB_OK)
        return false;
    return key[0] < ix->number;
}

int putkeys(IsamIndex* ix, const KeyBatch& batch, bool append, int32_t& done,
            void (*progress)(int32_t)) {
    int code = 0;
    CbAppender* to = append ? cbappendstart(ix->tree) : nullptr;
    if (append && !to) code = ISAME_CBTERROR;
    for (size_t i = 0; i < batch.count(); ++i) {
        // Sorted keys lie all over the batch's store: the ones a few places on are asked
        // for ahead, so that their bytes are at hand when their turn comes.
        if (i + 8 < batch.count()) __builtin_prefetch(batch.at(i + 8).data);
        const KeyBatch::Key k = batch.at(i);
        if (k.len < 0) {
            code = code ? code : ISAME_KEYTOOLONG;
        } else if (append) {
            if (to && cbappend(to, k.data, k.len, k.pos) != CB_OK)
                code = code ? code : ISAME_CBTERROR;
        } else if (cbinsert(ix->tree, k.data, k.len, k.pos, 1) != CB_OK) {
            code = code ? code : ISAME_CBTERROR;
        }
        ++done;
        if (progress) progress(done);
    }
    if (to && cbappendend(to) != CB_OK) code = code ? code : ISAME_CBTERROR;
    return code;
}

} // namespace isamimpl
