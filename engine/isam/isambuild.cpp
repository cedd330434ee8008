// Defining an index: its definition is stored, then the key of every record is gathered in
// file order and the keys are inserted batch by batch in key order. An index that cannot
// be completed is taken out again, definition and keys, so a failed definition leaves the
// database as it was.
#include "engine/isam/isamint.h"

#include <algorithm>
#include <cstring>

using namespace isamimpl;

namespace {

void (*progressHook)(int32_t) = nullptr;

// A key gathered while building an index. Every key of a batch starts with the same index
// number, so the key order is that of the folded bytes after it: those are kept beside the
// keys, and their first sixteen as two numbers, which tell most pairs apart.
struct Pending {
    uint64_t head;   // folded bytes 1..8, the first one highest
    uint64_t next;   // folded bytes 9..16, likewise (keys often share their first eight)
    uint32_t offset; // in the batch's arenas (a few megabytes)
    int len;         // -1: the key did not fit
    int32_t pos;
};

class IndexBuilder {
  public:
    explicit IndexBuilder(IsamDb* db) : db_(db) {}
    IndexBuilder(const IndexBuilder&) = delete;
    IndexBuilder& operator=(const IndexBuilder&) = delete;

    // ISAM_OK, or ISAM_FAILED with isamerror set and the database as it was.
    int run(const char* name, IsamFields keyfields);

  private:
    int check(const char* name, IsamFields keyfields);
    int define(const char* name);
    int build();
    void gather(int32_t pos, const std::vector<std::string_view>& fields);
    void insertbatch();
    void sortbatch();
    bool before(const Pending& a, const Pending& b) const;
    void undo();
    bool removekeys();

    IsamDb* db_;
    IsamIndex* ix_ = nullptr;
    std::vector<std::string> fieldNames_;
    std::vector<int> fields_;
    std::vector<uint8_t> definition_; // the definition's key, to take it out again
    int number_ = 0;
    bool defined_ = false; // the definition is in the index file
    // The batch being gathered: the keys as stored, the same keys folded for sorting.
    std::vector<uint8_t> arena_;
    std::vector<uint8_t> foldedArena_;
    std::vector<Pending> pending_;
    std::vector<Pending> scratch_;
    int code_ = 0; // the first failure of the build
    int32_t done_ = 0;
};

int IndexBuilder::run(const char* name, IsamFields keyfields) {
    if (const int code = check(name, keyfields)) return fail(code);
    if (const int code = define(name)) {
        undo();
        return fail(code);
    }
    if (const int code = build()) {
        undo();
        return fail(code);
    }
    // The index is complete; it starts on its first entry.
    if (isamfirst(db_, ix_) == ISAM_FAILED) {
        const int code = isamerror;
        undo();
        return fail(code);
    }
    isamerror = ISAME_NONE;
    return ISAM_OK;
}

// The name must be new and every key field a field of the database (letter case aside);
// the definition must fit the key buffer and a number must be free.
int IndexBuilder::check(const char* name, IsamFields keyfields) {
    if (!db_->space) return ISAME_CORRUPTINDEX;
    if (!name) return ISAME_UNKNOWNINDEX;
    for (IsamIndex* ix : db_->indexes)
        if (sameignoringcase(ix->name, name)) return ISAME_DUPINDEX;
    for (IsamFields f = keyfields; f && *f; ++f) {
        const int n = fieldnumber(db_, *f);
        if (n < 0) return ISAME_BADFIELD;
        fieldNames_.emplace_back(*f);
        fields_.push_back(n);
    }
    const int len = definitionkey(name, fieldNames_);
    if (len < 0) return ISAME_KEYTOOLONG;
    definition_.assign(keyBuffer.begin(), keyBuffer.begin() + len);
    number_ = 1;
    while (number_ <= lastIndexNumber &&
           std::any_of(db_->indexes.begin(), db_->indexes.end(),
                       [&](const IsamIndex* ix) { return ix->number == number_; }))
        ++number_;
    if (number_ > lastIndexNumber) return ISAME_TOOMANYINDEXES;
    return 0;
}

// Stores the definition and makes the index, with a tree handle of its own.
int IndexBuilder::define(const char* name) {
    if (cbinsert(db_->defs, definition_.data(), static_cast<int>(definition_.size()), number_, 0) !=
        CB_OK)
        return ISAME_CBTERROR;
    defined_ = true;
    TreeHandle* tree = cbopen(db_->indexPath.c_str(), isamcompare);
    if (!tree) return ISAME_CBTERROR;
    ix_ = newindex(db_, number_, name);
    ix_->fields = fields_;
    ix_->tree = tree;
    return 0;
}

// Inserts the key of every record. Keys are gathered in batches and inserted in tree order,
// so each insertion finds its path already in the pool. A key that cannot be inserted
// fails the build, but the walk goes on, so the progress counts every record.
int IndexBuilder::build() {
    constexpr size_t batchBytes = 1 << 22;
    // Only the fields from the first to the last one in the key are split out of each
    // record.
    size_t need = 0;
    size_t from = fields_.empty() ? 0 : SIZE_MAX;
    for (int f : fields_) {
        need = std::max(need, static_cast<size_t>(f) + 1);
        from = std::min(from, static_cast<size_t>(f));
    }
    SlotScanner scan(db_);
    std::vector<std::string_view> fieldviews;
    int32_t pos = 0, slot = 0;
    int r;
    while ((r = scan.next(pos, fieldviews, slot, need, from)) == 1) {
        gather(pos, fieldviews);
        if (arena_.size() >= batchBytes) insertbatch();
    }
    insertbatch();
    if (r < 0 && code_ == 0) code_ = ISAME_IOERROR;
    return code_;
}

// Adds the key of the record at pos to the batch, with its folded bytes.
void IndexBuilder::gather(int32_t pos, const std::vector<std::string_view>& fields) {
    const int klen = keyfromrecord(ix_, fields);
    uint64_t head = 0;
    uint64_t next = 0;
    if (klen > 0) {
        arena_.insert(arena_.end(), keyBuffer.begin(), keyBuffer.begin() + klen);
        foldedArena_.resize(arena_.size());
        uint8_t* f = foldedArena_.data() + foldedArena_.size() - klen;
        for (int i = 0; i < klen; ++i)
            f[i] = foldcase(keyBuffer[static_cast<size_t>(i)]);
        for (int i = 1; i <= 8; ++i)
            head = head << 8 | (i < klen ? f[i] : 0);
        for (int i = 9; i <= 16; ++i)
            next = next << 8 | (i < klen ? f[i] : 0);
    }
    const size_t offset = arena_.size() - (klen > 0 ? static_cast<size_t>(klen) : 0);
    pending_.push_back({head, next, static_cast<uint32_t>(offset), klen, pos});
}

void IndexBuilder::insertbatch() {
    sortbatch();
    for (const Pending& p : pending_) {
        if (p.len < 0)
            code_ = code_ ? code_ : ISAME_KEYTOOLONG;
        else if (cbinsert(ix_->tree, arena_.data() + p.offset, p.len, p.pos, 1) != CB_OK)
            code_ = code_ ? code_ : ISAME_CBTERROR;
        ++done_;
        if (progressHook) progressHook(done_);
    }
    pending_.clear();
    arena_.clear();
    foldedArena_.clear();
}

// The whole key order within a batch; keys that did not fit come first.
bool IndexBuilder::before(const Pending& a, const Pending& b) const {
    if (a.len < 0 || b.len < 0) return a.len < 0 && b.len >= 0;
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    const int n = std::min(a.len, b.len);
    if (n > 17) {
        const int c = std::memcmp(foldedArena_.data() + a.offset + 17,
                                  foldedArena_.data() + b.offset + 17, static_cast<size_t>(n - 17));
        if (c != 0) return c < 0;
    }
    if (a.len != b.len) return a.len < b.len;
    return a.pos < b.pos;
}

// Puts the batch in key order. The keys arrive in file order, which is also the order of
// equal keys, so a stable radix sort on the heads does most of the work; only runs of equal
// heads are then compared in full.
void IndexBuilder::sortbatch() {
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

// Takes the index out again: its keys, then its definition, then the index itself. Blocks
// emptied by the deletions go back to the file's free list. Should the tree refuse a step,
// the index stays listed as far as it got, as the file still knows it.
void IndexBuilder::undo() {
    if (ix_ && !removekeys()) return;
    if (defined_ && cbdelete(db_->defs, definition_.data(), static_cast<int>(definition_.size()),
                             number_) != CB_OK)
        return;
    if (!ix_) return;
    // A handle that cannot be closed now (its file's changes cannot be written) is closed
    // with the others when the engine stops.
    cbclose(ix_->tree);
    db_->indexes.erase(std::find(db_->indexes.begin(), db_->indexes.end(), ix_));
    delete ix_;
    ix_ = nullptr;
}

// Deletes every key of the index: each time the first one left, found by its number alone.
bool IndexBuilder::removekeys() {
    const uint8_t start = static_cast<uint8_t>(number_);
    std::vector<uint8_t> key(keyBuffer.size() + 1);
    for (;;) {
        int32_t item = 0;
        const int r = cbfind(ix_->tree, &start, 1, &item);
        if (r == CB_AFTER_LAST) return true;
        if (r == CB_FAILED) return false;
        int len = 0;
        if (cbkeylen(ix_->tree, &len) != CB_OK ||
            cbkey(ix_->tree, key.data(), static_cast<int>(key.size())) != CB_OK)
            return false;
        if (len < 1 || key[0] != start) return true; // past the index's range
        if (cbdelete(ix_->tree, key.data(), len, item) != CB_OK) return false;
    }
}

} // namespace

void isamprogress(void (*progress)(int32_t count)) {
    progressHook = progress;
}

int isamaddindex(IsamDb* db, const char* name, IsamFields keyfields) {
    isamerror = ISAME_NONE;
    if (!validdb(db)) return ISAM_FAILED;
    return IndexBuilder(db).run(name, keyfields);
}
