// Reading one character out of a set into the active window.
#include "toolkit/keyboard.h"
#include "toolkit/windows.h"

#include <cctype>
#include <cstring>

// Reads keys until one is in valid (case ignored), then echoes it upper-cased through twputc and
// returns it. With no active window, or on ESC while twesc is set, it returns 0 and sets twerror.
int twaskchar(const char* valid, int dflt) {
    if (!twactivewin) {
        twerror = TW_NOWINDOW;
        return 0;
    }
    if (!valid) valid = "";
    for (;;) {
        int ch = std::toupper(twgetkey() & 0xFF);
        if (ch == 27 && twesc) {
            twerror = TW_ESCAPE;
            return 0;
        }
        // Enter counts only when dflt is nonzero, and the upper-cased dflt is returned without
        // being checked against valid.
        if (ch == 13 && dflt) {
            ch = std::toupper(dflt & 0xFF);
        } else if (ch == 0 || ch == 13 || ch == 27) {
            continue;
        } else {
            bool found = false;
            for (const char* p = valid; *p && !found; ++p)
                found = std::toupper(static_cast<unsigned char>(*p)) == ch;
            if (!found) continue;
        }
        twputc(ch);
        twerror = TW_OK;
        return ch;
    }
}
