// Context help: a help window opened by a hot key from wherever the user is, showing the
// text of the current help category from a help file. Categories can span several pages
// and lead to each other through cross-references chosen in the window. A stack lets code
// push a category around a nested dialog and pop it afterwards. While the window shows,
// every hot key of the program is suspended and Esc always closes it.
#pragma once

#include "toolkit/helpcontext.h"
#include "toolkit/keyboard.h"

constexpr int helpStackMax = 20;

struct HelpRecord {
    int stack[helpStackMax] = {};
    int stacktop = -1; // index of the top entry, -1 when empty
    // The caller's text, upper-cased in place when attached: the full name of the help
    // file, found without regard to letter case.
    char* file = nullptr;
    int hotkey = 0;
    int winattr = 0;  // frame, background, page indicator and title
    int textattr = 0; // help text and messages
    int refattr = 0;  // cross-references and their quick-select letter
    int barattr = 0;  // the cross-reference under the bar
    int top = 3, left = 8, bottom = 21, right = 71;
    int boxtype = 0;
    int titled = 1;        // nonzero: "[ Help ]" centred on the top frame
    TwFunc open = nullptr; // called once the help window is open
};

// The one help record; help is on while a file is attached.
extern HelpRecord twhelp;
bool twhelpon();

// Attaches a help file and makes hotkey open the help window (error 2 when the hot key
// cannot be defined). NULL detaches it and removes the hot key (error 20 when help was
// off). attrs: window attribute low 16 bits, text attribute high 16 bits.
int twhelpinit(char* file, int hotkey, long attrs, int refattr, int barattr, TwFunc open);
int twhelpwindow(int top, int left, int bottom, int right, int boxtype, int titled);
// Makes category current and gives it to the active window too.
int twhelpcat(int category);
int twhelppush(int category); // 21 when the stack is full
int twhelppop();              // the top entry becomes current; 22 when empty
int twhelpdrop();             // discards the top entry; 22 when empty
int twhelpclear();            // empties the stack, current category 0
// What the hot key runs: the help window for the current category.
void twhelpshow();
