#include "toolkit/keyboard.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "toolkit/screen.h"

#include <cstdio>
#include <cstring>

namespace {
// The PC timer: 1193180 counts a second, one tick every 65536 counts.
constexpr int64_t timerHz = 1193180;
constexpr int64_t countsPerTick = 65536;
using Wide = unsigned __int128;
constexpr Wide usPerTickScaled = Wide(countsPerTick) * 1000000; // microseconds x timerHz

// The ticks since the monotonic clock's start at `us` microseconds, unwrapped.
Wide tickat(int64_t us) {
    return static_cast<Wide>(us) * timerHz / usPerTickScaled;
}

// Sleeps until the monotonic clock reaches `end`, waking again only if a sleep ended early:
// a wait costs the processor next to nothing.
void sleepuntil(int64_t end) {
    for (int64_t now = platform::monotonicus(); now < end; now = platform::monotonicus())
        platform::sleepus(end - now);
}
} // namespace

uint32_t twticks() {
    return static_cast<uint32_t>(tickat(platform::monotonicus()));
}

void twdelay(int ticks) {
    if (ticks <= 0) return;
    // To the first microsecond of the target tick.
    const Wide target = tickat(platform::monotonicus()) + static_cast<Wide>(ticks);
    sleepuntil(static_cast<int64_t>((target * usPerTickScaled + timerHz - 1) / timerHz));
}

void twdelayms(int ms) {
    if (ms <= 0) return;
    sleepuntil(platform::monotonicus() + static_cast<int64_t>(ms) * 1000);
}

void twsound(int /*divisor*/, int ticks) {
    platform::console().bell();
    twdelay(ticks);
}

void twdosputc(int ch) {
    ch &= 0xFF;
    if (ch == 7) {
        platform::console().bell();
        return;
    }
    // Teletype output at the cursor, as the PC's standard output draws on the screen;
    // the cell keeps its attribute.
    int row = 0, col = 0;
    twgetpos(&row, &col);
    if (ch == '\r') {
        col = 0;
    } else if (ch == '\n') {
        ++row;
    } else if (ch == '\b') {
        if (col > 0) --col;
    } else {
        twputcharat(row, col, twgetcell(row, col) >> 8, ch);
        if (++col >= twcols) col = 0, ++row;
    }
    if (row >= twrows) {
        // Scroll the screen up one line; the new line takes the attribute of the old last.
        platform::Cell* grid = platform::console().cells();
        int attr = grid[(platform::consoleRows - 1) * platform::consoleCols] >> 8;
        std::memmove(grid, grid + platform::consoleCols,
                     sizeof(platform::Cell) * platform::consoleCols * (platform::consoleRows - 1));
        twfillrect(twrows - 1, 0, twrows - 1, twcols - 1, ' ', attr);
        row = twrows - 1;
    }
    twsetpos(row, col);
}

const char* twtimestr(int format) {
    static char text[64]; // room for any int the clock could give
    platform::TimeOfDay t = platform::timeofday();
    unsigned h = static_cast<unsigned>(t.hour), m = static_cast<unsigned>(t.minute);
    unsigned h12 = h == 0 ? 12 : h > 12 ? h - 12 : h;
    bool pm = h >= 12;
    switch (format) {
    case 0:
        std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", h, m,
                      static_cast<unsigned>(t.second), static_cast<unsigned>(t.hundredths));
        break;
    case 1:
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", h, m, static_cast<unsigned>(t.second));
        break;
    case 2:
        std::snprintf(text, sizeof text, "%u:%02u %cM", h12, m, pm ? 'P' : 'A');
        break;
    case 3:
        std::snprintf(text, sizeof text, "%u:%02u%c", h12, m, pm ? 'p' : 'a');
        break;
    case 4:
        std::snprintf(text, sizeof text, "%u:%02u", h12, m);
        break;
    default:
        std::snprintf(text, sizeof text, "%02u:%02u", h, m);
        break;
    }
    return text;
}
