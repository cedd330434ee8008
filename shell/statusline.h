// The status line on the bottom screen line that describes the main menu's item under the
// bar, and the two help windows the menu switches between.
#pragma once

#include <string>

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
