// The index side of a database: the key order, the index file with its definitions, and
// finding and rebuilding indexes (defining one is the index builder's).
#include "engine/isam/isamint.h"
#include "platform/fileio.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace isamimpl;

namespace {

// The first index from i on where a and b differ, or n.
size_t firstdifference(const uint8_t* a, const uint8_t* b, size_t i, size_t n) {
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        if (same != 0xFFFF) return i + static_cast<size_t>(std::countr_zero(~same));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<size_t>(std::countr_zero(x ^ y) >> 3);
            break;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// A record cut short by a power cut in the middle of its write (its fields end before its
// slot does, or read as fewer than the fields) can never be read again whole. Before the
// indexes are built anew, its slot is marked free, so that the indexes and the data file
// agree; the add it belonged to was never reported done. Only a slot walk that reaches the
// end of the file exactly is trusted with this: one that goes astray is left to the checks
// that follow, and nothing is changed.
bool freetornrecords(IsamDb* db) {
    const int64_t size = platform::filesize(db->handle);
    if (size < 0) return false;
    const size_t fieldcount = db->fieldNames.size();
    std::vector<std::pair<int64_t, int32_t>> torn;
    ChunkReader file(db->handle);
    int64_t pos = db->firstSlot;
    while (pos < size) {
        const char* w = file.bytes(pos, 2);
        if (!w) return true;
        const auto word =
            static_cast<int16_t>(static_cast<uint8_t>(w[0]) | (static_cast<uint8_t>(w[1]) << 8));
        if (word == 0) return true;
        const int32_t len = word < 0 ? -static_cast<int32_t>(word) : word;
        if (pos + 2 + len > size) return true;
        if (word > 0) {
            const char* data = file.bytes(pos + 2, len);
            if (!data) return true;
            // Every field ends with its zero byte, and the last one no more than two bytes
            // before the slot does; a sector of zeros in the middle reads as empty fields
            // that end too soon.
            const size_t end = fieldsend(data, static_cast<size_t>(len), fieldcount);
            if (end > static_cast<size_t>(len) || static_cast<size_t>(len) - end > 2)
                torn.emplace_back(pos, len);
        }
        pos += 2 + len;
    }
    if (pos != size) return true;
    for (const auto& [at, len] : torn) {
        const int value = -len;
        const uint8_t w[2] = {static_cast<uint8_t>(value & 0xFF),
                              static_cast<uint8_t>((value >> 8) & 0xFF)};
        if (!writedata(db, at, w, 2)) return false;
    }
    return torn.empty() || platform::filesync(db->handle) == 0;
}

} // namespace

namespace isamimpl {

int definitionkey(std::string_view name, const std::vector<std::string>& fields) {
    size_t len = 1 + name.size() + 1;
    for (const std::string& f : fields)
        len += f.size() + 1;
    if (len > keyBuffer.size()) return -1;
    uint8_t* k = keyBuffer.data();
    size_t at = 0;
    k[at++] = 0;
    std::memcpy(k + at, name.data(), name.size());
    at += name.size();
    k[at++] = 0;
    for (const std::string& f : fields) {
        std::memcpy(k + at, f.data(), f.size());
        at += f.size();
        k[at++] = 0;
    }
    return static_cast<int>(at);
}

IsamIndex* newindex(IsamDb* db, int number, std::string name) {
    auto* ix = new IsamIndex;
    ix->number = number;
    ix->name = std::move(name);
    ix->db = db;
    db->indexes.push_back(ix);
    return ix;
}

int fieldnumber(const IsamDb* db, std::string_view name) {
    for (size_t i = 0; i < db->fieldNames.size(); ++i)
        if (sameignoringcase(db->fieldNames[i], name)) return static_cast<int>(i);
    return -1;
}

int isamcompare(const void* key1, int len1, const void* key2, int len2) {
    if (len1 <= 0) return len2 <= 0 ? 0 : -1;
    if (len2 <= 0) return 1;
    const auto* a = static_cast<const uint8_t*>(key1);
    const auto* b = static_cast<const uint8_t*>(key2);
    const size_t n = static_cast<size_t>(std::min(len1, len2));
    if (a[0] == keyBySize || a[0] == keyByPosition) {
        int c = std::memcmp(a, b, n);
        if (c != 0) return c < 0 ? -1 : 1;
    } else {
        // The first byte is an index number and is not folded, so every number keeps its
        // own range of the tree.
        if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
        // Keys next to each other in an index share long beginnings: equal bytes are passed
        // over many at a time, and only a difference is folded.
        for (size_t i = 1;; ++i) {
            i = firstdifference(a, b, i, n);
            if (i >= n) break;
            uint8_t x = foldcase(a[i]), y = foldcase(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
    }
    if (len1 == len2) return 0;
    return len1 < len2 ? -1 : 1;
}

IsamIndex* makephysical(IsamDb* db) {
    IsamIndex* ix = newindex(db, 0, physicalIndexName);
    for (size_t i = 0; i < db->fieldNames.size(); ++i)
        ix->fields.push_back(static_cast<int>(i));
    db->physical = ix;
    return ix;
}

// Creates NAME.IDX holding only the Physical Index definition. 0 or an error code.
int createindexfile(const std::string& path, int blocksize) {
    TreeHandle* t = cbcreate(path.c_str(), isamcompare, blocksize);
    if (!t) return cberror == CBE_BLOCKSIZE ? ISAME_BLOCKTOOBIG : ISAME_CBTERROR;
    std::vector<uint8_t> key(1 + std::strlen(physicalIndexName) + 1, 0);
    std::memcpy(key.data() + 1, physicalIndexName, std::strlen(physicalIndexName));
    bool ok = cbinsert(t, key.data(), static_cast<int>(key.size()), 0, 0) == CB_OK;
    ok = cbclose(t) == CB_OK && ok;
    return ok ? 0 : ISAME_CBTERROR;
}

// Opens the index side and makes an IsamIndex for every definition. 0 or an error code;
// on failure the caller closes the index side again.
int readdefinitions(IsamDb* db) {
    db->defs = cbopen(db->indexPath.c_str(), isamcompare);
    if (!db->defs) return ISAME_CORRUPTINDEX;
    db->space = cbopen(db->indexPath.c_str(), isamcompare);
    if (!db->space) return ISAME_CORRUPTINDEX;
    std::vector<uint8_t> key(keyBuffer.size() + 1);
    int32_t item = 0;
    for (;;) {
        int r = cbnext(db->defs, &item);
        if (r == CB_AFTER_LAST) break;
        if (r != CB_OK) return ISAME_CBTERROR;
        int len = 0;
        if (cbkeylen(db->defs, &len) != CB_OK ||
            cbkey(db->defs, key.data(), static_cast<int>(key.size())) != CB_OK)
            return ISAME_CBTERROR;
        if (len < 1 || key[0] != 0) break; // past the definitions
        if (len > static_cast<int>(keyBuffer.size()) || key[len - 1] != 0)
            return ISAME_CORRUPTINDEX;
        // name, then field names, each zero-terminated
        std::vector<std::string> parts;
        for (int at = 1; at < len;) {
            int end = at;
            while (key[end] != 0)
                ++end;
            parts.emplace_back(reinterpret_cast<const char*>(key.data() + at), end - at);
            at = end + 1;
        }
        if (parts.empty() || item < 0 || item > lastIndexNumber) return ISAME_CORRUPTINDEX;
        for (IsamIndex* other : db->indexes)
            if (other->number == item) return ISAME_CORRUPTINDEX;
        if (item == 0) {
            makephysical(db)->name = parts[0];
            continue;
        }
        std::vector<int> fields;
        for (size_t i = 1; i < parts.size(); ++i) {
            int f = fieldnumber(db, parts[i]);
            if (f < 0) return ISAME_CORRUPTINDEX;
            fields.push_back(f);
        }
        IsamIndex* ix = newindex(db, item, parts[0]);
        ix->fields = std::move(fields);
        ix->tree = cbopen(db->indexPath.c_str(), isamcompare);
        if (!ix->tree) return ISAME_CBTERROR;
    }
    if (!db->physical) makephysical(db);
    return 0;
}

// Closes both bookkeeping handles and every index; the database is left without indexes.
void closeindexside(IsamDb* db, bool& failed) {
    for (IsamIndex* ix : db->indexes) {
        if (ix->tree && cbclose(ix->tree) != CB_OK) failed = true;
        delete ix;
    }
    db->indexes.clear();
    db->physical = nullptr;
    if (db->space && cbclose(db->space) != CB_OK) failed = true;
    if (db->defs && cbclose(db->defs) != CB_OK) failed = true;
    db->space = db->defs = nullptr;
}

} // namespace isamimpl

IsamIndex* isamindex(IsamDb* db, const char* name) {
    isamerror = ISAME_NONE;
    if (!validdb(db)) return nullptr;
    for (IsamIndex* ix : db->indexes)
        if (name && sameignoringcase(ix->name, name)) return ix;
    isamerror = db->space ? ISAME_UNKNOWNINDEX : ISAME_CORRUPTINDEX;
    return nullptr;
}

int isamnewindexfile(IsamDb* db, int blocksize, int overwrite) {
    isamerror = ISAME_NONE;
    if (!validdb(db)) return ISAM_FAILED;
    // Checked before anything is closed, so a refused call leaves the database as it was.
    if (!overwrite && platform::fileexists(db->indexPath.c_str())) return fail(ISAME_NOOVERWRITE);
    if ((blocksize == 0 ? 512 : blocksize) > cbbufsize()) return fail(ISAME_BLOCKTOOBIG);
    bool failed = false;
    if (db->space && cbflush(db->space) != CB_OK) failed = true;
    // Keys kept by a load belong to the indexes that go with the old file.
    db->loading = false;
    db->loadKeys.clear();
    closeindexside(db, failed);
    int code = freetornrecords(db) ? 0 : ISAME_IOERROR;
    if (code == 0) code = createindexfile(db->indexPath, blocksize);
    if (code == 0) code = readdefinitions(db);
    if (code != 0) {
        platform::fileremove(db->indexPath.c_str());
        bool ignored = false;
        closeindexside(db, ignored);
        makephysical(db);
        return fail(code);
    }
    return failed ? fail(ISAME_CBTERROR) : ISAM_OK;
}
