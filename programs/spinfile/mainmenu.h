// The main menu of spinfile: the bar on the top line, its pull-downs and their sub-menus,
// each command of the program the select function of one item.
#pragma once

// Draws the desktop, defines the menu tree and runs it until the program ends.
void appmainmenu();
// Defines the whole tree, ready for twmenurun. Fatal exit 1 when the toolkit refuses.
void appdefinemenu();
