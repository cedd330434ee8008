// Structural check of an open database, shared by the tests and the maintenance tools:
// walks NAME.TRX slot by slot and every entry of NAME.IDX, and reports the first place
// where the data file, the free-space entries, the index definitions and the index keys
// disagree with each other.
#pragma once

#include "engine/isam/isam.h"

#include <string>

// Returns an empty text when the database is consistent, else a description of the first
// fault found. With allfreerecorded set, every free slot of the data file must also be
// recorded in the bookkeeping (false after the index file was replaced, which forgets them).
std::string isamcheck(IsamDb* db, bool allfreerecorded = true);
