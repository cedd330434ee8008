// Movement of the selection bar between the items of one menu.
#pragma once

#include "toolkit/menu_internal.h"

namespace twmenu {

enum class Move { Home, End, Left, Right, Up, Down };

// The selectable item the bar moves to from `from` (which may be nullptr for Home and End);
// `from` itself when no other selectable item is found.
MenuItem* moveto(const MenuRecord* m, MenuItem* from, Move move);

} // namespace twmenu
