// The record layer of the storage engine: a database NAME is the data file NAME.TRX
// (a header naming the fields, then variable-length record slots) and the B+tree file
// NAME.IDX (index definitions, the keys of every named index and the free-space
// bookkeeping of NAME.TRX). Records are lists of text fields; indexes order them by
// some of their fields and double as cursors.
//
// Every operation clears isamerror on entry and sets it when it fails; results are 1 or a
// handle on success, -1 or null on failure, and cursor states where noted:
//   1 on a record, -2 before the first, -3 after the last; finds return 2 (exact) or 3.
#pragma once

#include <cstdint>

struct IsamDb;
struct IsamIndex;

// A null-terminated array of zero-terminated strings: a record (one per field, in field
// order), a list of field names, or a list of key values. Owned by the caller.
using IsamFields = const char* const*;

// Error codes; isamerrstr gives their texts.
enum IsamError {
    ISAM_OK = 0,
    ISAM_BADDB = 1,
    ISAM_BADINDEX = 2,
    ISAM_INUSE = 3,
    ISAM_NOCURRENT = 4,
    ISAM_NOMEMORY = 5,
    ISAM_NOTALLOWED = 6,
    ISAM_IOERROR = 7,
    ISAM_UNKNOWNINDEX = 8,
    ISAM_CBTERROR = 9,
    ISAM_NOTFOUND = 10,
    ISAM_KEYTOOLONG = 11,
    ISAM_CORRUPTINDEX = 12,
    ISAM_TOOMANYINDEXES = 13,
    ISAM_NOMARK = 14,
    ISAM_NORENAME = 15,
    ISAM_BADNAME = 16,
    ISAM_DUPINDEX = 17,
    ISAM_BADFIELD = 18,
    ISAM_COPYTOSELF = 19,
    ISAM_BLOCKTOOBIG = 20,
    ISAM_NOOVERWRITE = 21,
    ISAM_INITCALLED = 22,
};

extern int isamerror;
const char* isamerrstr(int code);

// Engine and databases.
int isaminit(int bufcount, int bufsize);
int isamexit();
IsamDb* isamcreate(const char* name, int blocksize, IsamFields fieldnames);
IsamDb* isamopen(const char* name);
int isamclose(IsamDb* db);
int isamflush(IsamDb* db);
int isamerase(const char* name);
int isamrename(const char* oldname, const char* newname);
IsamDb* isamfinddb(const char* name);
int isamnewindexfile(IsamDb* db, int blocksize, int overwrite);

// Records, under the cursor of an index.
int isamadd(IsamDb* db, IsamIndex* index, IsamFields record);
// Fills fields[0..F] (F + 1 pointers) with pointers into buffer; fields past the bytes
// that fit in bufsize - 1 are null.
int isamread(IsamDb* db, IsamIndex* index, char** fields, char* buffer, int bufsize);
int isamrewrite(IsamDb* db, IsamIndex* index, IsamFields record);
int isamdelete(IsamDb* db, IsamIndex* index);

// Indexes, keys and positioning.
int isamaddindex(IsamDb* db, const char* name, IsamFields keyfields);
void isamprogress(void (*progress)(int32_t count));
IsamIndex* isamindex(IsamDb* db, const char* name);
int isamfirst(IsamDb* db, IsamIndex* index);
int isamlast(IsamDb* db, IsamIndex* index);
int isamnext(IsamDb* db, IsamIndex* index);
int isamprev(IsamDb* db, IsamIndex* index);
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
