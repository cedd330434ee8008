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
} // namespace

uint32_t twticks() {
    auto us = static_cast<unsigned __int128>(platform::monotonicus());
    return static_cast<uint32_t>(us * timerHz / (countsPerTick * 1000000));
}

void twdelay(int ticks) {
    if (ticks <= 0) return;
    // Sleep until the moment the tick count reaches its target, waking again only if a
    // sleep ended early: a wait costs the processor next to nothing.
    using Wide = unsigned __int128;
    const auto now = static_cast<Wide>(platform::monotonicus());
    const Wide target = now * timerHz / (countsPerTick * 1000000) + static_cast<Wide>(ticks);
    const Wide scale = static_cast<Wide>(countsPerTick) * 1000000;
    const auto end = static_cast<int64_t>((target * scale + timerHz - 1) / timerHz);
    for (int64_t t = platform::monotonicus(); t < end; t = platform::monotonicus())
        platform::sleepus(end - t);
}

void twdelayms(int ms) {
    if (ms <= 0) return;
    int64_t end = platform::monotonicus() + static_cast<int64_t>(ms) * 1000;
    for (int64_t now = platform::monotonicus(); now < end; now = platform::monotonicus())
        platform::sleepus(end - now);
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
