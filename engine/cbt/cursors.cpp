// Every change keeps the cursors and marks of all handles on the file on their entries.
#include "engine/cbt/change.h"

namespace cbt {

// Cursors at or after pos move one place right so each stays on its entry: inserting at 2 moves a
// cursor at 2 to 3, and one at 1 stays.
void cursorsInserted(BtreeFile* bt, int32_t block, int pos) {
    forEachCursor(bt, [&](Cursor& c) {
        if (c.state == CB_OK && c.block == block && c.index >= pos) ++c.index;
    });
}

// Only cursors strictly past pos move back; a cursor on the dropped entry itself is left for the
// caller to move beforehand.
void cursorsDropped(BtreeFile* bt, int32_t block, int pos) {
    forEachCursor(bt, [&](Cursor& c) {
        if (c.state == CB_OK && c.block == block && c.index > pos) --c.index;
    });
}

void cursorsMoved(BtreeFile* bt, int32_t from, int fromIndex, int32_t to, int toIndex) {
    forEachCursor(bt, [&](Cursor& c) {
        if (c.state == CB_OK && c.block == from && c.index == fromIndex) {
            c.block = to;
            c.index = toIndex;
        }
    });
}

// A cursor on the removed entry stays at pos, now the next entry, unless pos was the last one (pos
// >= remaining); then it goes to entry 0 of right, or past the end when there is no right sibling.
void cursorsRemoved(BtreeFile* bt, int32_t block, int pos, int remaining, int32_t right) {
    forEachCursor(bt, [&](Cursor& c) {
        if (c.state != CB_OK || c.block != block) return;
        if (c.index > pos) {
            --c.index;
        } else if (c.index == pos && pos >= remaining) {
            if (right)
                c = {CB_OK, right, 0};
            else
                c = {CB_AFTER_LAST, -1, -1};
        }
    });
}

} // namespace cbt
