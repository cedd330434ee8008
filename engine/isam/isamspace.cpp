// The data file NAME.TRX: slots, reading records, the file-order scan, and the free-space
// bookkeeping (worst fit, splitting and merging of free slots).
#include "engine/isam/isamint.h"
#include "platform/fileio.h"

#include <algorithm>
#include <cstring>

using namespace isamimpl;

namespace {

void bigendian(uint8_t* p, uint32_t v, int width) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v & 0xFF);
        v >>= 8;
    }
}

struct SpaceKeys {
    uint8_t size[3];
    uint8_t pos[5];
    SpaceKeys(int32_t position, int32_t slotsize) {
        size[0] = keyBySize;
        bigendian(size + 1, static_cast<uint32_t>(slotsize), 2);
        pos[0] = keyByPosition;
        bigendian(pos + 1, static_cast<uint32_t>(position), 4);
    }
};

bool writeword(IsamDb* db, int64_t pos, int value) {
    uint8_t w[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
    // A word across two sectors could reach the disk half written, and a wrong length word
    // hides every slot after it.
    if (pos % 512 == 511) return writeundoable(db, pos, w, 2);
    return writedata(db, pos, w, 2);
}

// Records and removes the two bookkeeping entries of a free slot.
bool insertfree(IsamDb* db, int32_t pos, int32_t size) {
    SpaceKeys k(pos, size);
    if (cbinsert(db->space, k.size, 3, pos, 1) != CB_OK) return false;
    return cbinsert(db->space, k.pos, 5, size, 0) == CB_OK;
}

bool deletefree(IsamDb* db, int32_t pos, int32_t size) {
    SpaceKeys k(pos, size);
    if (cbdelete(db->space, k.size, 3, pos) != CB_OK) return false;
    return cbdelete(db->space, k.pos, 5, size) == CB_OK;
}

bool changefree(IsamDb* db, int32_t pos, int32_t size, int32_t newpos, int32_t newsize) {
    SpaceKeys from(pos, size), to(newpos, newsize);
    if (cbmodify(db->space, from.size, 3, pos, to.size, 3, newpos, 1) != CB_OK) return false;
    return cbmodify(db->space, from.pos, 5, size, to.pos, 5, newsize, 1) == CB_OK;
}

// The by-position entry under the bookkeeping cursor, if that is one.
bool positionentry(IsamDb* db, int32_t item, int32_t& pos, int32_t& size) {
    uint8_t key[6] = {};
    int len = 0;
    if (cbkeylen(db->space, &len) != CB_OK || len != 5) return false;
    if (cbkey(db->space, key, sizeof key) != CB_OK || key[0] != keyByPosition) return false;
    pos = static_cast<int32_t>((uint32_t(key[1]) << 24) | (uint32_t(key[2]) << 16) |
                               (uint32_t(key[3]) << 8) | key[4]);
    size = item;
    return true;
}

} // namespace

namespace isamimpl {

void stopwriting(IsamDb* db) {
    if (db->writesFailed) return;
    db->writesFailed = true;
    if (db->space) cbdiscard(db->space);
}

namespace {

// Records gathered while loading go out in writes of about this size.
constexpr size_t gatherSize = size_t(256) << 10;

// While loading, a record for the end of the file joins the gathered ones, once the disk
// room for them is taken: their write can then not meet a full disk. False when it is to be
// written now (no load, not at the end, or no room to take).
bool gather(IsamDb* db, int64_t pos, const void* data, size_t n) {
    if (!db->loading || pos != db->dataEnd || n > gatherSize) return false;
    if (db->gathered.size() + n > gatherSize && !writegathered(db)) return false;
    const int64_t end = pos + static_cast<int64_t>(n);
    if (end > db->roomEnd) {
        if (platform::filereserve(db->handle, pos, static_cast<int64_t>(gatherSize)) != 0)
            return false;
        db->roomEnd = pos + static_cast<int64_t>(gatherSize);
    }
    if (db->gathered.empty()) db->gatheredAt = pos;
    const char* bytes = static_cast<const char*>(data);
    db->gathered.insert(db->gathered.end(), bytes, bytes + n);
    ++db->scans.writes;
    db->dataUnsynced = true;
    db->dataEnd = end;
    return true;
}

} // namespace

bool syncdata(IsamDb* db) {
    if (platform::filesync(db->handle) != 0) {
        stopwriting(db);
        return false;
    }
    db->dataUnsynced = false;
    return true;
}

bool writegathered(IsamDb* db) {
    if (db->gathered.empty()) return true;
    const int64_t at = db->gatheredAt;
    const auto n = static_cast<long>(db->gathered.size());
    const bool ok = !db->writesFailed && platform::filewrite(db->handle, at, db->gathered.data(),
                                                             db->gathered.size()) == n;
    db->gathered.clear();
    if (!ok) {
        // None of the gathered records is left behind, whole or in part.
        platform::filetruncate(db->handle, at);
        const int64_t size = platform::filesize(db->handle);
        db->dataEnd = size >= 0 ? size : at;
        stopwriting(db);
    }
    return ok;
}

bool writedata(IsamDb* db, int64_t pos, const void* data, size_t n) {
    if (db->writesFailed) return false;
    if (gather(db, pos, data, n)) return true;
    if (db->writesFailed || !writegathered(db)) return false;
    ++db->scans.writes; // before the write: even a failed one may have changed the file
    db->dataUnsynced = true;
    const bool ok = platform::filewrite(db->handle, pos, data, n) == static_cast<long>(n);
    if (!ok) {
        // A record that was to go at the end leaves no part of itself behind.
        if (pos >= db->dataEnd) platform::filetruncate(db->handle, db->dataEnd);
        const int64_t size = platform::filesize(db->handle);
        if (size >= 0) db->dataEnd = size;
        stopwriting(db);
    } else {
        db->dataEnd = std::max<int64_t>(db->dataEnd, pos + static_cast<int64_t>(n));
    }
    return ok;
}

const char* ChunkReader::bytes(int64_t at, int64_t n) {
    if (at < start_ || at + n > start_ + have_) {
        start_ = at;
        buf_.resize(static_cast<size_t>(std::max<int64_t>(int64_t(1) << 20, n)));
        const long got = platform::fileread(handle_, at, buf_.data(), buf_.size());
        have_ = got > 0 ? got : 0;
        if (at + n > start_ + have_) return nullptr;
    }
    return buf_.data() + (at - start_);
}

int readslotword(IsamDb* db, int64_t pos, int16_t& word) {
    uint8_t w[2];
    long got = platform::fileread(db->handle, pos, w, 2);
    if (got < 0) return -1;
    if (got < 2) return 0;
    word = static_cast<int16_t>(w[0] | (w[1] << 8));
    return 1;
}

int32_t scanfrom(IsamDb* db, int64_t pos, bool& ioerror) {
    for (;;) {
        if (pos > INT32_MAX) return 0;
        int16_t word = 0;
        int r = readslotword(db, pos, word);
        if (r < 0) ioerror = true;
        if (r <= 0 || word == 0) return 0;
        if (word > 0) return static_cast<int32_t>(pos);
        pos += 2 + static_cast<int64_t>(-static_cast<int32_t>(word));
    }
}

bool readrecord(IsamDb* db, int32_t pos, Record& rec, int32_t* slotlen) {
    int16_t word = 0;
    if (readslotword(db, pos, word) != 1 || word <= 0) return fail(ISAME_IOERROR), false;
    std::vector<char> data(static_cast<size_t>(word));
    if (platform::fileread(db->handle, static_cast<int64_t>(pos) + 2, data.data(), data.size()) !=
        word)
        return fail(ISAME_IOERROR), false; // the slot runs past the end of the file
    rec.fields.clear();
    size_t at = 0;
    for (size_t i = 0; i < db->fieldNames.size(); ++i) {
        const void* end =
            at < data.size() ? std::memchr(data.data() + at, 0, data.size() - at) : nullptr;
        if (!end) return fail(ISAME_IOERROR), false; // a record without its zero bytes
        size_t len = static_cast<const char*>(end) - (data.data() + at);
        rec.fields.emplace_back(data.data() + at, len);
        at += len + 1;
    }
    if (slotlen) *slotlen = word;
    return true;
}

namespace {

// What the tail of the free-space bookkeeping says. By-size entries sort last, so the tail
// is one whenever any slot is free, and it is the largest free slot.
enum class Tail { Failed, Free, None, Unknown };

Tail largestfree(IsamDb* db, int32_t& pos, int32_t& size) {
    int32_t item = 0;
    const int r = cbtail(db->space, &item);
    if (r == CB_FAILED) return Tail::Failed;
    if (r != CB_OK) return Tail::None;
    uint8_t key[4] = {};
    if (cbkey(db->space, key, sizeof key) != CB_OK) return Tail::Unknown;
    if (key[0] != keyBySize) return Tail::None;
    size = (key[1] << 8) | key[2];
    pos = item;
    return Tail::Free;
}

} // namespace

bool nofreeslot(IsamDb* db) {
    int32_t p = 0, s = 0;
    return db->space && largestfree(db, p, s) == Tail::None;
}

int32_t findspace(IsamDb* db, int32_t n, int32_t& slotword) {
    slotword = n;
    if (db->space && !(db->loading && db->noFreeSlot)) {
        int32_t p = 0, s = 0;
        const Tail tail = largestfree(db, p, s);
        if (tail == Tail::Failed) return fail(ISAME_CBTERROR);
        if (tail == Tail::Free) {
            if (s >= n && n + 2 < s) {
                int32_t rest = s - n - 2;
                if (!writeword(db, static_cast<int64_t>(p) + n + 2, -rest))
                    return fail(ISAME_IOERROR);
                // The rest of the slot is marked on the disk before the record that splits it
                // off is written: a power cut between them must not leave the record followed
                // by whatever the slot held before.
                if (!syncdata(db)) return fail(ISAME_IOERROR);
                if (!changefree(db, p, s, p + n + 2, rest)) return fail(ISAME_CBTERROR);
                return p;
            }
            if (s >= n) {
                slotword = s; // the whole slot; up to 2 bytes stay unused
                if (!deletefree(db, p, s)) return fail(ISAME_CBTERROR);
                return p;
            }
        }
    }
    int64_t end = db->dataEnd;
    if (end > INT32_MAX) return fail(ISAME_IOERROR);
    return static_cast<int32_t>(end);
}

int freeslot(IsamDb* db, int32_t p, int32_t b) {
    db->noFreeSlot = false;
    if (!db->space) {
        // Without an index file the slot is only marked free; a compress reclaims it.
        return writeword(db, p, -b) ? ISAM_OK : fail(ISAME_IOERROR);
    }
    SpaceKeys k(p, b);
    int32_t item = 0;
    int32_t q = 0, t = 0, o = 0, r = 0;
    int found = cbfind(db->space, k.pos, 5, &item);
    if (found == CB_FAILED) return fail(ISAME_CBTERROR);
    if (found != CB_AFTER_LAST) positionentry(db, item, q, t);
    // From after the last entry this re-enters at the tail.
    int back = cbprev(db->space, &item);
    if (back == CB_FAILED) return fail(ISAME_CBTERROR);
    if (back == CB_OK) positionentry(db, item, o, r);
    bool below = o != 0 && static_cast<int64_t>(o) + r + 2 == p;
    bool above = q != 0 && static_cast<int64_t>(p) + b + 2 == q;
    // A slot's length is a signed word: a merge that would pass it is not made.
    int64_t merged = below && above ? int64_t(r) + b + t + 4
                     : below        ? int64_t(r) + b + 2
                     : above        ? int64_t(b) + t + 2
                                    : 0;
    if (merged > slotMax) below = above = false;

    if (below && above) {
        int32_t size = r + b + t + 4;
        if (!writeword(db, o, -size)) return fail(ISAME_IOERROR);
        if (!deletefree(db, q, t) || !changefree(db, o, r, o, size)) return fail(ISAME_CBTERROR);
    } else if (below) {
        int32_t size = r + b + 2;
        if (!writeword(db, o, -size)) return fail(ISAME_IOERROR);
        if (!changefree(db, o, r, o, size)) return fail(ISAME_CBTERROR);
    } else if (above) {
        int32_t size = b + t + 2;
        if (!writeword(db, p, -size)) return fail(ISAME_IOERROR);
        if (!changefree(db, q, t, p, size)) return fail(ISAME_CBTERROR);
    } else {
        if (!writeword(db, p, -b)) return fail(ISAME_IOERROR);
        if (!insertfree(db, p, b)) return fail(ISAME_CBTERROR);
    }
    return ISAM_OK;
}

} // namespace isamimpl
