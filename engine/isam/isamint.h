// Inside the record layer: the database and index records and the helpers shared by its
// files. Nothing outside engine/isam/ includes this, except the structural checker's users
// through isamcheck.h.
#pragma once

#include "engine/cbt/cbt.h"
#include "engine/isam/isam.h"
#include "engine/isam/isamkeys.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A keyed index's state is taken straight from its tree cursor, so the two layers' cursor
// results are the same numbers.
static_assert(int{ISAM_OK} == int{CB_OK} && int{ISAM_FAILED} == int{CB_FAILED} &&
              int{ISAM_BEFORE_FIRST} == int{CB_BEFORE_FIRST} &&
              int{ISAM_AFTER_LAST} == int{CB_AFTER_LAST});

constexpr const char* physicalIndexName = "Physical Index";
// First key bytes of the free-space bookkeeping entries.
constexpr uint8_t keyBySize = 0xFF;
constexpr uint8_t keyByPosition = 0xFE;
constexpr int lastIndexNumber = 253;
// A slot's length word is a signed 16-bit number.
constexpr int32_t slotMax = 32767;

struct IsamIndex {
    int number = 0;
    std::string name;
    TreeHandle* tree = nullptr; // none for the Physical Index
    IsamDb* db = nullptr;
    std::vector<int> fields;       // field numbers of the key, in key order
    int state = ISAM_BEFORE_FIRST; // as the positioning operations report it
    int32_t position = 0;          // Physical Index only: the current record, 0 = none
};

namespace platform {
struct FileMap;
}

// A scan of every record that found them all whole keeps their (position, slot length),
// valid until the data file is next written; later scans then walk those places and read
// the records in place through a mapping of the file.
struct DataScanCache {
    uint64_t writes = 0;           // writes to NAME.TRX so far
    uint64_t wholeAt = UINT64_MAX; // `whole` holds while `writes` is still this
    std::vector<std::pair<int32_t, int32_t>> whole;
    // NAME.TRX mapped for reading records in place; made when first needed, kept while open.
    platform::FileMap* map = nullptr;
    bool current() const { return wholeAt == writes; }
};

struct IsamDb {
    std::string dataName; // full PC names
    std::string indexName;
    std::string dataPath; // the Linux files they map to
    std::string indexPath;
    std::string undoPath; // NAME.JNL, see isamundo.cpp
    int handle = -1;
    int undoHandle = -1;
    std::vector<std::string> fieldNames;
    int32_t firstSlot = 0;
    int64_t dataEnd = 0;         // size of NAME.TRX, kept so that appending needs no query
    bool wholeEnd = false;       // the data file's end was found whole when it was opened
    TreeHandle* defs = nullptr;  // reads index definitions
    TreeHandle* space = nullptr; // free-space bookkeeping; null without an index file
    std::vector<IsamIndex*> indexes;
    IsamIndex* physical = nullptr;
    // Between isamloadstart and isamloadend: the keys isamadd kept, one batch per index
    // (in the order of `indexes`).
    bool loading = false;
    std::vector<isamimpl::KeyBatch> loadKeys;
    // No slot is free: a load then adds every record at the end without asking the
    // free-space bookkeeping (freeing a slot clears it).
    bool noFreeSlot = false;
    // While loading, records bound for the end of NAME.TRX are gathered and go out many in
    // one write, into disk room taken before they were gathered (see writedata).
    std::vector<char> gathered;
    int64_t gatheredAt = 0; // where gathered's first byte goes
    int64_t roomEnd = 0;    // the disk room of NAME.TRX is taken up to here
    // What scans of NAME.TRX remember between them; every write to the file goes through
    // isamimpl::writedata, which makes it stale.
    DataScanCache scans;
    bool dataUnsynced = false; // NAME.TRX written since it was last forced to the disk
    // A write to the database failed: nothing more is written to either file until it is
    // opened again, so the disk keeps what the last successful sync put there.
    bool writesFailed = false;
};

namespace isamimpl {

// A record's fields as texts with their lengths, one for each field of the database.
using FieldViews = std::span<const std::string_view>;

// Engine state shared by the files of the layer.
extern std::vector<IsamDb*> openDbs;
extern std::vector<uint8_t> keyBuffer;

int fail(int code); // sets isamerror, returns ISAM_FAILED

// Writes over bytes of NAME.TRX that a power cut must not leave half old and half new: the
// old bytes are kept in the undo file until the new ones are on the disk (isamundo.cpp).
bool writeundoable(IsamDb* db, int64_t pos, const void* data, size_t n);
// Makes the undo file with its room; false (ENOSPC in errno when the disk is full) otherwise.
bool undoready(IsamDb* db);
// At an opening for writing: puts back what an interrupted write had kept; false when that
// could not be written.
bool undoreplay(IsamDb* db);
void undoclose(IsamDb* db);
// A database and an index that are open. Records gathered for the end of the data file
// (see writedata) are written first unless `gathering` is set, so that nothing looks at or
// changes the file without them; a failure to write them fails the check (ISAME_IOERROR).
bool validdb(IsamDb* db, bool gathering = false);
bool validindex(IsamDb* db, IsamIndex* index, bool gathering = false);
bool sameignoringcase(std::string_view a, std::string_view b);

// The key order of every handle on NAME.IDX: letters compare without regard to case.
int isamcompare(const void* key1, int len1, const void* key2, int len2);
inline uint8_t foldcase(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

// Records as read from the data file.
struct Record {
    std::vector<std::string> fields;
};
// Reads NAME.TRX forward a megabyte at a time, for walks over every slot: bytes(at, n) is
// the n bytes at `at` (n at most the size of a slot), or null past the end of the file.
class ChunkReader {
  public:
    explicit ChunkReader(int handle) : handle_(handle) {}
    const char* bytes(int64_t at, int64_t n);

  private:
    int handle_;
    std::vector<char> buf_;
    int64_t start_ = 0, have_ = 0;
};

// The offset just past the zero byte that ends the given number of fields of a record's
// bytes, or size + 1 when it holds fewer.
size_t fieldsend(const char* data, size_t size, size_t fields);
// The zero bytes of data[0..size), counted sixteen at a time where the processor offers it.
size_t countzeros(const char* data, size_t size);

// Reads the whole record at pos (its slot length in slotlen). False with isamerror set
// when the slot is not a record or is damaged.
bool readrecord(IsamDb* db, int32_t pos, Record& rec, int32_t* slotlen = nullptr);
// Writes n bytes at pos of NAME.TRX, the only way anything is written to an open data file:
// it marks what the scans remember stale and keeps the known end of the file.
bool writedata(IsamDb* db, int64_t pos, const void* data, size_t n);
// Writes the records gathered for the end of NAME.TRX; false (and writing stopped) when
// they could not all be written.
bool writegathered(IsamDb* db);
// Stops every further write to the database after one failed (see IsamDb::writesFailed).
void stopwriting(IsamDb* db);
// Forces NAME.TRX to the disk; false, with writing stopped, when that fails.
bool syncdata(IsamDb* db);
// Reads the length word of the slot at pos: 1, 0 at the end of the file, -1 on error.
int readslotword(IsamDb* db, int64_t pos, int16_t& word);
// Physical Index scan: the first record at or after pos (0 at the end of the data).
int32_t scanfrom(IsamDb* db, int64_t pos, bool& ioerror);

// Free space: where a record of n bytes goes (its length word in slotword), or -1; and
// freeing the slot of b bytes at p, merged with free neighbours.
int32_t findspace(IsamDb* db, int32_t n, int32_t& slotword);
// Whether the free-space bookkeeping shows that no slot is free (false when it cannot tell).
bool nofreeslot(IsamDb* db);
int freeslot(IsamDb* db, int32_t p, int32_t b);

// Reads the records of the data file in file order through one large buffer.
class SlotScanner {
  public:
    explicit SlotScanner(IsamDb* db);
    SlotScanner(const SlotScanner&) = delete;
    SlotScanner& operator=(const SlotScanner&) = delete;
    // The next record: its position, slot length and fields (views into the scanner's
    // buffer, valid until the next call). 1, 0 at the end of the data, -1 with isamerror set.
    // Only the first `need` fields are given (all when more are asked than a record has),
    // and those before `from` empty (for a caller that reads none of them); a record is
    // still refused unless it ends every field.
    int next(int32_t& pos, std::vector<std::string_view>& fields, int32_t& slotlen,
             size_t need = SIZE_MAX, size_t from = 0);

  private:
    int step(int32_t& pos, std::vector<std::string_view>& fields, int32_t& slotlen, size_t need,
             size_t from);
    int known(int32_t& pos, std::vector<std::string_view>& fields, int32_t& slotlen, size_t need,
              size_t from);
    bool have(int64_t pos, size_t n);
    IsamDb* db_;
    std::vector<char> buf_;
    int64_t start_ = 0;
    size_t len_ = 0;
    int64_t at_;
    bool failed_ = false;
    // When an earlier complete scan found every record whole and nothing has been written
    // since, its record places are walked instead of the file, each record read in place
    // through the database's mapping of its data file, only as far as the fields asked for.
    bool inPlace_ = false;
    size_t next_ = 0;
    // Otherwise this scan notes the record places, for later scans when it completes.
    uint64_t startWrites_;
    bool recording_ = false;
    std::vector<std::pair<int32_t, int32_t>> found_;
};

// Key building into the shared key buffer; length, or -1 with "Key too long".
int keyfromrecord(const IsamIndex* index, FieldViews rec);
// The length of that key, or -1 when it does not fit the key buffer; writekey writes it at
// out (keylength bytes), where keyfromrecord writes it into the key buffer.
int keylength(const IsamIndex* index, FieldViews rec);
void writekey(const IsamIndex* index, FieldViews rec, uint8_t* out);
int keyfromvalues(const IsamIndex* index, IsamFields values);
// The state of a keyed index taken from its tree cursor.
int statefromcursor(IsamIndex* index);
void refreshstates(IsamDb* db);

// Puts the keys a load kept into the indexes and ends the load: 0 or an error code.
int finishload(IsamDb* db);

// Index side of a database.
// The definition key of an index (byte 0, its name and each key field name, all
// zero-terminated) in the key buffer: its length, or -1 when it does not fit.
int definitionkey(std::string_view name, const std::vector<std::string>& fields);
// Makes an index and lists it in the database.
IsamIndex* newindex(IsamDb* db, int number, std::string name);
// The number of the field of that name (letter case aside), or -1.
int fieldnumber(const IsamDb* db, std::string_view name);
int readdefinitions(IsamDb* db);
void closeindexside(IsamDb* db, bool& failed);
IsamIndex* makephysical(IsamDb* db);
int createindexfile(const std::string& path, int blocksize);

} // namespace isamimpl
