// The index side of a database: the key order, the index file with its definitions, and
// defining, finding and rebuilding indexes.
#include "engine/isam/isamint.h"
#include "platform/fileio.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace isamimpl;

namespace {

void (*progressHook)(int32_t) = nullptr;

uint8_t folded(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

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

// The definition key of an index: byte 0, its name and each key field name, all
// zero-terminated. Length, or -1 when it does not fit the key buffer.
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

// Puts a batch in key order (`before` is the whole order). The keys arrive in file order,
// which is also the order of equal keys, so a stable radix sort on the heads does most of
// the work; only runs of equal heads are then compared in full.
template <typename Before>
void sortbatch(std::vector<Pending>& v, std::vector<Pending>& scratch, Before before) {
    // Keys that did not fit go first: they are only counted.
    auto fits =
        std::stable_partition(v.begin(), v.end(), [](const Pending& p) { return p.len < 0; });
    const size_t from = static_cast<size_t>(fits - v.begin());
    const size_t n = v.size() - from;
    scratch.resize(v.size());
    Pending* src = v.data() + from;
    Pending* dst = scratch.data() + from;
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
    for (size_t i = from; i < v.size();) {
        size_t j = i + 1;
        while (j < v.size() && v[j].head == v[i].head)
            ++j;
        // Equal keys are common (many albums share an artist) and arrive in file order,
        // which is already their order: such runs are left as they are.
        const auto first = v.begin() + static_cast<std::ptrdiff_t>(i);
        const auto last = v.begin() + static_cast<std::ptrdiff_t>(j);
        if (j - i > 1 && !std::is_sorted(first, last, before)) std::sort(first, last, before);
        i = j;
    }
}

} // namespace

namespace isamimpl {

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
            uint8_t x = folded(a[i]), y = folded(b[i]);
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
    if (!t) return cberror == 13 ? ISAME_BLOCKTOOBIG : ISAME_CBTERROR;
    std::vector<uint8_t> key(1 + std::strlen(physicalIndexName) + 1, 0);
    std::memcpy(key.data() + 1, physicalIndexName, std::strlen(physicalIndexName));
    bool ok = cbinsert(t, key.data(), static_cast<int>(key.size()), 0, 0) == 1;
    ok = cbclose(t) == 1 && ok;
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
        if (r == -3) break;
        if (r != 1) return ISAME_CBTERROR;
        int len = 0;
        if (cbkeylen(db->defs, &len) != 1 ||
            cbkey(db->defs, key.data(), static_cast<int>(key.size())) != 1)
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
        if (ix->tree && cbclose(ix->tree) != 1) failed = true;
        delete ix;
    }
    db->indexes.clear();
    db->physical = nullptr;
    if (db->space && cbclose(db->space) != 1) failed = true;
    if (db->defs && cbclose(db->defs) != 1) failed = true;
    db->space = db->defs = nullptr;
}

} // namespace isamimpl

void isamprogress(void (*progress)(int32_t count)) {
    progressHook = progress;
}

IsamIndex* isamindex(IsamDb* db, const char* name) {
    isamerror = 0;
    if (!validdb(db)) return nullptr;
    for (IsamIndex* ix : db->indexes)
        if (name && sameignoringcase(ix->name, name)) return ix;
    isamerror = db->space ? ISAME_UNKNOWNINDEX : ISAME_CORRUPTINDEX;
    return nullptr;
}

int isamaddindex(IsamDb* db, const char* name, IsamFields keyfields) {
    isamerror = 0;
    if (!validdb(db)) return -1;
    if (!db->space) return fail(ISAME_CORRUPTINDEX);
    if (!name) return fail(ISAME_UNKNOWNINDEX);
    for (IsamIndex* ix : db->indexes)
        if (sameignoringcase(ix->name, name)) return fail(ISAME_DUPINDEX);
    std::vector<std::string> fieldnames;
    std::vector<int> fields;
    for (IsamFields f = keyfields; f && *f; ++f) {
        int n = fieldnumber(db, *f);
        if (n < 0) return fail(ISAME_BADFIELD);
        fieldnames.emplace_back(*f);
        fields.push_back(n);
    }
    int len = definitionkey(name, fieldnames);
    if (len < 0) return fail(ISAME_KEYTOOLONG);
    int number = 1;
    while (number <= lastIndexNumber &&
           std::any_of(db->indexes.begin(), db->indexes.end(),
                       [&](const IsamIndex* ix) { return ix->number == number; }))
        ++number;
    if (number > lastIndexNumber) return fail(ISAME_TOOMANYINDEXES);
    if (cbinsert(db->defs, keyBuffer.data(), len, number, 0) != 1) return fail(ISAME_CBTERROR);
    TreeHandle* tree = cbopen(db->indexPath.c_str(), isamcompare);
    if (!tree) return fail(ISAME_CBTERROR);
    IsamIndex* ix = newindex(db, number, name);
    ix->fields = std::move(fields);
    ix->tree = tree;

    // Build it from every record in file order. Keys are gathered in batches and inserted
    // in tree order, so each insertion finds its path already in the pool.
    constexpr size_t batchBytes = 1 << 22;
    std::vector<uint8_t> arena;
    std::vector<uint8_t> foldedArena;
    std::vector<Pending> pending;
    std::vector<Pending> scratch;
    int code = 0;
    int32_t done = 0;
    auto before = [&](const Pending& a, const Pending& b) {
        if (a.len < 0 || b.len < 0) return a.len < 0 && b.len >= 0;
        if (a.head != b.head) return a.head < b.head;
        if (a.next != b.next) return a.next < b.next;
        const int n = std::min(a.len, b.len);
        if (n > 17) {
            const int c =
                std::memcmp(foldedArena.data() + a.offset + 17, foldedArena.data() + b.offset + 17,
                            static_cast<size_t>(n - 17));
            if (c != 0) return c < 0;
        }
        if (a.len != b.len) return a.len < b.len;
        return a.pos < b.pos;
    };
    auto insertbatch = [&] {
        sortbatch(pending, scratch, before);
        for (const Pending& p : pending) {
            if (p.len < 0)
                code = code ? code : ISAME_KEYTOOLONG;
            else if (cbinsert(ix->tree, arena.data() + p.offset, p.len, p.pos, 1) != 1)
                code = code ? code : ISAME_CBTERROR;
            ++done;
            if (progressHook) progressHook(done);
        }
        pending.clear();
        arena.clear();
        foldedArena.clear();
    };
    SlotScanner scan(db);
    std::vector<std::string_view> fieldviews;
    int32_t pos = 0, slot = 0;
    int r;
    // Only the fields from the first to the last one in the key are split out of each
    // record.
    size_t need = 0;
    size_t from = ix->fields.empty() ? 0 : SIZE_MAX;
    for (int f : ix->fields) {
        need = std::max(need, static_cast<size_t>(f) + 1);
        from = std::min(from, static_cast<size_t>(f));
    }
    while ((r = scan.next(pos, fieldviews, slot, need, from)) == 1) {
        int klen = keyfromrecord(ix, fieldviews);
        uint64_t head = 0;
        uint64_t next = 0;
        if (klen > 0) {
            arena.insert(arena.end(), keyBuffer.begin(), keyBuffer.begin() + klen);
            foldedArena.resize(arena.size());
            uint8_t* f = foldedArena.data() + foldedArena.size() - klen;
            for (int i = 0; i < klen; ++i)
                f[i] = folded(keyBuffer[static_cast<size_t>(i)]);
            for (int i = 1; i <= 8; ++i)
                head = head << 8 | (i < klen ? f[i] : 0);
            for (int i = 9; i <= 16; ++i)
                next = next << 8 | (i < klen ? f[i] : 0);
        }
        const size_t offset = arena.size() - (klen > 0 ? static_cast<size_t>(klen) : 0);
        pending.push_back({head, next, static_cast<uint32_t>(offset), klen, pos});
        if (arena.size() >= batchBytes) insertbatch();
    }
    insertbatch();
    if (r < 0 && code == 0) code = ISAME_IOERROR;
    if (code) return fail(code);
    isamfirst(db, ix);
    isamerror = 0;
    return 1;
}

int isamnewindexfile(IsamDb* db, int blocksize, int overwrite) {
    isamerror = 0;
    if (!validdb(db)) return -1;
    // Checked before anything is closed, so a refused call leaves the database as it was.
    if (!overwrite && platform::fileexists(db->indexPath.c_str())) return fail(ISAME_NOOVERWRITE);
    if ((blocksize == 0 ? 512 : blocksize) > cbbufsize()) return fail(ISAME_BLOCKTOOBIG);
    bool failed = false;
    if (db->space && cbflush(db->space) != 1) failed = true;
    closeindexside(db, failed);
    int code = createindexfile(db->indexPath, blocksize);
    if (code == 0) code = readdefinitions(db);
    if (code != 0) {
        platform::fileremove(db->indexPath.c_str());
        bool ignored = false;
        closeindexside(db, ignored);
        makephysical(db);
        return fail(code);
    }
    return failed ? fail(ISAME_CBTERROR) : 1;
}
