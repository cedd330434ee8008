// Defining an index: its definition is stored, then the key of every record is gathered in
// file order and the keys are inserted batch by batch in key order. An index that cannot
// be completed is taken out again, definition and keys, so a failed definition leaves the
// database as it was.
#include "engine/isam/isamint.h"
#include "engine/isam/isamkeys.h"

#include <algorithm>
#include <cstring>

using namespace isamimpl;

namespace {

void (*progressHook)(int32_t) = nullptr;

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
    void putbatch(bool append);
    void undo();
    bool removekeys();

    IsamDb* db_;
    IsamIndex* ix_ = nullptr;
    std::vector<std::string> fieldNames_;
    std::vector<int> fields_;
    std::vector<uint8_t> definition_; // the definition's key, to take it out again
    int number_ = 0;
    bool defined_ = false; // the definition is in the index file
    KeyBatch batch_;       // the keys being gathered
    int code_ = 0;         // the first failure of the build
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
    if (db_->loading) return ISAME_INUSE;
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

// Inserts the key of every record. When the index's keys all sort after everything the
// tree holds (a fresh index file, a new database), they are gathered whole, sorted and
// appended at the tree's end; otherwise they are gathered in batches and inserted in tree
// order, so each insertion finds its path already in the pool. A key that cannot be
// inserted fails the build, but the work goes on, so the progress counts every record.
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
    const bool append = sortsafterall(ix_);
    while ((r = scan.next(pos, fieldviews, slot, need, from)) == 1) {
        batch_.add(keyBuffer.data(), keyfromrecord(ix_, fieldviews), pos);
        if (!append && batch_.bytes() >= batchBytes) putbatch(false);
    }
    putbatch(append);
    if (r < 0 && code_ == 0) code_ = ISAME_IOERROR;
    return code_;
}

void IndexBuilder::putbatch(bool append) {
    batch_.sort();
    if (const int code = putkeys(ix_, batch_, append, done_, progressHook))
        code_ = code_ ? code_ : code;
    batch_.clear();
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
