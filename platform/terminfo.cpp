/*
 * Loads the named terminal's terminfo entry just long enough to read its colour count.
 */
#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

namespace platform {

int terminfocolours(int fd, const char* term) {
    int colours = -1;
    int err = 0;
    TERMINAL* saved = cur_term;
    if (setupterm(term, fd, &err) == OK) {
        colours = tigetnum(const_cast<char*>("colors"));
        if (colours < 0) colours = 0; // described, but without colours (vt100)
        del_curterm(cur_term);
    }
    // Put back on failure too, so any description current before the call stays current.
    set_curterm(saved);
    return colours;
}

} // namespace platform
