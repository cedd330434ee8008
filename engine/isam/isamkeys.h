// Keys gathered for building indexes: kept in batches, put in the tree's order, and put
// into an index's tree, appended at its end when they all sort after what it holds.
#pragma once

#include "platform/growingmemory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct IsamIndex;

namespace isamimpl {

class KeyBatch {
  public:
    // A key of len bytes for the record at pos; len -1 for a key that did not fit.
    void add(const uint8_t* key, int len, int32_t pos);
    // add in two steps, for a key written in place: room for a key of len bytes (len > 0),
    // where its bytes go; then, once they are there, the key is kept for the record at pos.
    uint8_t* room(int len);
    void keep(int32_t pos);
    // Takes the last key added out again, or gives it its record's position.
    void droplast();
    void setlastpos(int32_t pos) { entries_.back().pos = pos; }
    // Puts the keys in the tree's order; keys that did not fit come first, equal keys in
    // the order of their records' positions.
    void sort();
    size_t count() const { return entries_.size(); }
    size_t bytes() const { return store_.size(); }
    void clear();

    struct Key {
        const uint8_t* data;
        int len;
        int32_t pos;
    };
    Key at(size_t i) const {
        const Entry& e = entries_[i];
        return {store_.data() + e.offset + sizeof(int32_t), length(e), e.pos};
    }

  private:
    // Every key of a batch starts with the same index number, so the key order is that of
    // the folded bytes after it. An entry is sixteen bytes, moved whole by the sort: the
    // first eight of those bytes as a number, which tells most pairs apart, and where the
    // key lies in the store (its length, then its bytes).
    struct Entry {
        uint64_t head;   // folded bytes 1..8, the first one highest, zero past the end
                         // (taken by sort)
        uint32_t offset; // in the store (a few megabytes)
        int32_t pos;
    };
    int length(const Entry& e) const;
    // Folded bytes at..at+7 of the entry's key as a number, zero past its end.
    uint64_t word(const Entry& e, int at) const;
    bool before(const Entry& a, const Entry& b, int from = 9) const;
    // Orders entries [first, last), whose keys agree in their folded bytes 1..at-1.
    void sortfrom(size_t first, size_t last, int at);

    platform::GrowingMemory store_; // each key's length (four bytes), then the key
    std::vector<Entry> entries_;
    size_t unfit_ = 0;  // keys that did not fit
    size_t placed_ = 0; // where room() put the key being added
};

// Whether every key of the index sorts after the last entry of the tree: that entry belongs
// to a lower index number, or the tree is empty (not so when free space is recorded, whose
// keys come last).
bool sortsafterall(IsamIndex* ix);

// Puts the sorted keys into the index's tree: appended at its end (append), else inserted in
// tree order. progress, when given, is told the running count `done` after each key.
// 0, or the first failure's code; the keys are all tried.
int putkeys(IsamIndex* ix, const KeyBatch& batch, bool append, int32_t& done,
            void (*progress)(int32_t));

} // namespace isamimpl
