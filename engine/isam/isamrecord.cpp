// Record operations under an index's cursor: add, read, rewrite, delete.
#include "engine/isam/isamint.h"
#include "platform/fileio.h"
#include "platform/filemap.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace isamimpl;

namespace {

// The caller's record as exactly F fields; fields missing at the end are stored empty, so
// the keys built now are the keys built again from the stored record later.
std::vector<std::string_view> recordfields(const IsamDb* db, IsamFields record) {
    std::vector<std::string_view> out(db->fieldNames.size());
    IsamFields f = record;
    for (size_t i = 0; i < out.size() && f && *f; ++i, ++f) {
        // Most fields of a record are empty or short: measured in place, without a call.
        const char* p = *f;
        size_t n = 0;
        while (p[n])
            ++n;
        out[i] = std::string_view(p, n);
    }
    return out;
}

// What one walk over a record's fields tells.
struct RecordShape {
    int32_t length = -1;   // the bytes of its slot after the length word; -1 when too long
    bool placed = true;    // every field has a place (an empty view may point nowhere)
    bool together = false; // the fields lie one after the other, each but the last followed by
                           // its zero byte: they are copied in one piece
};

RecordShape recordshape(FieldViews fields) {
    RecordShape shape;
    const char* const first = fields.empty() ? nullptr : fields.front().data();
    const auto base = reinterpret_cast<uintptr_t>(first);
    // Each field's place less the bytes before it (each field and its zero byte) is the
    // first field's place for every field exactly when they lie one after the other, one
    // byte apart: one walk, with no test and no read but the views' own.
    uintptr_t n = 0;
    uintptr_t apart = 0;
    for (const std::string_view f : fields) {
        apart |= (reinterpret_cast<uintptr_t>(f.data()) - n) ^ base;
        n += f.size() + 1;
    }
    const bool adjacent = first != nullptr && apart == 0;
    // Fields one after the other all have places; others are looked at again.
    shape.placed = adjacent || std::all_of(fields.begin(), fields.end(),
                                           [](std::string_view f) { return f.data(); });
    // A record of no fields still takes one byte: a zero length word would end the data.
    if (n == 0) n = 1;
    shape.length = n > static_cast<uintptr_t>(slotMax) ? -1 : static_cast<int32_t>(n);
    // One after the other, one byte apart: in one piece when those bytes are the zero bytes,
    // that is when the piece holds no other (a field never holds a zero byte).
    shape.together = adjacent && shape.length > 0 && countzeros(first, n - 1) == fields.size() - 1;
    return shape;
}

// Every key of the record must fit the key buffer before anything is written, so a refused
// record leaves no trace.
bool keysfit(IsamDb* db, FieldViews fields) {
    for (IsamIndex* ix : db->indexes)
        if (ix->tree && keyfromrecord(ix, fields) < 0) return false;
    return true;
}

// Writes the record's slot at pos. With `rest` set, the record is shorter than the slot it
// rewrites and the rest of the slot becomes a free slot of `rest` bytes: its length word
// goes out in the same write, so the data file never holds the shorter record without it.
bool writerecord(IsamDb* db, int32_t pos, int32_t word, FieldViews fields, const RecordShape& shape,
                 int32_t rest = 0, bool over = false) {
    // Kept from one record to the next: adding many records allocates once.
    static std::vector<char> data;
    const auto size = static_cast<size_t>(shape.length) + 2;
    const bool together = shape.together;
    data.resize(size);
    char* out = data.data();
    *out++ = static_cast<char>(word & 0xFF);
    *out++ = static_cast<char>((word >> 8) & 0xFF);
    *out = '\0';
    if (together) {
        std::memcpy(out, fields.front().data(), size - 3);
        out[size - 3] = '\0';
        out += size - 2;
    } else {
        for (std::string_view f : fields) {
            // Most fields are empty: no call for them.
            if (!f.empty()) std::memcpy(out, f.data(), f.size());
            out += f.size();
            *out++ = '\0';
        }
    }
    if (rest > 0) {
        data.push_back(static_cast<char>(-rest & 0xFF));
        data.push_back(static_cast<char>((-rest >> 8) & 0xFF));
    }
    if (over) return writeundoable(db, pos, data.data(), data.size());
    // Into a free slot, across sectors: the fields go to the disk while the slot still says
    // it is free, and only then the length word that makes it a record, so that a power cut
    // never leaves a record made of its first sector and what the slot held before.
    if (pos < db->dataEnd && pos / 512 != (pos + static_cast<int64_t>(data.size()) - 1) / 512) {
        if (!writedata(db, pos + 2, data.data() + 2, data.size() - 2)) return false;
        if (!syncdata(db)) return false;
        if (pos % 512 == 511) return writeundoable(db, pos, data.data(), 2);
        return writedata(db, pos, data.data(), 2);
    }
    return writedata(db, pos, data.data(), data.size());
}

// isamadd while loading: the record written and its keys kept, each key built once. The
// keys are built before the record's place is taken, so that a key that does not fit
// changes nothing; a failure leaves none of the record's keys kept.
int loadrecord(IsamDb* db, IsamIndex* index, FieldViews fields, const RecordShape& shape) {
    size_t kept = 0;
    int code = 0;
    for (; kept < db->indexes.size(); ++kept) {
        const IsamIndex* ix = db->indexes[kept];
        if (!ix->tree) continue;
        // Written straight into the batch.
        const int len = keylength(ix, fields);
        if (len < 0) {
            code = ISAME_KEYTOOLONG;
            break;
        }
        KeyBatch& batch = db->loadKeys[kept];
        writekey(ix, fields, batch.room(len));
        batch.keep(0);
    }
    int32_t word = 0;
    const int32_t pos = code ? -1 : findspace(db, shape.length, word);
    if (pos < 0 && code == 0) code = isamerror ? isamerror : ISAME_IOERROR;
    if (code == 0 && !writerecord(db, pos, word, fields, shape)) code = ISAME_IOERROR;
    for (size_t i = 0; i < kept; ++i) {
        if (!db->indexes[i]->tree) continue;
        if (code)
            db->loadKeys[i].droplast();
        else
            db->loadKeys[i].setlastpos(pos);
    }
    if (code) return fail(code);
    if (index && !index->tree) {
        index->position = pos;
        index->state = ISAM_OK;
    }
    return ISAM_OK;
}

// Where splitfields gives a field the record's bytes do not reach.
constexpr size_t noField = SIZE_MAX;

// Finds the zero-terminated fields of buffer[0..count) (buffer[count] is zero), at most f
// of them: field(i, start, length) for each; the number of fields whose zero byte lies
// inside the record. A field that runs to the end of the bytes (they were cut short) is
// given too, and then fields past the end with start noField. Fields are mostly a few
// bytes long: many bytes are looked at together, and each zero byte found in them ends a
// field.
template <typename Field>
size_t splitfields(const char* buffer, int32_t count, size_t f, Field field) {
    const auto size = static_cast<size_t>(count);
    size_t i = 0;
    size_t start = 0;
    auto end = [&](size_t zero) {
        field(i++, start, zero - start);
        start = zero + 1;
    };
    size_t at = 0;
#if defined(__SSE2__)
    // Sixty-four bytes at a time, sixteen to a compare: one bit for each zero byte. Fields
    // are short, so a piece holds a couple of dozen of them, and its walk ends (at a place
    // no guess foresees) once for every sixty-four bytes instead of every sixteen; while
    // more than sixty-four fields are still wanted, no field is counted against f.
    const __m128i zeros = _mm_setzero_si128();
    auto mask = [&](size_t from) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + from));
        return static_cast<uint64_t>(
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zeros))));
    };
    for (; at + 64 <= size && i < f; at += 64) {
        uint64_t zero = mask(at) | mask(at + 16) << 16 | mask(at + 32) << 32 | mask(at + 48) << 48;
        if (f - i >= 64) {
            for (; zero; zero &= zero - 1)
                end(at + static_cast<size_t>(std::countr_zero(zero)));
        } else {
            for (; zero && i < f; zero &= zero - 1)
                end(at + static_cast<size_t>(std::countr_zero(zero)));
        }
    }
    for (; at + 16 <= size && i < f; at += 16) {
        for (uint64_t zero = mask(at); zero && i < f; zero &= zero - 1)
            end(at + static_cast<size_t>(std::countr_zero(zero)));
    }
    at = std::min(at, size);
#else
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        for (; at + 8 <= size && i < f; at += 8) {
            uint64_t v;
            std::memcpy(&v, buffer + at, 8);
            // The high bit of each byte of `zero` is set exactly where v has a zero byte.
            uint64_t zero = ~(((v & low7) + low7) | v | low7);
            for (; zero && i < f; zero &= zero - 1)
                end(at + static_cast<size_t>(std::countr_zero(zero) >> 3));
        }
        at = std::min(at, size);
    }
#endif
    for (; at < size && i < f; ++at)
        if (buffer[at] == '\0') end(at);
    const size_t complete = i;
    if (i < f && start < size) field(i++, start, size - start); // runs to the end of the bytes
    for (; i < f; ++i)
        field(i, noField, 0);
    return complete;
}

// The position of the record under the index's cursor, or a state (-2/-3) or -1.
int32_t currentposition(IsamIndex* ix) {
    if (!ix->tree) {
        if (ix->position == 0) return fail(ISAME_NOCURRENT);
        return ix->position;
    }
    int32_t item = 0;
    int r = cbcurr(ix->tree, &item);
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    if (r != CB_OK) {
        ix->state = r;
        return r;
    }
    return item;
}

} // namespace

namespace {

// A change whose writing failed leaves the files as they were at the last sync: nothing
// more of it, or of any later change, is written. (A refusal that wrote nothing, a key too
// long for a node, is not a failed write.)
int changed(IsamDb* db, int result) {
    if (result != ISAM_FAILED) return result;
    const bool diskfailed =
        isamerror == ISAME_IOERROR ||
        (isamerror == ISAME_CBTERROR &&
         (cberror == CBE_GETBLOCK || cberror == CBE_NEWBLOCK || cberror == CBE_PUTBLOCK ||
          cberror == CBE_FLUSH || cberror == CBE_CORRUPT));
    if (diskfailed) stopwriting(db);
    return result;
}

int addrecord(IsamDb* db, IsamIndex* index, FieldViews fields, const RecordShape& shape);
int rewriterecord(IsamDb* db, IsamIndex* index, int32_t pos, const Record& old, int32_t oldlen,
                  FieldViews fields, const RecordShape& shape);
int deleterecord(IsamDb* db, int32_t pos, const Record& old, int32_t oldlen);

} // namespace

int isamreserve(IsamDb* db, IsamFields record) {
    isamerror = ISAME_NONE;
    if (!validdb(db)) return ISAM_FAILED;
    if (db->writesFailed) return fail(ISAME_IOERROR);
    const int32_t n = recordshape(recordfields(db, record)).length;
    if (n < 0) return fail(ISAME_IOERROR);
    // A rewrite keeps the record it replaces in the undo file while it writes.
    if (!undoready(db)) return errno == ENOSPC || errno == EDQUOT ? 0 : fail(ISAME_IOERROR);
    // The record may go at the end of the data file.
    if (platform::filereserve(db->handle, db->dataEnd, n + 2) != 0)
        return errno == ENOSPC || errno == EDQUOT ? 0 : fail(ISAME_IOERROR);
    if (!db->space) return ISAM_OK;
    // Each key insertion splits at most every node on its way down and adds a root; the
    // free-space bookkeeping makes up to four more changes.
    int keyed = 0;
    for (const IsamIndex* ix : db->indexes)
        if (ix->tree) ++keyed;
    const int depth = cbdepth(db->space);
    if (depth < 0) return fail(ISAME_CBTERROR);
    const int r = cbreserve(db->space, (keyed + 4) * (depth + 1));
    if (r == CB_FAILED) return fail(ISAME_CBTERROR);
    return r == 0 ? 0 : ISAM_OK;
}

namespace {

// isamadd once the record is in fields, exactly F of them.
int addfields(IsamDb* db, IsamIndex* index, FieldViews fields, const RecordShape& shape) {
    if (shape.length < 0) return fail(ISAME_IOERROR);
    if (db->loading) return changed(db, loadrecord(db, index, fields, shape));
    if (!keysfit(db, fields)) return fail(ISAME_KEYTOOLONG);
    return changed(db, addrecord(db, index, fields, shape));
}

// Whether a record may be added to db through index now.
bool canadd(IsamDb* db, IsamIndex* index) {
    isamerror = ISAME_NONE;
    // A load goes on gathering records (see writedata); outside a load none are gathered.
    if (!validdb(db, true) || (index && !validindex(db, index, true))) return false;
    if (db->writesFailed) return fail(ISAME_IOERROR), false;
    return true;
}

} // namespace

int isamadd(IsamDb* db, IsamIndex* index, IsamFields record) {
    if (!canadd(db, index)) return ISAM_FAILED;
    const std::vector<std::string_view> fields = recordfields(db, record);
    return addfields(db, index, fields, recordshape(fields));
}

int isamaddviews(IsamDb* db, IsamIndex* index, const std::string_view* fields, size_t count) {
    if (!canadd(db, index)) return ISAM_FAILED;
    // A view for every field, each with a place: taken as they are.
    if (count == db->fieldNames.size()) {
        const FieldViews given(fields, count);
        const RecordShape shape = recordshape(given);
        if (shape.placed) return addfields(db, index, given, shape);
    }
    // An empty view may point nowhere: every field is given a place, as isamadd's have.
    // Kept from one record to the next: adding many records allocates once.
    static std::vector<std::string_view> record;
    record.resize(db->fieldNames.size());
    const size_t given = std::min(count, record.size());
    for (size_t i = 0; i < given; ++i)
        record[i] = fields[i].data() ? fields[i] : std::string_view("");
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(given), record.end(),
              std::string_view(""));
    return addfields(db, index, record, recordshape(record));
}

namespace {

int addrecord(IsamDb* db, IsamIndex* index, FieldViews fields, const RecordShape& shape) {
    int32_t word = 0;
    int32_t pos = findspace(db, shape.length, word);
    if (pos < 0) return ISAM_FAILED;
    if (!writerecord(db, pos, word, fields, shape)) return fail(ISAME_IOERROR);

    int code = 0;
    for (IsamIndex* ix : db->indexes) {
        if (!ix->tree) continue;
        int len = keyfromrecord(ix, fields);
        if (cbinsert(ix->tree, keyBuffer.data(), len, pos, 1) != CB_OK && code == 0)
            code = ISAME_CBTERROR;
    }
    refreshstates(db);
    if (index && !index->tree) {
        index->position = pos;
        index->state = ISAM_OK;
    } else if (index) {
        int len = keyfromrecord(index, fields);
        int32_t item = pos;
        int r = cbfinditem(index->tree, keyBuffer.data(), len, &item);
        if (r == CB_FAILED && code == 0) code = ISAME_CBTERROR;
        index->state = statefromcursor(index);
        if (r != CB_FOUND && code == 0) return ISAM_FAILED; // the new key cannot be found again
    }
    return code ? fail(code) : ISAM_OK;
}

} // namespace

namespace {

// The bytes of the record under the index's cursor, as many as fit in bufsize - 1, into
// buffer, followed by a zero byte: ISAM_OK with count (the bytes copied) and word (the
// record's length), else the state or failure to return; `refused` when the slot held no
// record that could be read (the buffer is then empty).
int readcurrent(IsamDb* db, IsamIndex* index, bool havefields, char* buffer, int bufsize,
                int32_t& count, int16_t& word, bool& refused) {
    refused = false;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (index->state != ISAM_OK) return index->state;
    if (!havefields || !buffer || bufsize < 1) return fail(ISAME_IOERROR);
    int32_t pos = currentposition(index);
    if (pos < 0) return pos;
    refused = true; // until the bytes are in
    buffer[0] = '\0';
    // Through the mapping of the data file when it can be made: the length word, then only
    // the bytes of the record, each a copy instead of a call.
    if (!db->scans.map) db->scans.map = platform::filemapopen(db->handle);
    if (db->scans.map) {
        uint8_t w[2];
        if (platform::filemapread(db->scans.map, pos, w, 2) != 2) return fail(ISAME_IOERROR);
        word = static_cast<int16_t>(w[0] | (w[1] << 8));
        count = std::min<int32_t>(word, bufsize - 1);
        // Not a record, or the slot runs past the end of the file.
        if (word <= 0 || platform::filemapread(db->scans.map, static_cast<int64_t>(pos) + 2, buffer,
                                               static_cast<size_t>(count)) != count) {
            buffer[0] = '\0';
            return fail(ISAME_IOERROR);
        }
    } else {
        // One read brings the length word and as much of the record as the buffer takes.
        static std::vector<char> slot;
        slot.resize(static_cast<size_t>(bufsize) + 1);
        long got = platform::fileread(db->handle, pos, slot.data(), slot.size());
        word = got >= 2 ? static_cast<int16_t>(static_cast<uint8_t>(slot[0]) |
                                               (static_cast<uint8_t>(slot[1]) << 8))
                        : 0;
        count = std::min<int32_t>(word, bufsize - 1);
        if (word <= 0 || got < 2 + count) return fail(ISAME_IOERROR);
        std::memcpy(buffer, slot.data() + 2, static_cast<size_t>(count));
    }
    buffer[count] = '\0';
    refused = false;
    return ISAM_OK;
}

} // namespace

int isamread(IsamDb* db, IsamIndex* index, char** fields, char* buffer, int bufsize) {
    isamerror = ISAME_NONE;
    int32_t count = 0;
    int16_t word = 0;
    bool refused = false;
    const int r = readcurrent(db, index, fields != nullptr, buffer, bufsize, count, word, refused);
    const size_t f = r == ISAM_OK || refused ? db->fieldNames.size() : 0;
    if (refused)
        for (size_t i = 0; i <= f; ++i)
            fields[i] = nullptr;
    if (r != ISAM_OK) return r;
    const size_t complete = splitfields(buffer, count, f, [&](size_t i, size_t start, size_t) {
        fields[i] = start == noField ? nullptr : buffer + start;
    });
    fields[f] = nullptr;
    if (count == word && complete < f) return fail(ISAME_IOERROR); // damaged record
    return ISAM_OK;
}

int isamreadviews(IsamDb* db, IsamIndex* index, std::string_view* fields, size_t count,
                  const size_t* limits, char* buffer, int bufsize) {
    isamerror = ISAME_NONE;
    int32_t got = 0;
    int16_t word = 0;
    bool refused = false;
    const int r = readcurrent(db, index, fields != nullptr, buffer, bufsize, got, word, refused);
    if (r != ISAM_OK) return r;
    const size_t f = db->fieldNames.size();
    const size_t complete =
        splitfields(buffer, got, std::min(f, count), [&](size_t i, size_t start, size_t length) {
            if (start == noField) {
                fields[i] = {};
                return;
            }
            fields[i] =
                std::string_view(buffer + start, limits && length > limits[i] ? limits[i] : length);
        });
    for (size_t i = f; i < count; ++i)
        fields[i] = {};
    // Fields past those asked for are not looked at: a record is judged whole by its first
    // `count` fields when no more are asked.
    if (got == word && complete < std::min(f, count)) return fail(ISAME_IOERROR);
    return ISAM_OK;
}

int isamrewrite(IsamDb* db, IsamIndex* index, IsamFields record) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (db->writesFailed) return fail(ISAME_IOERROR);
    if (index->state != ISAM_OK) return index->state;
    int32_t pos = currentposition(index);
    if (pos < 0) return pos;
    Record old;
    int32_t oldlen = 0;
    if (!readrecord(db, pos, old, &oldlen)) return ISAM_FAILED;
    std::vector<std::string_view> fields = recordfields(db, record);
    const RecordShape shape = recordshape(fields);
    if (shape.length < 0) return fail(ISAME_IOERROR);
    if (!keysfit(db, fields)) return fail(ISAME_KEYTOOLONG);
    return changed(db, rewriterecord(db, index, pos, old, oldlen, fields, shape));
}

namespace {

int rewriterecord(IsamDb* db, IsamIndex* index, int32_t pos, const Record& old, int32_t oldlen,
                  FieldViews fields, const RecordShape& shape) {
    const int32_t n = shape.length;
    int32_t newpos = pos;
    if (n > oldlen) {
        int32_t word = 0;
        newpos = findspace(db, n, word);
        if (newpos < 0) return ISAM_FAILED;
        if (!writerecord(db, newpos, word, fields, shape)) return fail(ISAME_IOERROR);
        // The record is on the disk in its new place before its old place is freed: a power
        // cut between the two then leaves it twice, never nowhere.
        if (!syncdata(db)) return fail(ISAME_IOERROR);
        if (freeslot(db, pos, oldlen) != ISAM_OK) return ISAM_FAILED;
    } else {
        int32_t word = n + 2 >= oldlen ? oldlen : n;
        const int32_t rest = word == n && n < oldlen ? oldlen - n - 2 : 0;
        // Over the old record: on the disk (with the rest of the slot marked free) before
        // anything else changes, and never half old and half new.
        if (!writerecord(db, pos, word, fields, shape, rest, true)) return fail(ISAME_IOERROR);
        if (rest > 0 && freeslot(db, pos + n + 2, rest) != ISAM_OK) return ISAM_FAILED;
    }

    int code = 0;
    std::vector<std::string_view> oldfields(old.fields.begin(), old.fields.end());
    std::vector<uint8_t> oldkey;
    for (IsamIndex* ix : db->indexes) {
        if (!ix->tree) continue;
        int oldlen2 = keyfromrecord(ix, oldfields);
        if (oldlen2 < 0) {
            code = code ? code : ISAME_KEYTOOLONG;
            continue;
        }
        oldkey.assign(keyBuffer.begin(), keyBuffer.begin() + oldlen2);
        int len = keyfromrecord(ix, fields);
        if (cbmodify(ix->tree, oldkey.data(), oldlen2, pos, keyBuffer.data(), len, newpos, 1) !=
                CB_OK &&
            code == 0)
            code = ISAME_CBTERROR;
    }
    refreshstates(db);
    IsamIndex* phys = db->physical;
    if (phys && (phys == index || phys->position == pos)) {
        phys->position = newpos;
        phys->state = ISAM_OK;
    }
    return code ? fail(code) : ISAM_OK;
}

} // namespace

int isamdelete(IsamDb* db, IsamIndex* index) {
    isamerror = ISAME_NONE;
    if (!validindex(db, index)) return ISAM_FAILED;
    if (db->writesFailed) return fail(ISAME_IOERROR);
    if (index->state != ISAM_OK) return fail(ISAME_NOCURRENT);
    int32_t pos = currentposition(index);
    if (pos < 0) return pos;
    Record old;
    int32_t oldlen = 0;
    if (!readrecord(db, pos, old, &oldlen)) return ISAM_FAILED;
    return changed(db, deleterecord(db, pos, old, oldlen));
}

namespace {

int deleterecord(IsamDb* db, int32_t pos, const Record& old, int32_t oldlen) {
    if (freeslot(db, pos, oldlen) != ISAM_OK) return ISAM_FAILED;

    int code = 0;
    std::vector<std::string_view> oldfields(old.fields.begin(), old.fields.end());
    for (IsamIndex* ix : db->indexes) {
        if (!ix->tree) continue;
        int len = keyfromrecord(ix, oldfields);
        if ((len < 0 || cbdelete(ix->tree, keyBuffer.data(), len, pos) != CB_OK) && code == 0)
            code = ISAME_CBTERROR;
    }
    refreshstates(db);
    IsamIndex* phys = db->physical;
    if (phys && phys->position == pos) {
        bool ioerror = false;
        phys->position = scanfrom(db, static_cast<int64_t>(pos) + oldlen + 2, ioerror);
        phys->state = phys->position ? ISAM_OK : ISAM_AFTER_LAST;
        if (ioerror && code == 0) code = ISAME_IOERROR;
    }
    return code ? fail(code) : ISAM_OK;
}

} // namespace
