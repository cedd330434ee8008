// The main menu: the bar on the top line, its pull-downs and their sub-menus, the status
// line on the bottom line that describes the item under the bar, and the commands the
// items run.
#pragma once

#include "toolkit/keyboard.h"

#include <string>

// The commands of the catalogue, report and maintenance layers that menu items run. Those
// layers sit above the shell, so the program entry hands them over before the menu runs.
// An item whose command is missing has no select function: choosing it does nothing.
struct AppCommands {
    TwFunc catentry = nullptr;  // Add
    TwFunc catbrowse = nullptr; // every Browse and Locate item, by the item's tag
    TwFunc rptmenu = nullptr;   // every print order item, by the item's tag
    TwFunc dbmload = nullptr;
    TwFunc dbmcreate = nullptr;
    TwFunc dbmcopy = nullptr;
    TwFunc dbmappend = nullptr;
    TwFunc dbmcount = nullptr;
    TwFunc dbmdrive = nullptr;
    TwFunc dbmdirectory = nullptr;
    TwFunc dbmrebuild = nullptr;
    TwFunc dbmcompress = nullptr;
};
extern AppCommands appcommands;

// Tags of the bar items and of the Quit menu's items.
enum {
    TAG_FILE = 1,
    TAG_ADD = 2,
    TAG_BROWSE = 3,
    TAG_LOCATE = 4,
    TAG_PRINT = 5,
    TAG_TOOLS = 6,
    TAG_QUIT = 7,
    TAG_QUIT_YES = 700,
    TAG_QUIT_NO = 701,
};

// Draws the desktop, defines the menu tree and runs it until the program ends.
void appmainmenu();
// Defines the whole tree, ready for twmenurun. Fatal exit 1 when the toolkit refuses.
void appdefinemenu();

// The three depths of status line: the bar, the first-level pull-downs (and Rolodex),
// and the Find and Scan items.
enum { STATUS_BAR = 0, STATUS_FIRST = 1, STATUS_SECOND = 2 };
// The status-line text for the item with tag at that depth, with the database name, the
// printer port or the save file filled in; empty for a tag that has none.
std::string appstatustext(int depth, int tag);

// Status-line functions, installed as the items' before and after functions.
void appbarstatus();
void appbarstatusoff();
void appfirststatus();
void appfirststatusoff();
void appquitstatusoff();
void approlodexstatus();
void approlodexstatusoff();
void appsecondstatus();
void appsecondstatusoff();

// The help window: the normal one, and the small one some status lines switch to.
void appnormalhelpwindow();
void appsmallhelpwindow();
