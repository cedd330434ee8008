// What the pieces of the entry screen share: its two windows and the texts drawn on them.
#pragma once

// Window handles, 0 until the window is first opened.
extern int catpage1win;
extern int catpage2win;

// Layout (entry_layout.cpp). Each call writes into the window it names and leaves the
// active window as it found it unless it says otherwise; a toolkit failure is fatal exit 1.
void catentryshowpage1();                           // opened or shown again, and active
void catentryshowpage2();                           // opened or shown again, and active
void catentryheading(int half, const char* format); // half 1 on page 1, half 2 on page 2
void catentryhint(int page, const char* format);    // on page 1's bottom border
void catentryborders();                             // the Alt-Q text and the name line
void catentryhide();                                // both windows hidden

// The heading and hint texts for a format (exposed for the tests of the layout).
const char* catheadingtext(int half, const char* format);
const char* cathinttext(int page, const char* format);
// The base name of a full database name, in capitals.
void catbasename(const char* fullname, char* out, int size);

// The page forms (entry_forms.cpp): runs the form of page 1 or 2 with its endings.
void catpageform(int page);
// The page whose form is being read; the key source switches pages relative to it.
extern int catformpage;
