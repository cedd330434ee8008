// Shared by insertion, deletion and change: keeping every handle's cursor and mark on its
// entry, and the inner insert and delete that cbmodify reuses.
#pragma once

#include "engine/cbt/walk.h"

namespace cbt {

// Entries at or after pos in a leaf moved up one place.
void cursorsInserted(BtreeFile* bt, int32_t block, int pos);
// Entries after pos in a leaf moved down one place (pos itself is gone or moved away).
void cursorsDropped(BtreeFile* bt, int32_t block, int pos);
// One entry moved to another place.
void cursorsMoved(BtreeFile* bt, int32_t from, int fromIndex, int32_t to, int toIndex);
// The entry at pos was removed from a leaf that now holds `remaining` entries: positions on
// it go to the entry that followed (in this leaf, else entry 0 of `right`, else the end).
void cursorsRemoved(BtreeFile* bt, int32_t block, int pos, int remaining, int32_t right);

bool insertEntry(TreeHandle* t, const void* key, int len, int32_t item, bool dups);
bool deleteEntry(TreeHandle* t, const void* key, int len, int32_t item);

// The position after c (as cbnext moves), fetching with ctx.
bool cursorNext(TreeHandle* t, const Cursor& c, Cursor& out, CbContext ctx);

} // namespace cbt
