// Sorting gathered keys into the tree's order and putting them into an index's tree.
#include "engine/isam/isamkeys.h"

#include "engine/isam/isamint.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace isamimpl {

namespace {

// Eight bytes, the first one highest, with a..z made A..Z (foldcase on each byte at once).
uint64_t foldedword(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    constexpr uint64_t high = 0x8080808080808080ull;
    const uint64_t low7 = v & ~high;
    // The high bit of a byte of each sum is set when its low seven bits are at least 'a',
    // and at least 'z' + 1; bytes with their own high bit set are no letters.
    const uint64_t fromA = low7 + 0x1F1F1F1F1F1F1F1Full;
    const uint64_t pastZ = low7 + 0x0505050505050505ull;
    const uint64_t lower = fromA & ~pastZ & ~v & high;
    return v - (lower >> 2);
}

// Folded bytes, as foldedword gives them, of up to eight bytes; zero past the n given.
uint64_t foldedpart(const uint8_t* p, int n) {
    uint8_t bytes[8] = {};
    if (n > 0) std::memcpy(bytes, p, static_cast<size_t>(n));
    return foldedword(bytes);
}

// Room for `more` past the size, taken eight times as large as before when it runs out: a
// batch grows to megabytes, and each move copies all it holds into memory touched for the
// first time, while room not yet used costs nothing.
template <typename V> void makeroom(V& v, size_t more) {
    if (v.size() + more > v.capacity())
        v.reserve(std::max(v.capacity() * 8, std::max<size_t>(v.size() + more, 4096)));
}

// Eight bytes of a key at one level of the sort, with the key's place in its run.
struct Word {
    uint64_t word;
    uint32_t index; // in the run, so that equal numbers keep the keys' order
};

// Puts words in the order of their numbers, equal ones in the order given. A level's words
// differ in a few of their bytes only (the letters of a few words of text), so a long run
// is put in order by one counting pass for each byte in which they differ, lowest first.
void sortwords(std::vector<Word>& words) {
    const size_t n = words.size();
    if (n <= 64) {
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
            return a.word != b.word ? a.word < b.word : a.index < b.index;
        });
        return;
    }
    uint64_t differ = 0;
    for (const Word& w : words)
        differ |= w.word ^ words[0].word;
    std::vector<Word> spare(n);
    Word* src = words.data();
    Word* dst = spare.data();
    for (int shift = 0; shift < 64; shift += 8) {
        if (((differ >> shift) & 0xFF) == 0) continue;
        uint32_t count[257] = {};
        for (size_t i = 0; i < n; ++i)
            ++count[((src[i].word >> shift) & 0xFF) + 1];
        for (size_t d = 0; d < 256; ++d)
            count[d + 1] += count[d];
        for (size_t i = 0; i < n; ++i)
            dst[count[(src[i].word >> shift) & 0xFF]++] = src[i];
        std::swap(src, dst);
    }
    if (src != words.data()) std::copy(src, src + n, words.data());
}

} // namespace

void KeyBatch::add(const uint8_t* key, int len, int32_t pos) {
    if (len > 0) {
        std::memcpy(room(len), key, static_cast<size_t>(len));
        keep(pos);
        return;
    }
    makeroom(entries_, 1);
    const size_t offset = store_.size();
    std::memcpy(store_.extend(sizeof len), &len, sizeof len);
    ++unfit_;
    entries_.push_back({0, static_cast<uint32_t>(offset), pos});
}

uint8_t* KeyBatch::room(int len) {
    // The entry's room first: nothing is left half added should it not be there.
    makeroom(entries_, 1);
    placed_ = store_.size();
    uint8_t* at = store_.extend(sizeof(int32_t) + static_cast<size_t>(len));
    std::memcpy(at, &len, sizeof len);
    return at + sizeof len;
}

void KeyBatch::keep(int32_t pos) {
    // The head is taken when the batch is sorted: read back now, the key's bytes would wait
    // for the small writes that just put them there.
    entries_.push_back({0, static_cast<uint32_t>(placed_), pos});
}

void KeyBatch::droplast() {
    if (entries_.empty()) return;
    const Entry& e = entries_.back();
    if (length(e) < 0) --unfit_;
    store_.shrink(e.offset);
    entries_.pop_back();
}

void KeyBatch::clear() {
    entries_.clear();
    store_.shrink(0);
    unfit_ = 0;
}

int KeyBatch::length(const Entry& e) const {
    int32_t len;
    std::memcpy(&len, store_.data() + e.offset, sizeof len);
    return len;
}

uint64_t KeyBatch::word(const Entry& e, int at) const {
    const int len = length(e);
    const uint8_t* key = store_.data() + e.offset + sizeof(int32_t);
    if (at + 8 <= len) return foldedword(key + at);
    return foldedpart(key + at, len - at);
}

// The whole key order; keys that did not fit come first, equal keys by position. The keys'
// folded bytes before `from` (past the head) are known to be equal.
bool KeyBatch::before(const Entry& a, const Entry& b, int from) const {
    if (unfit_) {
        const bool outa = length(a) < 0, outb = length(b) < 0;
        if (outa || outb) return outa && !outb;
    }
    if (a.head != b.head) return a.head < b.head;
    const int la = length(a), lb = length(b);
    const uint8_t* x = store_.data() + a.offset + sizeof(int32_t);
    const uint8_t* y = store_.data() + b.offset + sizeof(int32_t);
    const int n = std::min(la, lb);
    int at = from;
    // Keys next to each other share long beginnings: equal bytes need no folding.
    for (; at + 8 <= n; at += 8) {
        uint64_t rx, ry;
        std::memcpy(&rx, x + at, 8);
        std::memcpy(&ry, y + at, 8);
        if (rx == ry) continue;
        const uint64_t fx = foldedword(x + at), fy = foldedword(y + at);
        if (fx != fy) return fx < fy;
    }
    // Past the shorter key's end its bytes count as zero, and the shorter key goes first.
    if (at < n) {
        const uint64_t fx = word(a, at), fy = word(b, at);
        if (fx != fy) return fx < fy;
    }
    if (la != lb) return la < lb;
    return a.pos < b.pos;
}

// The keys arrive in position order, which is also the order of equal keys, so a stable
// radix sort on the heads does most of the work; runs of equal heads are then ordered by
// their next eight bytes, and so on.
void KeyBatch::sort() {
    auto& v = entries_;
    // Bytes 1..8 after the index number, zero past the key's end: one walk of the store in
    // the order the keys were added.
    for (Entry& e : v)
        e.head = word(e, 1);
    // A copy made in the order of one of its indexes brings that index's keys in order.
    if (std::is_sorted(v.begin(), v.end(),
                       [this](const Entry& a, const Entry& b) { return before(a, b); }))
        return;
    // Keys that did not fit go first: they are only counted.
    size_t from = 0;
    if (unfit_) {
        from = static_cast<size_t>(
            std::stable_partition(v.begin(), v.end(),
                                  [this](const Entry& e) { return length(e) < 0; }) -
            v.begin());
    }
    const size_t n = v.size() - from;
    if (n < 2) return;
    // Eleven bits at a time: six passes, each skipped when every head has the same digit.
    // The six counts are taken in one walk of the entries.
    constexpr int bits = 11;
    constexpr int passes = (64 + bits - 1) / bits;
    constexpr size_t digits = size_t(1) << bits;
    std::vector<uint32_t> counts(passes * digits);
    Entry* src = v.data() + from;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t h = src[i].head;
        for (int p = 0; p < passes; ++p)
            ++counts[p * digits + ((h >> (p * bits)) & (digits - 1))];
    }
    // Every entry is written before it is read: no need to clear the room first.
    const std::unique_ptr<Entry[]> spare(new Entry[n]);
    Entry* dst = spare.get();
    for (int p = 0; p < passes; ++p) {
        uint32_t* c = counts.data() + p * digits;
        const int shift = p * bits;
        if (c[(src[0].head >> shift) & (digits - 1)] == n) continue;
        uint32_t sum = 0;
        for (size_t d = 0; d < digits; ++d) {
            const uint32_t here = c[d];
            c[d] = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i)
            dst[c[(src[i].head >> shift) & (digits - 1)]++] = src[i];
        std::swap(src, dst);
    }
    if (src != v.data() + from) std::copy(src, src + n, v.data() + from);
    // Equal heads are common (many albums share an artist).
    for (size_t i = from; i < v.size();) {
        size_t j = i + 1;
        while (j < v.size() && v[j].head == v[i].head)
            ++j;
        sortfrom(i, j, 9);
        i = j;
    }
}

// Each level takes the next eight bytes of every key once, as a number, and sorts those
// numbers with the keys' places, instead of comparing whole keys again and again.
void KeyBatch::sortfrom(size_t first, size_t last, int at) {
    auto& v = entries_;
    const auto begin = v.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = v.begin() + static_cast<std::ptrdiff_t>(last);
    auto order = [this, at](const Entry& a, const Entry& b) { return before(a, b, at); };
    if (last - first <= 16) {
        if (!std::is_sorted(begin, end, order)) std::sort(begin, end, order);
        return;
    }
    std::vector<Word> words(last - first);
    bool beyond = false; // some key goes on past these eight bytes
    bool inorder = true;
    for (size_t k = 0; k < words.size(); ++k) {
        // The keys of a run lie all over the store: those a few places on are asked for
        // ahead, as the keys being appended are.
        if (k + 8 < words.size())
            __builtin_prefetch(store_.data() + v[first + k + 8].offset + sizeof(int32_t) + at);
        words[k] = {word(v[first + k], at), static_cast<uint32_t>(k)};
        beyond = beyond || length(v[first + k]) > at + 8;
        inorder = inorder && (k == 0 || words[k - 1].word <= words[k].word);
    }
    if (!beyond && words.front().word == words.back().word && inorder) {
        // Equal keys but for zero bytes at their ends: by length, then position.
        if (!std::is_sorted(begin, end, order)) std::sort(begin, end, order);
        return;
    }
    if (!inorder) {
        sortwords(words);
        std::vector<Entry> run(begin, end);
        for (size_t k = 0; k < words.size(); ++k)
            v[first + k] = run[words[k].index];
    }
    for (size_t k = 0; k < words.size();) {
        size_t l = k + 1;
        while (l < words.size() && words[l].word == words[k].word)
            ++l;
        if (l - k > 1) sortfrom(first + k, first + l, at + 8);
        k = l;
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
