// The record layer of the storage engine: a database NAME is the data file NAME.TRX
// (a header naming the fields, then variable-length record slots) and the B+tree file
// NAME.IDX (index definitions, the keys of every named index and the free-space
// bookkeeping of NAME.TRX). Records are lists of text fields; indexes order them by
// some of their fields and double as cursors.
//
// Every operation clears isamerror on entry and sets it when it fails; results (IsamResult)
// are ISAM_OK or a handle on success, ISAM_FAILED or null on failure, and cursor states
// where noted: ISAM_OK on a record, ISAM_BEFORE_FIRST, ISAM_AFTER_LAST; finds return
// ISAM_FOUND or ISAM_NEXT_KEY.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct IsamDb;
struct IsamIndex;

// A null-terminated array of zero-terminated strings: a record (one per field, in field
// order), a list of field names, or a list of key values. Owned by the caller.
using IsamFields = const char* const*;

// Results of the operations. Cursor states are stored in each index as well.
enum IsamResult : int {
    ISAM_OK = 1,
    ISAM_FAILED = -1,       // isamerror says why
    ISAM_BEFORE_FIRST = -2, // the index's cursor is before its first record
    ISAM_AFTER_LAST = -3,   // the index's cursor is after its last record
    ISAM_FOUND = 2,         // a find met the exact key
    ISAM_NEXT_KEY = 3,      // a find stopped on the next key (or after the last)
};

// Error codes, as isamerror holds them; isamerrstr gives their texts.
enum IsamError : int {
    ISAME_NONE = 0,            // No Isam error
    ISAME_BADDB = 1,           // Invalid database handle
    ISAME_BADINDEX = 2,        // Invalid index handle
    ISAME_INUSE = 3,           // Database in use; cannot perform operation
    ISAME_NOCURRENT = 4,       // No current record
    ISAME_NOMEMORY = 5,        // Out of memory
    ISAME_NOTALLOWED = 6,      // Operation not allowed for this index
    ISAME_IOERROR = 7,         // Error reading or writing file
    ISAME_UNKNOWNINDEX = 8,    // Unknown index name
    ISAME_CBTERROR = 9,        // Error from cbt level
    ISAME_FILENOTFOUND = 10,   // File not found
    ISAME_KEYTOOLONG = 11,     // Key too long for current buffer size
    ISAME_CORRUPTINDEX = 12,   // Isam index file possibly corrupted
    ISAME_TOOMANYINDEXES = 13, // Too many indexes for one database
    ISAME_NOMARK = 14,         // No marked record
    ISAME_NORENAME = 15,       // Cannot rename data base
    ISAME_BADNAME = 16,        // Cannot construct name of file
    ISAME_DUPINDEX = 17,       // New index name duplicates existing index name
    ISAME_BADFIELD = 18,       // Field name is not name of existing field
    ISAME_COPYTOSELF = 19,     // Cannot copy database to itself
    ISAME_BLOCKTOOBIG = 20,    // Block size too big for buffer pool
    ISAME_NOOVERWRITE = 21,    // Cannot overwrite existing index file
    ISAME_INITCALLED = 22,     // isaminit already called
};

extern int isamerror;
const char* isamerrstr(int code);

// Engine and databases.
int isaminit(int bufcount, int bufsize);
int isamexit();
IsamDb* isamcreate(const char* name, int blocksize, IsamFields fieldnames);
// Opens the database for this program alone: while it is open no other program may open it
// (the lock goes with the process, so a crash never leaves it locked). A database another
// program has open fails with "Database in use; cannot perform operation".
IsamDb* isamopen(const char* name);
// How a program holds an open database: Exclusive (as isamopen) to change it; Shared to
// only read it, alongside other readers but never alongside a program that changes it.
enum IsamAccess : int { ISAM_EXCLUSIVE = 0, ISAM_SHARED = 1 };
IsamDb* isamopenas(const char* name, IsamAccess access);
int isamclose(IsamDb* db);
int isamflush(IsamDb* db);
// isamflush, and both files forced to the disk, NAME.TRX first and NAME.IDX after it: what
// the database holds now survives a crash or a power cut, and the index file can always be
// rebuilt from the data file. "Error reading or writing file" or "Error from cbt level".
int isamsync(IsamDb* db);
// Makes sure that adding or rewriting `record` cannot run out of disk: the room for the
// record and for the most the index file can grow by in one change is taken ahead. 1; 0
// when the disk has not the room (nothing written); -1 on another error.
int isamreserve(IsamDb* db, IsamFields record);
int isamerase(const char* name);
int isamrename(const char* oldname, const char* newname);
IsamDb* isamfinddb(const char* name);
int isamnewindexfile(IsamDb* db, int blocksize, int overwrite);

// Records, under the cursor of an index.
int isamadd(IsamDb* db, IsamIndex* index, IsamFields record);
// isamadd with the fields given with their lengths, count of them (missing ones at the end
// are empty); as with isamadd, no field holds a zero byte. Fields that lie one after the
// other in one buffer, each followed by its zero byte, as isamread gives them, are copied in
// one piece.
int isamaddviews(IsamDb* db, IsamIndex* index, const std::string_view* fields, size_t count);
// Fills fields[0..F] (F + 1 pointers) with pointers into buffer; fields past the bytes
// that fit in bufsize - 1 are null.
int isamread(IsamDb* db, IsamIndex* index, char** fields, char* buffer, int bufsize);
// isamread giving fields[0..count) as texts with their lengths in buffer, each cut to at
// most limits[i] bytes (none cut when limits is null); fields the record lacks are empty
// and point nowhere. Only those fields need be whole for the record to be read.
int isamreadviews(IsamDb* db, IsamIndex* index, std::string_view* fields, size_t count,
                  const size_t* limits, char* buffer, int bufsize);
int isamrewrite(IsamDb* db, IsamIndex* index, IsamFields record);
int isamdelete(IsamDb* db, IsamIndex* index);

// Loading many records at once (a new copy of a database): from isamloadstart until
// isamloadend (or isamclose), isamadd writes each record and keeps its keys instead of
// putting them in the indexes, and moves no keyed cursor; isamloadend then puts all the
// kept keys in, appended at the end of the index file where they sort after everything in
// it. Indexes are neither read nor defined meanwhile.
int isamloadstart(IsamDb* db);
int isamloadend(IsamDb* db);

// Indexes, keys and positioning.
int isamaddindex(IsamDb* db, const char* name, IsamFields keyfields);
void isamprogress(void (*progress)(int32_t count));
IsamIndex* isamindex(IsamDb* db, const char* name);
int isamfirst(IsamDb* db, IsamIndex* index);
int isamlast(IsamDb* db, IsamIndex* index);
int isamnext(IsamDb* db, IsamIndex* index);
int isamprev(IsamDb* db, IsamIndex* index);
// Steps the index forward as up to `most` calls of isamnext would, stopping at the first
// call that would not give ISAM_OK; the index is left as those calls leave it. Returns how
// many of them gave ISAM_OK (fewer than `most`: the index is past its last record), or -1.
// Walks a whole leaf of the index file at a time, for counting.
int isamskip(IsamDb* db, IsamIndex* index, int most);
int isamfind(IsamDb* db, IsamIndex* index, IsamFields keyvalues);
int isamfindrec(IsamDb* db, IsamIndex* index, IsamFields record);
int isamkeyis(IsamDb* db, IsamIndex* index, IsamFields keyvalues);
int isamkeyscan(IsamDb* db, IsamIndex* index, IsamFields keyvalues);
int isammark(IsamDb* db, IsamIndex* index);
int isamfindmark(IsamDb* db, IsamIndex* index);

// What a caller may learn about an open database without reaching into it.
int isamfieldcount(IsamDb* db);              // F, or -1
const char* isamdataname(IsamDb* db);        // full name of NAME.TRX, or null
const char* isamindexname(IsamIndex* index); // the index's name, or null
