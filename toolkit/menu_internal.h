// State shared by the menu definition calls and the menu run.
#pragma once

#include "toolkit/menus.h"

namespace twmenu {

extern MenuRecord* root; // the current tree's top menu
extern int depth;        // menus begun and not yet ended
extern int itemdepth;    // the depth at which an item was last defined
extern int lasttag;      // the tag of the last item selected

// Frees a menu, its items and every submenu below them.
void freemenu(MenuRecord* m);
// The item with the tag anywhere in the current tree, or nullptr.
MenuItem* findtag(int tag);
// The oldest item of a menu: definition order starts there and follows the newer links.
MenuItem* oldest(const MenuRecord* m);
inline bool selectable(const MenuItem* i) {
    return !(i->flags & MENU_OFF);
}
inline int border(const MenuRecord* m) {
    return m->boxtype == 5 ? 0 : 1;
}

} // namespace twmenu
