// A small program for the end-to-end tests: the toolkit on the real terminal, with the
// factory colours. It fills the desktop, opens a framed, titled, shadowed window and runs a
// pull-down menu bar; the tag chosen (or 255 after Esc) is the exit code.
#include "config/factory.h"
#include "platform/terminal_console.h"
#include "toolkit/toolkit.h"

#include <cstdio>

namespace {

constexpr ConfigBlock colours = cfgfactoryblock();

long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | low;
}

void definemenu() {
    long menuframe = pair(colours.menuBorderAttr, colours.menuWindowAttr);
    long itemattrs = pair(colours.menuTextAttr, colours.menuQuickSelAttr);
    int off = colours.menuNonSelectableAttr, bar = colours.menuSelectionBarAttr;
    twmenubegin(0, 0, 0, 79, 5, menuframe, nullptr);
    twmenuitem(0, 1, "File", 'F', 10, MENU_PULLDOWN, nullptr, 0, 0);
    twmenubegin(1, 0, 5, 13, 0, menuframe, nullptr);
    twmenuitem(0, 0, "Open", 'O', 11, MENU_CLOSEALL, nullptr, 0, 0);
    twmenuitem(1, 0, "Save", 'S', 12, MENU_CLOSEALL | MENU_OFF, nullptr, 0, 0);
    twmenuitem(2, 0, "Exit", 'x', 13, MENU_CLOSEALL, nullptr, 0, 0);
    twmenuend(-1, MENU_DROPPED, 12, 1, itemattrs, off, bar);
    twmenuitem(0, 8, "Edit", 'E', 20, MENU_PULLDOWN, nullptr, 0, 0);
    twmenubegin(1, 7, 4, 20, 0, menuframe, nullptr);
    twmenuitem(0, 0, "Copy", 'C', 21, MENU_CLOSEALL, nullptr, 0, 0);
    twmenuitem(1, 0, "Paste", 'P', 22, MENU_CLOSEALL, nullptr, 0, 0);
    twmenuend(-1, MENU_DROPPED, 12, 1, itemattrs, off, bar);
    twmenuend(10, MENU_HORIZONTAL, 0, 0, itemattrs, off, bar);
}

} // namespace

int main() {
    auto terminal = platform::TerminalConsole::open();
    if (!terminal) {
        std::fputs("\anot a terminal\n", stderr);
        return 1;
    }
    platform::setconsole(terminal.get());
    twvideoinit();
    twfillrect(0, 0, 0, 79, ' ', colours.menuWindowAttr);
    twfillrect(1, 0, 23, 79, colours.fillChar, colours.windowTextAttr);

    int h = twopen(8, 20, 14, 59, 0, pair(colours.windowBorderAttr, colours.windowTextAttr));
    if (!h) return 2;
    twtitle(" Demonstration ", 2, colours.windowTitleAttr);
    twshadow(colours.windowShadowAttr);
    twcenter(1, colours.windowTextAttr, "Windows and menus");
    twcenter(3, colours.windowTextAttr, "Down opens the File menu");

    definemenu();
    int tag = twmenurun();
    twcloseall();
    platform::setconsole(nullptr);
    terminal.reset();
    return tag < 0 ? 255 : tag;
}
