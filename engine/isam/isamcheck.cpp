/*
 * Checks an open database in two passes and returns the first disagreement found as text, or an
 * empty text. Walk::datafile reads NAME.TRX slot by slot and fills the records and freeslots maps.
 * isamcheck then has cbcheck test the tree's structure. Walk::indexfile walks every entry of
 * NAME.IDX and checks each one against those maps and the open indexes. The data pass must come
 * first, because the index pass reads what it gathered.
 */
#include "engine/isam/isamcheck.h"

#include "engine/cbt/cbcheck.h"
#include "engine/isam/isamint.h"
#include "platform/fileio.h"

#include <map>
#include <set>
#include <sstream>

using namespace isamimpl;

namespace {

// State of one check: what the data file holds, and the first fault found.
struct Walk {
    IsamDb* db;
    // Live records: the slot position of each record, mapped to its field texts.
    std::map<int32_t, std::vector<std::string>> records;
    // Free slots: slot position mapped to the slot's length in bytes.
    std::map<int32_t, int32_t> freeslots;
    std::string fault;

    // Only the first fault is kept, and false is returned so that callers can write return
    // bad(...).
    bool bad(const std::string& what) {
        if (fault.empty()) fault = what;
        return false;
    }

    // A slot is a 16-bit word followed by its bytes. A negative word marks a free slot of -word
    // bytes, and a positive one a record. For example, word -10 at position 100 is a free slot of
    // 10 bytes, and the next slot starts at 112.
    bool datafile() {
        int64_t size = platform::filesize(db->handle);
        if (size < db->firstSlot) return bad("data file shorter than its header");
        int64_t pos = db->firstSlot;
        while (pos < size) {
            int16_t word = 0;
            if (readslotword(db, pos, word) != 1)
                return bad("slot word cut at " + std::to_string(pos));
            if (word == 0) return bad("zero slot word at " + std::to_string(pos));
            int32_t len = word < 0 ? -static_cast<int32_t>(word) : word;
            if (pos + 2 + len > size)
                return bad("slot at " + std::to_string(pos) + " runs past the end");
            if (word < 0) {
                freeslots[static_cast<int32_t>(pos)] = len;
            } else {
                Record rec;
                int32_t slot = 0;
                if (!readrecord(db, static_cast<int32_t>(pos), rec, &slot))
                    return bad("record at " + std::to_string(pos) + " lacks its fields");
                // need counts each field plus its zero byte, and the slot may hold at most 2 bytes
                // more than that. For fields "ab" and "c", need is 5, so a slot of 8 bytes fails
                // with 3 wasted.
                int32_t need = 0;
                for (const std::string& f : rec.fields)
                    need += static_cast<int32_t>(f.size()) + 1;
                if (slot - need > 2)
                    return bad("record at " + std::to_string(pos) + " wastes " +
                               std::to_string(slot - need) + " bytes");
                records[static_cast<int32_t>(pos)] = rec.fields;
            }
            pos += 2 + len;
        }
        return true;
    }

    // The first key byte tells the kind of entry: 0 is an index definition (name after it, index
    // number as item), keyByPosition and keyBySize are free-space entries, and any other byte is a
    // key of the index with that number, whose item is a record position.
    bool indexfile(bool allfreerecorded) {
        TreeHandle* t = db->defs;
        std::map<int32_t, int32_t> bypos;
        std::multimap<int32_t, int32_t> bysize;
        // A multiset, so that a record keyed twice counts twice against the record count.
        std::map<int, std::multiset<int32_t>> keyed; // index number -> positions
        std::set<int> defined;
        std::vector<uint8_t> key(keyBuffer.size() + 1);
        uint8_t start = 0;
        int32_t item = 0;
        // The one-byte key 0 puts the cursor on the tree's first entry, so the walk covers the
        // whole file.
        int r = cbfind(t, &start, 1, &item);
        if (r == CB_FAILED) return bad("index file cannot be searched");
        if (r == CB_AFTER_LAST) return bad("index file holds no definitions");
        for (; r != CB_AFTER_LAST; r = cbnext(t, &item)) {
            if (r == CB_FAILED) return bad("index file walk failed");
            if (cbcurr(t, &item) != CB_OK) return bad("index file cursor lost");
            int len = 0;
            // The buffer is one byte longer than the longest key, so a definition's name always
            // ends in a zero byte.
            if (cbkeylen(t, &len) != CB_OK || len < 1 || len > static_cast<int>(keyBuffer.size()) ||
                cbkey(t, key.data(), static_cast<int>(key.size())) != CB_OK)
                return bad("key unreadable");
            uint8_t kind = key[0];
            if (kind == 0) {
                std::string name(reinterpret_cast<const char*>(key.data() + 1));
                IsamIndex* ix = nullptr;
                for (IsamIndex* c : db->indexes)
                    if (c->number == item) ix = c;
                if (!ix || ix->name != name)
                    return bad("definition of \"" + name + "\" has no open index");
                defined.insert(item);
            } else if (kind == keyByPosition) {
                if (len != 5) return bad("by-position key of wrong length");
                // Four bytes give the position, high byte first: 00 00 01 2C is 300. The item
                // holds the slot's size.
                int32_t pos =
                    static_cast<int32_t>((uint32_t(key[1]) << 24) | (uint32_t(key[2]) << 16) |
                                         (uint32_t(key[3]) << 8) | key[4]);
                bypos[pos] = item;
            } else if (kind == keyBySize) {
                if (len != 3) return bad("by-size key of wrong length");
                // Two bytes give the size, high byte first: 01 00 is 256. The item holds the
                // position.
                bysize.emplace((key[1] << 8) | key[2], item);
            } else {
                IsamIndex* ix = nullptr;
                for (IsamIndex* c : db->indexes)
                    if (c->number == kind) ix = c;
                if (!ix || !defined.count(kind))
                    return bad("key of undefined index " + std::to_string(kind));
                auto rec = records.find(item);
                if (rec == records.end() && freeslots.count(item))
                    return bad("index \"" + ix->name +
                               "\" points at a free slot: " + std::to_string(item));
                if (rec == records.end())
                    return bad("index \"" + ix->name +
                               "\" points at no record: " + std::to_string(item));
                // The key is rebuilt from the record it points at and compared with isamcompare.
                std::vector<std::string_view> fields(rec->second.begin(), rec->second.end());
                int klen = keyfromrecord(ix, fields);
                // Equal keys may share one stored text, so letter case may differ.
                if (klen < 0 || isamcompare(key.data(), len, keyBuffer.data(), klen) != 0)
                    return bad("index \"" + ix->name + "\" key differs from record " +
                               std::to_string(item));
                keyed[kind].insert(item);
            }
        }
        // Indexes without a tree walk the data file and have no keys. Each keyed index needs its
        // definition and as many keys as there are records.
        for (IsamIndex* ix : db->indexes) {
            if (!ix->tree) continue;
            if (!defined.count(ix->number)) return bad("index \"" + ix->name + "\" undefined");
            const std::multiset<int32_t>& got = keyed[ix->number];
            if (got.size() != records.size())
                return bad("index \"" + ix->name + "\" holds " + std::to_string(got.size()) +
                           " keys for " + std::to_string(records.size()) + " records");
        }
        // Each by-position entry must name a free slot of exactly its size.
        for (const auto& [pos, size] : bypos) {
            auto slot = freeslots.find(pos);
            if (slot == freeslots.end() || slot->second != size)
                return bad("free entry at " + std::to_string(pos) + " matches no free slot");
        }
        // The two lists must pair off one to one, with equal counts and each by-size entry matched
        // by position and size.
        if (bysize.size() != bypos.size()) return bad("free entries by size and position differ");
        for (const auto& [size, pos] : bysize) {
            auto p = bypos.find(pos);
            if (p == bypos.end() || p->second != size)
                return bad("by-size entry " + std::to_string(pos) + " has no by-position twin");
        }
        // Without allfreerecorded, free slots missing from the bookkeeping are accepted.
        if (allfreerecorded && bypos.size() != freeslots.size())
            return bad("free slots not all recorded");
        return true;
    }
};

} // namespace

// A database without an index file is checked only for its data file.
std::string isamcheck(IsamDb* db, bool allfreerecorded) {
    if (!validdb(db)) return "invalid database handle";
    Walk w{db, {}, {}, {}};
    if (!w.datafile()) return w.fault;
    if (!db->defs) return {};
    // The tree itself first: order, siblings, separators, free list, no lost blocks.
    CbCheckReport tree;
    int r = cbcheck(db->defs, tree);
    // A negative result means the tree could not be read, and cberror says why. Zero means a
    // structural problem, of which the first is reported.
    if (r < 0) return std::string("index file unreadable: ") + cberrorstr(cberror);
    if (r == 0) return "index file tree: " + (tree.problems.empty() ? "?" : tree.problems[0]);
    if (!w.indexfile(allfreerecorded)) return w.fault;
    return {};
}
