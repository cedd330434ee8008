// The menu tree of the configuration program: a vertical main menu with a pull-down for
// every group of settings. Items that show a setting end in four characters ("On  ",
// "Off ", "LPT1", "LPT2") that the commands rewrite in place.
#pragma once

// Tags: main items 1-7; pull-down items 100 * main item + place; colour items 3000 plus
// the colour item number; the Save sub-menu of Quit / Yes 7000 and 7001.
enum {
    TAG_DATABASE = 1,
    TAG_PRINTER = 2,
    TAG_COLORS = 3,
    TAG_VIDEO = 4,
    TAG_RESET = 5,
    TAG_MENU = 6,
    TAG_QUIT = 7,
    TAG_MIXEDCASE = 100,
    TAG_DBNAME = 101,
    TAG_PORT = 200,
    TAG_GRAPHICS = 201,
    TAG_FILENAME = 202,
    TAG_COLORWINDOWS = 300,
    TAG_COLORMENUS = 301,
    TAG_COLORINPUT = 302,
    TAG_COLORHELP = 305,
    TAG_COLOR = 3000, // + colour item number
    TAG_DIRECT = 400,
    TAG_BIOS = 401,
    TAG_COLORTEXT = 402,
    TAG_MONO = 403,
    TAG_SNOW = 404,
    TAG_RESETYES = 500,
    TAG_RESETNO = 501,
    TAG_CATEGORY = 600,
    TAG_FORMAT = 601,
    TAG_QUITYES = 700,
    TAG_QUITNO = 701,
    TAG_SAVE = 7000,
    TAG_NOSAVE = 7001,
};

// Defines the whole tree; any refusal of the toolkit ends the program (exit 1).
void cfgdefinemenu();
// Brings the texts of the setting items in line with the working block, marking the items
// whose text changed for redrawing.
void cfgshowsettings();
// The open function of every menu box: its shadow, and while the fill character is being
// chosen the border text "Fill Character".
void cfgmenuopen();
