// Data-entry forms: input fields tied to the caller's text buffers, each described by a
// picture that says, position by position, which characters may be typed and which literal
// characters are shown between them. A form belongs to the window that was active when it
// was begun; a window holds a stack of forms, the newest on top, so a field's callbacks may
// define and read forms of their own.
//
// Calling order: twformbegin, one twfield per field (each optionally followed by
// twfieldfuncs), optionally twformkeys, then twformread, which reads the form once and
// ends it.
//
// Picture language, read left to right:
//   'text' or "text"  literal characters, shown and skipped by the cursor
//   space             ignored
//   .                 decimal point, shown and skipped (at most one)
//   <chars>           one position accepting only the listed characters
//   [chars]           one position accepting anything but the listed characters
//   *  printable      ?  anything        #  digit           %  digit or space
//   9  digit + - .    A L M U  letter or space (L M U also convert case)
//   P X  letter, digit or space (P hides what is typed)
//   D  digit - /      H  hex digit       T  digit space ( ) -    Y  Y N y n
//   F  a file name character            W  the same, wildcards allowed
// Typing puts printable ASCII where the class takes it; the code page's letters, accented
// capitals and signs above 0x7F (not its box drawing) go only into '*' and '?' positions,
// and the case modes convert the accented letters that have both cases.
#pragma once

#include "toolkit/keyboard.h"
#include "toolkit/windows.h"

#include <memory>

// Checks a field's text: 0 when valid, otherwise the 1-based position for the cursor.
using TwValidFunc = int (*)(char* text);
// Supplies the form's keys instead of twgetkey; setting *stop finishes the form, with the
// returned key as the ending key.
using TwKeyFunc = int (*)(int* stop);

// Field modes.
enum {
    FIELD_MIXED = 'M',   // first letter of each word upper-cased
    FIELD_UPPER = 'U',   // letters upper-cased
    FIELD_LOWER = 'L',   // letters lower-cased
    FIELD_HIDDEN = 'P',  // blanks shown in place of the text
    FIELD_NUMERIC = '9', // right-justified integer part, zero-filled fraction
};

// One input position of a field's picture.
struct FieldInput {
    int cell = 0;     // cell offset from the field's first cell
    char kind = 0;    // the picture character, '<' for a list or '[' for an excluded list
    int setstart = 0; // list characters: offset into the picture and count
    int setlength = 0;
};

struct FieldRecord {
    FieldRecord* older = nullptr; // definition order
    FieldRecord* newer = nullptr;
    char* buffer = nullptr;               // the caller's, input length + 1 bytes
    std::unique_ptr<char[]> text;         // working copy, input length + 1 bytes
    const char* picture = nullptr;        // the caller's, not copied
    std::unique_ptr<FieldInput[]> inputs; // one per input position
    std::unique_ptr<char[]> face;         // per cell: the literal shown, or 0 for an input
    TwValidFunc validate = nullptr;
    TwFunc before = nullptr;
    TwFunc after = nullptr;
    int helpcat = 0;
    int length = 0; // input positions
    int width = 0;  // cells: input positions, literals and the decimal point
    int piclength = 0;
    int row = 0, col = 0; // window-relative position of the first cell
    int keep = 0;         // 0 blank, 1 from the buffer, 2 from the buffer, replaced on typing
    int decimal = 0;      // 1-based first input position after '.', or length + 1
    int mode = 0;
};

struct FormRecord {
    TwKeyFunc keyfunc = nullptr;
    int* laststore = nullptr;    // receives the key that ended the form
    FormRecord* older = nullptr; // the window's form stack
    FormRecord* newer = nullptr;
    FieldRecord* fields = nullptr; // most recently defined first
    FieldRecord* current = nullptr;
    int pos = 0;                // edit position in the current field's working text
    int currow = 0, curcol = 0; // window-relative cursor
    bool insert = false;
    bool armed = false; // the current field's text goes when the user types
    bool reading = false;
    int inactiveattr = 0, activeattr = 0;
    WindowRecord* window = nullptr;
};

// Begins a form in the active window. Errors: 4 no window, 2 no memory.
void twformbegin(int inactiveattr, int activeattr);
// Adds a field to the form being defined and draws it. mode 0 or one of the FIELD_ modes.
// Errors: 4 no window, 19 no form begun, 5 position outside the window, 6 invalid picture,
// 2 no memory.
int twfield(int row, int col, char* buffer, const char* picture, int mode, int keep,
            TwValidFunc validate, int helpcat);
// Before and after functions of the field defined last. Errors: 19 no form, 7 no fields.
int twfieldfuncs(TwFunc before, TwFunc after);
// Key function and last-key store of the form being defined. Error: 19 no form.
int twformkeys(TwKeyFunc keyfunc, int* laststore);
// Reads the form and ends it: 0 accepted (the buffers hold the texts), 1 Esc (the buffers
// keep what twfield prepared), 19 no form, 7 no fields, 4 no window.
int twformread();
// Ends every form of the window that is not being read; closing a window calls it so that
// a form defined and never read does not outlive its window.
void twformsdiscard(WindowRecord* w);

// White space here is space, tab, line feed, vertical tab, form feed and carriage return.
int twisblank(const char* s); // 1 when s holds only white space, also for ""
char* twtrimleft(char* s);
char* twtrimright(char* s);
char* twpad(char* s, int len); // blank-padded or cut to len characters
