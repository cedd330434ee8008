// Keys and positioning: building keys, first/last/next/prev, finds, key tests and marks.
// A keyed index is the range of the shared tree whose keys start with its number.
#include "engine/isam/isamint.h"
#include "platform/filemap.h"

#include <cstring>

using namespace isamimpl;

namespace {

// How much of a record is asked for ahead: most albums are shorter.
constexpr size_t recordPrefetch = 512;

// The first byte of the key under the index's cursor, or -1.
int cursornumber(IsamIndex* ix) {
    uint8_t b[2] = {};
    // Any result but CB_OK, including a cursor off either end, gives -1.
    if (cbkey(ix->tree, b, 1) != CB_OK) return -1;
    return b[0];
}

// All indexes share one tree, so a step past an index's range lands on another index's key. For
// index 3, a step onto a key starting with 4 yields otherwise.
int onthisindex(IsamIndex* ix, int otherwise) {
    return cursornumber(ix) == ix->number ? ISAM_OK : otherwise;
}

// The key under the cursor split into its fields (after the number byte).
bool currentkeyfields(IsamIndex* ix, std::vector<std::string>& fields) {
    int len = 0;
    if (cbkeylen(ix->tree, &len) != CB_OK || len < 1) return false;
    // One zero byte more than the key, so the last field always ends. For example, the key 03 'a'
    // 'b' 00 'c' 00 splits into "ab" and "c".
    std::vector<char> key(static_cast<size_t>(len) + 1, 0);
    if (cbkey(ix->tree, key.data(), len) != CB_OK) return false;
    fields.clear();
    for (int at = 1; at < len;) {
        int end = at;
        while (end < len && key[end] != 0)
            ++end;
        fields.emplace_back(key.data() + at, end - at);
        at = end + 1;
    }
    return true;
}

// Only ASCII a to z are folded to upper case; every other byte stays as it is.
char folded(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Plain case-folded substring search. An empty needle matches any hay.
bool containsignoringcase(std::string_view hay, std::string_view needle) {
    if (needle.size() > hay.size()) return false;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        size_t j = 0;
        while (j < needle.size() && folded(hay[i + j]) == folded(needle[j]))
            ++j;
        if (j == needle.size()) return true;
    }
    return false;
}

// Common checks of the key tests: a keyed index with a current entry.
int keytest(IsamDb* db, IsamIndex* ix, IsamFields values, bool scan) {
    isamerror = ISAME_NONE;
    if (!validindex(db, ix)) return ISAM_FAILED;
    if (!ix->tree) return fail(ISAME_NOTALLOWED);
    if (ix->state != ISAM_OK) return fail(ISAME_NOCURRENT);
    std::vector<std::string> fields;
    if (!currentkeyfields(ix, fields)) return fail(ISAME_NOCURRENT);
    size_t i = 0;
    for (IsamFields v = values; v && *v; ++v, ++i) {
        if (i >= fields.size()) return 0;
        if (scan) {
            if (fields[i].empty() || !containsignoringcase(fields[i], *v)) return 0;
        } else if (!sameignoringcase(fields[i], *v)) {
            return 0;
        }
    }
    return 1;
}

// An index without a tree walks the data file in slot order. Its position is a slot position, and
// a 0 from scanfrom means there is no record.
int physicalfirst(IsamDb* db, IsamIndex* ix) {
    bool ioerror = false;
    int32_t pos = scanfrom(db, db->firstSlot, ioerror);
    if (ioerror) return fail(ISAME_IOERROR);
    ix->position = pos;
    ix->state = pos ? ISAM_OK : ISAM_AFTER_LAST;
    return ix->state;
}

// The word at the current slot gives the slot's length. The scan resumes after the word and its
// bytes: a record at 200 with word 30 scans from 232. An unreadable or zero word ends the walk.
int physicalnext(IsamDb* db, IsamIndex* ix) {
    int16_t word = 0;
    int r = readslotword(db, ix->position, word);
    if (r < 0) return fail(ISAME_IOERROR);
    int32_t pos = 0;
    if (r == 1 && word != 0) {
        bool ioerror = false;
        int32_t size = word < 0 ? -static_cast<int32_t>(word) : word;
        pos = scanfrom(db, static_cast<int64_t>(ix->position) + size + 2, ioerror);
        if (ioerror) return fail(ISAME_IOERROR);
    }
    ix->position = pos;
    ix->state = pos ? ISAM_OK : ISAM_AFTER_LAST;
    return ix->state;
}

} // namespace

namespace isamimpl {

// A key is the index's number, then each key field's text with a zero byte after it (fields
// past the record's end are left out).
int keylength(const IsamIndex* ix, FieldViews rec) {
    // Counts the number byte, then each field with its zero byte. Fields "ab" and "c" give 1 + 3 +
    // 2 = 6. A missing field ends the key, so a short record gives a prefix. -1 when the key would
    // not fit keyBuffer.
    size_t at = 1;
    if (keyBuffer.empty()) return -1;
    for (int f : ix->fields) {
        if (static_cast<size_t>(f) >= rec.size()) break;
        at += rec[static_cast<size_t>(f)].size() + 1;
        if (at > keyBuffer.size()) return -1;
    }
    return static_cast<int>(at);
}

// Writes exactly the bytes keylength counted, so it is only called after keylength accepted the
// record.
void writekey(const IsamIndex* ix, FieldViews rec, uint8_t* out) {
    *out++ = static_cast<uint8_t>(ix->number);
    for (int f : ix->fields) {
        if (static_cast<size_t>(f) >= rec.size()) break;
        std::string_view v = rec[static_cast<size_t>(f)];
        std::memcpy(out, v.data(), v.size());
        out += v.size();
        *out++ = 0;
    }
}

// The key lands in the shared keyBuffer. A caller that builds another key while it still needs
// this one must copy it first, as isamfindrec does.
int keyfromrecord(const IsamIndex* ix, FieldViews rec) {
    const int len = keylength(ix, rec);
    if (len < 0) return fail(ISAME_KEYTOOLONG);
    writekey(ix, rec, keyBuffer.data());
    return len;
}

// The values come in key-field order, not record order. A temporary index numbering its fields 0
// to n-1 maps the i-th value to the i-th key field. Fewer values give a prefix key, and values
// beyond the key fields are ignored.
int keyfromvalues(const IsamIndex* ix, IsamFields values) {
    std::vector<std::string_view> vals;
    IsamFields v = values;
    for (size_t i = 0; i < ix->fields.size() && v && *v; ++i, ++v)
        vals.push_back(*v);
    // keyfromrecord takes fields by number; give each key field its value in order
    std::vector<std::string_view> byfield;
    IsamIndex ordered;
    ordered.number = ix->number;
    for (size_t i = 0; i < vals.size(); ++i) {
        ordered.fields.push_back(static_cast<int>(i));
        byfield.push_back(vals[i]);
    }
    return keyfromrecord(&ordered, byfield);
}

// Works out an index's state after the tree has changed under it. A key of another index means
// after last, and a failed cbkey keeps the stored state.
int statefromcursor(IsamIndex* ix) {
    // cbkey reports the cursor state too, so one call tells where the cursor is.
    uint8_t b[2] = {};
    int r = cbkey(ix->tree, b, 1);
    if (r == CB_BEFORE_FIRST || r == CB_AFTER_LAST) return r;
    if (r != CB_OK) return ix->state;
    return b[0] == ix->number ? ISAM_OK : ISAM_AFTER_LAST;
}

void refreshstates(IsamDb* db) {
    for (IsamIndex* ix : db->indexes)
        if (ix->tree) ix->state = statefromcursor(ix);
}

} // namespace isamimpl

// Finding the bare number byte puts the cursor on the first key at or after it. That is this
// index's first key, unless the index is empty and a later index's key comes up.
int isamfirst(IsamDb* db, IsamIndex* index) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (!index->tree) return physicalfirst(db, index);
    uint8_t key = static_cast<uint8_t>(index->number);
    int32_t item = 0;
    int r = cbfind(index->tree, &key, 1, &item);
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    index->state = r == CB_AFTER_LAST ? ISAM_AFTER_LAST : onthisindex(index, ISAM_AFTER_LAST);
    return index->state;
}

int isamlast(IsamDb* db, IsamIndex* index) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (!index->tree) return fail(ISAME_NOTALLOWED);
    // The first key at or after number + 1 begins the next index's range. One step back is this
    // index's last key. For index 3, the find uses byte 4 and then steps back.
    uint8_t key = static_cast<uint8_t>(index->number + 1);
    int32_t item = 0;
    if (cbfind(index->tree, &key, 1, &item) == CB_FAILED) return fail(ISAME_CBTERROR);
    int r = cbprev(index->tree, &item);
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    index->state = r == CB_BEFORE_FIRST ? ISAM_BEFORE_FIRST : onthisindex(index, ISAM_BEFORE_FIRST);
    return index->state;
}

int isamnext(IsamDb* db, IsamIndex* index) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    // From before the first record, the walk starts again at the first. After the last, it stays
    // there.
    if (index->state == ISAM_BEFORE_FIRST) return isamfirst(db, index);
    if (index->state == ISAM_AFTER_LAST) return ISAM_AFTER_LAST;
    if (!index->tree) return physicalnext(db, index);
    int32_t item = 0;
    int r = cbnext(index->tree, &item);
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    index->state = r == CB_AFTER_LAST ? ISAM_AFTER_LAST : onthisindex(index, ISAM_AFTER_LAST);
    // A walk in key order reads its records all over the data file: the next one's bytes
    // are asked for now, to arrive while the caller still works on the one before.
    if (index->state == ISAM_OK && db->scans.map)
        platform::filemapprefetch(db->scans.map, item, recordPrefetch);
    return index->state;
}

int isamskip(IsamDb* db, IsamIndex* index, int most) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    int stepped = 0;
    // Before the first record, and without a tree, the steps are isamnext's own.
    while (stepped < most && (index->state == ISAM_BEFORE_FIRST || !index->tree)) {
        const int r = isamnext(db, index);
        if (r == ISAM_FAILED) return ISAM_FAILED;
        if (r != ISAM_OK) return stepped;
        ++stepped;
    }
    // Stops when all steps are taken or when the first step already left the index.
    if (stepped == most || index->state != ISAM_OK) return stepped;
    // The index's keys are those below the first key of the next index number.
    const uint8_t limit = static_cast<uint8_t>(index->number + 1);
    int below = 0;
    // cbskip steps at most the remaining count while keys stay below limit, and reports in below
    // how many it made. For example, with most 10 and one step already made, it is asked for 9; if
    // it makes 4, stepped is 5 and the index is past its last record.
    const int r = cbskip(index->tree, &limit, 1, most - stepped, &below);
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    stepped += below;
    if (stepped < most) index->state = ISAM_AFTER_LAST;
    return stepped;
}

int isamprev(IsamDb* db, IsamIndex* index) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (!index->tree) return fail(ISAME_NOTALLOWED);
    if (index->state == ISAM_BEFORE_FIRST) return ISAM_BEFORE_FIRST;
    if (index->state == ISAM_AFTER_LAST) return isamlast(db, index);
    int32_t item = 0;
    int r = cbprev(index->tree, &item);
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    index->state = r == CB_BEFORE_FIRST ? ISAM_BEFORE_FIRST : onthisindex(index, ISAM_BEFORE_FIRST);
    return index->state;
}

int isamfind(IsamDb* db, IsamIndex* index, IsamFields keyvalues) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (!index->tree) return fail(ISAME_NOTALLOWED);
    int len = keyfromvalues(index, keyvalues);
    if (len < 0) return ISAM_FAILED;
    int32_t item = 0;
    int r = cbfind(index->tree, keyBuffer.data(), len, &item);
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    // An exact key leaves the cursor on it. Otherwise the cursor is on the next key, which may
    // belong to another index, and the state becomes after last while the result is still
    // ISAM_NEXT_KEY.
    if (r == CB_FOUND) {
        index->state = ISAM_OK;
        return ISAM_FOUND;
    }
    index->state = r == CB_AFTER_LAST ? ISAM_AFTER_LAST : onthisindex(index, ISAM_AFTER_LAST);
    return ISAM_NEXT_KEY;
}

int isamfindrec(IsamDb* db, IsamIndex* index, IsamFields record) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (!index->tree) return fail(ISAME_NOTALLOWED);
    // The record comes in field order, and fields it lacks are left as empty views.
    std::vector<std::string_view> given(db->fieldNames.size());
    IsamFields f = record;
    for (size_t i = 0; i < given.size() && f && *f; ++i, ++f)
        given[i] = *f;
    int len = keyfromrecord(index, given);
    if (len < 0) return ISAM_FAILED;
    // Copied because keyfromrecord in the loop below overwrites keyBuffer.
    std::vector<uint8_t> key(keyBuffer.begin(), keyBuffer.begin() + len);
    int32_t item = 0;
    int r = cbfind(index->tree, key.data(), len, &item);
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    if (r != CB_FOUND) {
        index->state = r == CB_AFTER_LAST ? ISAM_AFTER_LAST : onthisindex(index, ISAM_AFTER_LAST);
        return ISAM_NEXT_KEY;
    }
    Record rec;
    // Walks the entries with the found key, letter case aside, until one whose stored record
    // matches the given one in every field. Reaching a different key, or the end of the index,
    // gives ISAM_NEXT_KEY.
    for (;;) {
        index->state = ISAM_OK;
        if (!readrecord(db, item, rec)) return ISAM_FAILED;
        std::vector<std::string_view> stored(rec.fields.begin(), rec.fields.end());
        int slen = keyfromrecord(index, stored);
        if (slen < 0 || isamcompare(key.data(), len, keyBuffer.data(), slen) != 0)
            return ISAM_NEXT_KEY;
        bool same = true;
        for (size_t i = 0; i < given.size() && same; ++i)
            same = sameignoringcase(stored[i], given[i]);
        if (same) return ISAM_FOUND;
        r = cbnext(index->tree, &item);
        if (r == CB_FAILED) return fail(ISAME_CBTERROR);
        if (r == CB_AFTER_LAST || cursornumber(index) != index->number) {
            index->state = ISAM_AFTER_LAST;
            return ISAM_NEXT_KEY;
        }
    }
}

int isamkeyis(IsamDb* db, IsamIndex* index, IsamFields keyvalues) {
    return keytest(db, index, keyvalues, false);
}

int isamkeyscan(IsamDb* db, IsamIndex* index, IsamFields keyvalues) {
    return keytest(db, index, keyvalues, true);
}

int isammark(IsamDb* db, IsamIndex* index) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (!index->tree) return fail(ISAME_NOTALLOWED);
    // The mark belongs to the index's own tree handle, so each index keeps one mark.
    if (cbmark(index->tree) != CB_OK) return fail(ISAME_CBTERROR);
    return ISAM_OK;
}

int isamfindmark(IsamDb* db, IsamIndex* index) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (!index->tree) return fail(ISAME_NOTALLOWED);
    int32_t item = 0;
    int r = cbfindmark(index->tree, &item);
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    // A result other than CB_OK, such as a cursor off either end, becomes the index's state as it
    // is.
    if (r != CB_OK) {
        index->state = r;
        return r;
    }
    // The marked entry may belong to another index. A lower number counts as before the first
    // record, and a higher one as after the last.
    int n = cursornumber(index);
    index->state = n < index->number   ? ISAM_BEFORE_FIRST
                   : n > index->number ? ISAM_AFTER_LAST
                                       : ISAM_OK;
    return index->state;
}
