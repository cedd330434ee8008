// The record search form: title, artist and label in a small window, read once; the texts
// accepted are trimmed and the search runs in the mode the caller set.
#include "catalogue/album.h"
#include "catalogue/entry.h"
#include "catalogue/locate.h"
#include "catalogue/locate_internal.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

namespace {

// One picture character per field position; the assert keeps its length plus terminator equal to
// catsearchsize, so a field can never outgrow its search buffer.
constexpr char picture[] = "***************************";
static_assert(sizeof picture == catsearchsize);

// Packs two attributes into one long: low in the lower 16 bits, high above them, e.g. pair(0x1F,
// 0x70) gives 0x70001F.
long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | (low & 0xFFFF);
}

// Any toolkit result other than TW_OK ends the program.
void check(int result) {
    if (result != TW_OK) appfatal(EXIT_WINDOWING);
}

struct SearchField {
    const char* label;
    char* text;
};
// One form row per entry, in row order 0 to 2: the label shown and the buffer the typed text goes
// into.
const SearchField fields[] = {
    {" Title:", catsearchtitle},
    {"Artist:", catsearchartist},
    {" Label:", catsearchlabel},
};

// Undoes the opening steps in turn, and shows the mouse that catlocate hid at its start.
void closeform() {
    twclose();
    twcursoroff();
    appshowmouse();
}

} // namespace

// Setting *stop ends the form as accepted, so F10 works like finishing the last field.
int catsearchkeys(int* stop) {
    const int key = twgetkey();
    if (key == KC_F10) *stop = 1;
    return key;
}

bool catlocate() {
    apphidemouse();
    if (!twopen(10, 20, 14, 58, 0, pair(appconfig.windowBorderAttr, appconfig.windowTextAttr)))
        appfatal(EXIT_WINDOWING);
    appshadow();
    twformbegin(appconfig.inputTextAttr, appconfig.inputFieldAttr);
    check(twerror);
    int row = 0;
    for (const SearchField& f : fields) {
        check(twprintat(row, 1, appconfig.inputDescriptionAttr, f.label));
        // Column 9 is just past the seven-character labels.
        check(twfield(row, 9, f.text, picture, FIELD_MIXED, 0, nullptr, 0));
        ++row;
    }
    int lastkey = 0;
    check(twformkeys(catsearchkeys, &lastkey));
    // A result above 1 is fatal, and 1 leaves without searching; any other result goes on to the
    // search.
    catquit = twformread();
    if (catquit > 1) appfatal(EXIT_WINDOWING);
    if (catquit == 1) {
        closeform();
        return false;
    }
    bool empty = true;
    for (const SearchField& f : fields)
        empty = !twtrimright(twtrimleft(f.text))[0] && empty;
    closeform();
    if (empty) {
        appmessage("At Least One Field Must Be Entered");
        return false;
    }
    // A false result from catchooseindex is reported as a bad key, and a true one may still leave
    // curindex null, which is reported apart.
    if (!catchooseindex()) {
        appmessage("Invalid Search Key");
        return false;
    }
    if (!curindex) {
        appindexerror();
        return false;
    }
    return catlocatefirst();
}
