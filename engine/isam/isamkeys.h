// Keys gathered for building indexes: kept in batches, put in the tree's order, and put
// into an index's tree, appended at its end when they all sort after what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct IsamIndex;

namespace isamimpl {

class KeyBatch {
  public:
    // A key of len bytes for the record at pos; len -1 for a key that did not fit.
    void add(const uint8_t* key, int len, int32_t pos);
    // Takes the last key added out again, or gives it its record's position.
    void droplast();
    void setlastpos(int32_t pos) { pending_.back().pos = pos; }
    // Puts the keys in the tree's order; keys that did not fit come first.
    void sort();
    size_t count() const { return pending_.size(); }
    size_t bytes() const { return arena_.size(); }
    void clear();

    struct Key {
        const uint8_t* data;
        int len;
        int32_t pos;
    };
    Key at(size_t i) const {
        const Pending& p = pending_[i];
        return {arena_.data() + p.offset, p.len, p.pos};
    }

  private:
    // Every key of a batch starts with the same index number, so the key order is that of
    // the folded bytes after it: their first sixteen are kept as two numbers, which tell
    // most pairs apart.
    struct Pending {
        uint64_t head;   // folded bytes 1..8, the first one highest
        uint64_t next;   // folded bytes 9..16, likewise (keys often share their first eight)
        uint32_t offset; // in the arenas (a few megabytes)
        int len;         // -1: the key did not fit
        int32_t pos;
    };
    bool before(const Pending& a, const Pending& b) const;

    std::vector<uint8_t> arena_; // the keys as stored
    std::vector<Pending> pending_;
    std::vector<Pending> scratch_;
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
