// Overlapping text windows: a stack of framed rectangles, each remembering the screen cells
// it covers, with titles, shadows, window-relative text output, clearing, scrolling and line
// drawing. The active window is the top of the stack; all window-relative output goes to it.
// Every operation leaves its result in twerror (0 on success) and returns it unless noted.
#pragma once

#include "platform/console.h"

#include <cstdint>
#include <memory>

struct FormRecord; // an input form attached to a window while it is defined or read

struct WindowRecord {
    WindowRecord* below = nullptr; // next window down the stack (hidden: next hidden one)
    WindowRecord* above = nullptr; // next window up the stack, nullptr for the top
    FormRecord* form = nullptr;
    // Open window: the screen cells under its rectangle. Hidden window: its own cells.
    std::unique_ptr<platform::Cell[]> saved;
    // The cells under the shadow as they were before it was drawn; nullptr without a shadow.
    std::unique_ptr<platform::Cell[]> shadowcells;
    const char* title = nullptr; // the caller's text, not copied
    int handle = 0;
    int helpcat = 0;
    int top = 0, left = 0, bottom = 0, right = 0; // outer rectangle, frame included
    int boxtype = 0;
    int winattr = 0;
    int borderattr = 0;
    int border = 0;             // frame width: 1, or 0 for box type 5
    int currow = 0, curcol = 0; // absolute position of the window's text cursor
    int textattr = 0;
    int titlepos = 0, titleattr = 0;
    int shadowattr = 255; // 255 = no shadow
    // A hidden window that had a shadow gets it back when shown. Kept apart from the
    // attribute, because 255 is also a colour a shadow can be given.
    bool shadowhidden = false;
};

// Toolkit error codes shared by every part of the toolkit.
enum TwError {
    TW_OK = 0,
    TW_ESCAPE = 1,
    TW_NOMEMORY = 2,
    TW_NOTFOUND = 3,
    TW_NOWINDOW = 4,
    TW_BADCOORDS = 5,
    TW_BADFORMAT = 6,
    TW_NOFIELDS = 7,
    TW_TOOLONG = 8,
    TW_BADBOX = 9,
    TW_NOBORDER = 10,
    TW_NOHIDDEN = 11,
    TW_NOTHIDDEN = 12,
    TW_NOSELECTABLE = 13,
    TW_NOITEMS = 14,
    TW_NOMENUEND = 15,
    TW_NOMENU = 16,
    TW_NOMENUBEGIN = 17,
    TW_NOFORM = 18,
    TW_NOFORMBEGIN = 19,
    TW_NOHELP = 20,
    TW_HELPOVERFLOW = 21,
    TW_HELPUNDERFLOW = 22,
    TW_DOSERROR = 23,
    TW_NOFILES = 24,
    TW_BADTAG = 25,
    TW_BADPATH = 26,
};

extern int twerror; // result of the last toolkit operation
// Nonzero: Esc ends menus, forms, pick lists and twaskchar with error 1; 0: Esc is ignored there.
extern uint8_t twesc;
extern WindowRecord* twactivewin; // top of the open stack, nullptr when none is open
extern int twopencount;
extern int twfillchar; // character that blanks interiors
extern int twtabwidth; // column multiple for TAB

// Stack
int twopen(int top, int left, int bottom, int right, int boxtype, long attrs);
int twclose();
int twcloseall();
int twhide();
int twunhide(int handle);
int twactivate(int handle);
int twhandle();
int twclearlower(int handle);

// Frame, title, shadow, colours
int twtitle(const char* title, int pos, int attr);
int twshadow(int attr);
int twunshadow();
int twrecolor(int borderattr, int windowattr);
int twbordertext(const char* s, int bottom, int col, int attr);
int twborderchar(int side, int pos, int attr, int ch);
int twbox(int top, int left, int bottom, int right, int boxtype, int attr);
int twhline(int row, int col, int len, int boxtype, int attr);
int twvline(int row, int col, int len, int boxtype, int attr);

// Text output and clearing
int twtextattr(int attr);
int twgoto(int row, int col);
int twwhere(int* row, int* col);
int twputc(int ch);
int twputs(const char* s);
int twprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int twprintat(int row, int col, int attr, const char* s);
int twputcat(int row, int col, int attr, int ch);
int twcenter(int row, int attr, const char* s);
int twclear(int attr);
int twcleareol();
int twcleareos();
int twfill(int top, int left, int bottom, int right, int ch, int attr);
int twscroll(int lines, int up);

int twaskchar(const char* valid, int dflt);
const char* twerrmsg();
