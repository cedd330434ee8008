// Database maintenance: the File menu's Load, Create, Copy, Append, Count, Drive and
// Directory, and the Tools menu's Rebuild and Compress. Each command works on the current
// database, curdb, named by defaultDatabase in the program's configuration block, and
// keeps that pair in step whatever happens.
#pragma once

#include "engine/isam/isam.h"

#include <cstdint>
#include <string>

// --- Selecting and creating databases, drive and directory ---------------------------

void dbmload();
void dbmcreate();
void dbmdrive();
void dbmdirectory();
// The drive list; 1 when the list ran (twerror 1 when it ended with Esc), 0 when it
// could not be shown.
int dbmpickdrive();
// Opens defaultDatabase again as curdb after the current database was closed.
void dbmreopen();

// --- Copy, append and count ------------------------------------------------------------

void dbmcopy();
void dbmappend();
void dbmcount();
// Transfer modes.
enum { DBM_COPY = 'c', DBM_APPEND = 'a', DBM_COMPRESS = 'C' };
// Every readable album of source added to target through its "Artist_Year" index, with
// the progress window and Esc to stop; true when all went across. source and target are
// full names without extension; neither may be open.
bool dbmtransfer(const char* source, const char* target, int mode);

// --- Rebuild and compress --------------------------------------------------------------

void dbmrebuild();
void dbmcompress();

// --- Names -------------------------------------------------------------------------------

// A typed database name completed: upper case, the extension dropped, drive and directory
// taken from the current directory when it names neither, and a relative directory
// resolved, so the name keeps naming the same files after a directory change. False when
// the result does not fit the 79 characters of defaultDatabase.
bool dbmcompletename(const char* typed, std::string& full);
// Whether the file NAME.TRX of the database name exists.
bool dbmdataexists(const std::string& name);
// The next temporary database in the directory of database: "TMP" and the first number
// of the run's counter whose TMPn.$$$ is not in the current directory (and whose
// TMPn.TRX and TMPn.IDX are not beside the database, which would be overwritten).
std::string dbmtempname(const std::string& database);
// The run's counter of temporary names; starts at 1.
extern int dbmtempcounter;

// --- Compress that was cut short ---------------------------------------------------------

// A compress moves its new files in under the database's name only after writing a marker
// NAME.CMP that names them. Whoever opens the database by name first finishes such a move.
enum DbmFinish {
    DBM_NOTHING = 0,    // no compress was under way
    DBM_FINISHED = 1,   // the compressed database is now whole under the name
    DBM_OLDLEFT = 2,    // it is, but the old files could not be deleted
    DBM_UNFINISHED = 3, // a file could not be moved: *where tells where the albums are
};
int dbmfinishcompress(const char* name, std::string* where);
// Writes the compressed database temp through to the disk and the marker that hands it
// to name: from then on a finish puts it in place. False with isamerror set (nothing
// handed over) when a write fails.
bool dbmcommitcompress(const std::string& name, const std::string& temp);
// isamopen after finishing a cut-short compress; null with *unfinished set to the message
// naming where the albums are when that cannot be finished, else as isamopen.
IsamDb* dbmopendb(const char* name, std::string* unfinished = nullptr);
// The start-up's check of its database (appfinishpending).
bool dbmstartfinish(const char* name, std::string* message);
