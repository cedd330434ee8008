// Defining menu trees, and the calls that find, disable and enable items by tag.
#include "toolkit/menu_internal.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <new>

using namespace twmenu;

// Set by begin to each new menu, stepped back to the parent by twmenuend, and set to the menu
// under way by the run; twmenuitem attaches items to it.
MenuRecord* twcurmenu = nullptr;

namespace twmenu {

// The newest tree defined. Older trees hang off olderroot and point back through newerroot, so a
// tree defined inside a select function stacks on the one being run.
MenuRecord* root = nullptr;
int depth = 0;
// twmenuitem sets this to depth and twmenuend lowers it, so twmenurun can demand both counters
// back at zero.
int itemdepth = 0;
int lasttag = -1;

// Each item is unlinked before its submenu is freed, so the list head only ever points at live
// items; a null menu is ignored.
void freemenu(MenuRecord* m) {
    if (!m) return;
    while (MenuItem* i = m->items) {
        m->items = i->older;
        freemenu(i->submenu);
        delete i;
    }
    delete m;
}

// Returns nullptr for a menu with no items.
MenuItem* oldest(const MenuRecord* m) {
    MenuItem* i = m->items;
    while (i && i->older)
        i = i->older;
    return i;
}

namespace {

// The search is depth-first from the newest item, and an item's submenu is searched before its
// older siblings. With duplicate tags, the first one reached in that order wins.
MenuItem* findin(MenuRecord* m, int tag) {
    for (MenuItem* i = m->items; i; i = i->older) {
        if (i->tag == tag) return i;
        if (i->submenu)
            if (MenuItem* found = findin(i->submenu, tag)) return found;
    }
    return nullptr;
}

// Menu hot keys are looked for in definition order.
MenuItem* findhotkeyin(MenuRecord* m, int key) {
    // A disabled item or one without a select function never matches, but its submenu is still
    // searched.
    for (MenuItem* i = oldest(m); i; i = i->newer) {
        if (i->hotkey == key && selectable(i) && i->select) return i;
        if (i->submenu)
            if (MenuItem* found = findhotkeyin(i->submenu, key)) return found;
    }
    return nullptr;
}

TwFunc hotkeyfunction(int key) {
    // Zero means no hot key. The mask matches the 16 bits twmenuitem stores.
    if (!root || key == 0) return nullptr;
    MenuItem* i = findhotkeyin(root, key & 0xFFFF);
    return i ? i->select : nullptr;
}

void* currentmenu() {
    return twcurmenu;
}
void setcurrentmenu(void* m) {
    twcurmenu = static_cast<MenuRecord*>(m);
}

// The keyboard reader learns about menus whenever one is begun, so the hooks are in place
// even if something else installed its own in between.
void connectkeyboard() {
    // Static, so the pointer handed over stays valid after this returns.
    static const TwMenuKeyHooks hooks{hotkeyfunction, currentmenu, setcurrentmenu};
    twsetmenukeyhooks(&hooks);
}

// Sets twerror for success too, so every call leaves its own result there.
int fail(int code) {
    twerror = code;
    return code;
}

int begin(MenuRecord* m) {
    connectkeyboard();
    if (depth > 0) {
        // The owner is the newest item of the enclosing menu, the one just defined. Without it, m
        // is deleted rather than leaked.
        MenuItem* owner = twcurmenu ? twcurmenu->items : nullptr;
        if (!owner) {
            delete m;
            return fail(TW_NOITEMS);
        }
        freemenu(owner->submenu); // a second submenu for the same item replaces the first
        owner->submenu = m;
        m->parent = twcurmenu;
    } else {
        m->olderroot = root;
        if (root) root->newerroot = m;
        root = m;
    }
    twcurmenu = m;
    ++depth;
    return fail(TW_OK);
}

} // namespace

MenuItem* findtag(int tag) {
    return root ? findin(root, tag) : nullptr;
}

} // namespace twmenu

int twmenubegin(int top, int left, int bottom, int right, int boxtype, long attrs, TwFunc open) {
    // Checked before allocating, so a failing call allocates nothing.
    if (depth > 0 && !(twcurmenu && twcurmenu->items)) return fail(TW_NOITEMS);
    auto* m = new (std::nothrow) MenuRecord;
    if (!m) return fail(TW_NOMEMORY);
    m->top = top;
    m->left = left;
    m->bottom = bottom;
    m->right = right;
    m->boxtype = boxtype;
    // The low 16 bits give the border and the high 16 the window. For example, 0x00170070 maps
    // 0x0070 for the border and 0x0017 for the window, each cut to a byte.
    m->borderattr = twmapattr(attrs & 0xFFFF) & 0xFF;
    m->winattr = twmapattr((attrs >> 16) & 0xFFFF) & 0xFF;
    m->open = open;
    return begin(m);
}

int twmenubeginwin(TwFunc open) {
    WindowRecord* w = twactivewin;
    if (!w) return fail(TW_NOWINDOW);
    if (depth > 0 && !(twcurmenu && twcurmenu->items)) return fail(TW_NOITEMS);
    auto* m = new (std::nothrow) MenuRecord;
    if (!m) return fail(TW_NOMEMORY);
    m->top = w->top;
    m->left = w->left;
    m->bottom = w->bottom;
    m->right = w->right;
    m->boxtype = w->boxtype;
    m->borderattr = w->borderattr;
    m->winattr = w->winattr;
    m->open = open;
    m->inwindow = true;
    return begin(m);
}

int twmenuitem(int row, int col, const char* text, int qchar, int tag, int flags, TwFunc select,
               int hotkey, int helpcat) {
    if (depth == 0 || !twcurmenu) return fail(TW_NOMENUBEGIN);
    auto* i = new (std::nothrow) MenuItem;
    if (!i) return fail(TW_NOMEMORY);
    i->row = row;
    i->col = col;
    i->text = text ? text : "";
    i->qchar = qchar & 0xFF;
    i->tag = tag;
    i->flags = flags;
    i->select = select;
    i->hotkey = hotkey & 0xFFFF;
    i->helpcat = helpcat;
    // New items go at the head of the list, and the newer links make it doubly linked.
    i->older = twcurmenu->items;
    if (i->older) i->older->newer = i;
    twcurmenu->items = i;
    itemdepth = depth;
    return fail(TW_OK);
}

int twmenuitemfuncs(TwFunc before, TwFunc after) {
    // Applies to the newest item, so it must follow that item's twmenuitem call.
    if (!twcurmenu || !twcurmenu->items) return fail(TW_NOITEMS);
    twcurmenu->items->before = before;
    twcurmenu->items->after = after;
    return fail(TW_OK);
}

int twmenuend(int starttag, int menutype, int width, int textcol, long itemattrs, int offattr,
              int barattr) {
    MenuRecord* m = twcurmenu;
    if (depth == 0 || !m) return fail(TW_NOMENUBEGIN);
    if (!m->items) return fail(TW_NOITEMS);
    // -1 means no start item. Only this menu's own items are checked, not its submenus.
    if (starttag != -1) {
        MenuItem* i = m->items;
        while (i && i->tag != starttag)
            i = i->older;
        if (!i) return fail(TW_BADTAG);
    }
    // For example, with left 10, right 29 and a framed box, the interior is 20 - 2 = 18, and a
    // width of 25 is cut to 18.
    int interior = m->right - m->left + 1 - 2 * border(m);
    if (width > interior) width = interior;
    if (width < 0) width = 0;
    m->current = nullptr;
    m->starttag = starttag;
    m->type = menutype;
    m->width = width;
    // A width of 0 makes each field its text's own length, so a text column has no meaning.
    m->textcol = width == 0 ? 0 : textcol;
    m->normalattr = twmapattr(itemattrs & 0xFFFF) & 0xFF;
    m->quickattr = twmapattr((itemattrs >> 16) & 0xFFFF) & 0xFF;
    m->offattr = twmapattr(offattr) & 0xFF;
    // A monochrome screen shows the bar as the reverse of the item text.
    m->barattr = twvideo.monomap ? twreverseattr(m->normalattr) & 0xFF : barattr & 0xFF;
    // Ending a submenu returns definition to its parent, while a root stays current for twmenurun.
    twcurmenu = m->parent ? m->parent : m;
    --depth;
    --itemdepth;
    return fail(TW_OK);
}

int twmenudisable(int tag) {
    if (!root) return fail(TW_NOMENU);
    MenuItem* i = findtag(tag);
    if (!i) return fail(TW_NOTFOUND);
    i->flags |= MENU_OFF;
    // The run redraws flagged items once the running select function returns.
    i->redraw = true;
    return fail(TW_OK);
}

int twmenuenable(int tag) {
    if (!root) return fail(TW_NOMENU);
    MenuItem* i = findtag(tag);
    if (!i) return fail(TW_NOTFOUND);
    i->flags &= ~MENU_OFF;
    i->redraw = true;
    return fail(TW_OK);
}

int twmenunext(int tag) {
    if (!root || !twcurmenu) return fail(TW_NOMENU);
    if (!findtag(tag)) return fail(TW_NOTFOUND);
    // The run only follows a tag that belongs to this menu's own items.
    twcurmenu->starttag = tag;
    return fail(TW_OK);
}

MenuItem* twmenufind(int tag) {
    if (!root) {
        fail(TW_NOMENU);
        return nullptr;
    }
    MenuItem* i = findtag(tag);
    // The item remains part of the tree and is freed with it.
    fail(i ? TW_OK : TW_NOTFOUND);
    return i;
}
