// The album as the screens work on it: the record library's current record, and the state
// and calls that need the shell or the toolkit.
#pragma once

#include "catalogue/record/album.h"

// Program-wide catalogue state. The open database, curdb, is the shell's (shell/app.h).
extern IsamIndex* curindex;     // the index through which the current album was reached
extern int32_t catlastprogress; // the record count catprogress last showed
extern int16_t dbmrebuilding;   // 1 while the index file is being rebuilt

// Defines the thirteen indexes on db, each built from the records already in it. Returns 1;
// on a failure the program ends with fatal exit 4.
int catdefineindexes(IsamDb* db);
// Progress of index building, given to isamprogress: every tenth record it rewrites row 0
// of the active window.
void catprogress(int32_t count);

// Adds the current record to curdb through curindex and flushes the database. A failure is
// shown with the database error report ("Error Adding Record to") and gives false.
bool catadd();
// The kind of database error report catadd shows a failure with.
constexpr int catadderrorkind = 3;
