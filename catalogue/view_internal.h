// What the pieces of the record view share: the tags of its bar, its page windows, and the
// small steps the bar's items and the step operations have in common.
#pragma once

enum {
    TAG_VIEW_PG1 = 20,
    TAG_VIEW_PG2 = 21,
    TAG_VIEW_NEXT = 22,
    TAG_VIEW_PREV = 23,
    TAG_VIEW_FIRST = 24,
    TAG_VIEW_LAST = 25,
    TAG_VIEW_EDIT = 26,
    TAG_VIEW_DELETE = 27,
    TAG_VIEW_PRINT = 28,
    TAG_VIEW_FIND = 29,
    TAG_VIEW_QUIT = 30,
    // Print: Current or Matching, each with Printer, File and Rolodex under it.
    TAG_VIEW_CURRENT = 2800,
    TAG_VIEW_MATCHING = 2801,
    TAG_VIEW_CURRENT_PRINTER = 28000,
    TAG_VIEW_CURRENT_FILE = 28001,
    TAG_VIEW_CURRENT_ROLODEX = 28002,
    TAG_VIEW_MATCHING_PRINTER = 28003,
    TAG_VIEW_MATCHING_FILE = 28004,
    TAG_VIEW_MATCHING_ROLODEX = 28005,
};

// Page windows, 0 until first opened; hidden, never closed, when the view ends.
extern int catviewpage1win;
extern int catviewpage2win;

// Select functions of "Pg 1" and "Pg 2".
void catviewselectpage1();
void catviewselectpage2();

// Loads the album under curindex's cursor and draws page 1; false (with the Isam error
// shown) when it cannot be read.
bool catviewshow(bool draw = true);

// The help window under the view's items, and the normal one.
void catviewhelpnormal();
void catviewhelpedit();
