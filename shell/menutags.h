// The tags of the main menu's items. The tree is defined with them, and the status lines,
// the Browse and Locate dispatcher and the print runs read them back from the item under
// the bar to know which item called them.
#pragma once

enum MainMenuTag : int {
    // The bar.
    TAG_FILE = 1,
    TAG_ADD = 2,
    TAG_BROWSE = 3,
    TAG_LOCATE = 4,
    TAG_PRINT = 5,
    TAG_TOOLS = 6,
    TAG_QUIT = 7,

    // File.
    TAG_LOAD = 100,
    TAG_CREATE = 101,
    TAG_COPY = 102,
    TAG_APPEND = 103,
    TAG_COUNT = 104,
    TAG_DRIVE = 105,
    TAG_DIRECTORY = 106,
    TAG_OSSHELL = 107,
    TAG_SYSINFO = 108, // "About": the system information screen

    // Browse: one item per order, in this sequence.
    TAG_BROWSE_ARTIST = 300,
    TAG_BROWSE_TITLE = 301,
    TAG_BROWSE_CATEGORY = 302,
    TAG_BROWSE_YEAR = 303,
    TAG_BROWSE_LABEL = 304,
    TAG_BROWSE_FORMAT = 305,
    TAG_BROWSE_DATE = 306,

    // Locate, and Find and Scan of its Record and Song menus.
    TAG_LOCATE_RECORD = 400,
    TAG_LOCATE_SONG = 401,
    TAG_RECORD_FIND = 4000,
    TAG_RECORD_SCAN = 4001,
    TAG_SONG_FIND = 4002,
    TAG_SONG_SCAN = 4003,

    // Print, its Printer and File menus, and the kinds of output under them.
    TAG_PRINT_PRINTER = 500,
    TAG_PRINT_FILE = 501,
    TAG_PRINTER_DETAIL = 5000,
    TAG_PRINTER_SUMMARY = 5001,
    TAG_PRINTER_ROLODEX = 5002,
    TAG_FILE_DETAIL = 5003,
    TAG_FILE_SUMMARY = 5004,

    // The five print order menus hold six items each (Artist, Title, Category, Year,
    // Label, Format), numbered on from the first menu's first item: for an order tag t,
    // (t - TAG_ORDERS) / 6 is the kind of output and (t - TAG_ORDERS) % 6 the order.
    TAG_ORDERS = 5500,
    TAG_ORDERS_PRINTER_DETAIL = 5500,
    TAG_ORDERS_PRINTER_SUMMARY = 5506,
    TAG_ORDERS_PRINTER_ROLODEX = 5512,
    TAG_ORDERS_FILE_DETAIL = 5518,
    TAG_ORDERS_FILE_SUMMARY = 5524,

    // Tools.
    TAG_REBUILD = 600,
    TAG_COMPRESS = 601,

    // Quit.
    TAG_QUIT_YES = 700,
    TAG_QUIT_NO = 701,
};

constexpr int menuorders = 6; // items of each print order menu
