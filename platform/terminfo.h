// The terminal's description from the terminfo database. Kept apart because terminfo's
// header defines macros (bell, buttons...) that clash with ordinary names.
#pragma once

namespace platform {

// The number of colours the terminal named term shows, or -1 when terminfo does not
// know the terminal.
int terminfocolours(int fd, const char* term);

} // namespace platform
