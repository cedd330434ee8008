// The album as the screens work on it: the record library's current record, and the state
// and calls that need the shell or the toolkit.
#pragma once

#include "catalogue/record/album.h"

// Program-wide catalogue state. The open database, curdb, is the shell's (shell/app.h).
extern IsamIndex* curindex;     // the index through which the current album was reached
extern int32_t catlastprogress; // the record count catprogress last showed
extern int16_t dbmrebuilding;   // 1 while the index file is being rebuilt

// Defines the thirteen indexes on db, each built from the records already in it, and forces
// the database to the disk (isamsync). Returns 1;
// on a failure the program ends with fatal exit 4.
int catdefineindexes(IsamDb* db);
// Progress of index building, given to isamprogress: every tenth record it rewrites row 0
// of the active window.
void catprogress(int32_t count);

// Adds the current record to curdb through curindex and forces the database to the disk
// (isamsync). No room on the disk is told as catroom does; a failure is shown with the
// database error report ("Error Adding Record to"). Both give false.
bool catadd();
// Whether the disk has the room to store the current album in curdb (isamreserve); when it
// has not, " Insufficient Disk Space! " is shown and false returned, nothing written. A
// failure of the check itself returns true: the store that follows reports it.
bool catroom();
inline constexpr const char* catnoroom = " Insufficient Disk Space! ";
// The kind of database error report catadd shows a failure with.
constexpr int catadderrorkind = 3;
