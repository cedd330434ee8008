// Sorting gathered keys into the tree's order and putting them into an index's tree.
#include "engine/isam/isamkeys.h"

#include "engine/isam/isamint.h"

#include <algorithm>
#include <cstring>

namespace isamimpl {

void KeyBatch::add(const uint8_t* key, int len, int32_t pos) {
    uint64_t head = 0;
    uint64_t next = 0;
    if (len > 0) {
        for (int i = 1; i <= 8; ++i)
            head = head << 8 | (i < len ? foldcase(key[i]) : 0);
        for (int i = 9; i <= 16; ++i)
            next = next << 8 | (i < len ? foldcase(key[i]) : 0);
        arena_.insert(arena_.end(), key, key + len);
    }
    const size_t offset = arena_.size() - (len > 0 ? static_cast<size_t>(len) : 0);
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
// sort on the heads does most of the work; only runs of equal heads are then compared in
// full.
void KeyBatch::sort() {
    std::vector<Pending>& v = pending_;
    // Keys that did not fit go first: they are only counted.
    auto fits =
        std::stable_partition(v.begin(), v.end(), [](const Pending& p) { return p.len < 0; });
    const size_t from = static_cast<size_t>(fits - v.begin());
    const size_t n = v.size() - from;
    scratch_.resize(v.size());
    Pending* src = v.data() + from;
    Pending* dst = scratch_.data() + from;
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
    if (src != v.data() + from) std::copy(src, src + n, v.data() + from);
    auto order = [this](const Pending& a, const Pending& b) { return before(a, b); };
    for (size_t i = from; i < v.size();) {
        size_t j = i + 1;
        while (j < v.size() && v[j].head == v[i].head)
            ++j;
        // Equal keys are common (many albums share an artist) and arrive in file order,
        // which is already their order: such runs are left as they are.
        const auto first = v.begin() + static_cast<std::ptrdiff_t>(i);
        const auto last = v.begin() + static_cast<std::ptrdiff_t>(j);
        if (j - i > 1 && !std::is_sorted(first, last, order)) std::sort(first, last, order);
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
