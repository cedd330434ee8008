#include "toolkit/screen.h"

#include "platform/console.h"

namespace {

// The cursor as the video hardware holds it: start and end scan lines. The kept shape is
// what twcursoroff saved, so that twcursoron can bring the same cursor back.
int curStart = 6, curEnd = 7;
int keptStart = 6, keptEnd = 7;

bool hidden(int start) {
    return (start & 0x30) != 0;
}

// A terminal has three cursors: hidden, underline, and block. A cursor that starts in
// the top lines of the cell is a full-height one.
void show() {
    platform::CursorShape shape = hidden(curStart) ? platform::CursorShape::Hidden
                                  : curStart <= 2  ? platform::CursorShape::Block
                                                   : platform::CursorShape::Underline;
    platform::console().setcursorshape(shape);
}

} // namespace

void twsetpos(int row, int col) {
    platform::console().setcursor(row, col);
}

void twgetpos(int* row, int* col) {
    platform::console().getcursor(row, col);
}

void twgetcursorshape(int* start, int* end) {
    if (start) *start = curStart;
    if (end) *end = curEnd;
}

void twsetcursorshape(int start, int end) {
    curStart = start & 0xFF;
    curEnd = end & 0xFF;
    show();
}

void twcursoroff() {
    if (hidden(curStart)) return; // already hidden: keep the shape saved the first time
    keptStart = curStart;
    keptEnd = curEnd;
    bool hercules =
        twvideo.adapter >= ADAPTER_HERCULES && twvideo.adapter <= ADAPTER_HERCULES_INCOLOR;
    twsetcursorshape(hercules ? 0x3F : 0x30, 0);
}

void twcursoron() {
    if (hidden(curStart)) twsetcursorshape(keptStart, keptEnd);
}

namespace {
void setbyadapter(bool block) {
    twcursoron();
    switch (twvideo.adapter) {
    case ADAPTER_CGA:
    case ADAPTER_VGA:
        twsetcursorshape(block ? 1 : 6, 7);
        break;
    case ADAPTER_EGA:
        // Off 25 rows the EGA is programmed through its CRT controller registers.
        if (twrows == 25)
            twsetcursorshape(block ? 1 : 6, 7);
        else
            twsetcursorshape(block ? 0 : 6, block ? 10 : 0);
        break;
    default:
        twsetcursorshape(block ? 1 : 11, 12);
        break;
    }
}
} // namespace

void twcursorline() {
    setbyadapter(false);
}

void twcursorblock() {
    setbyadapter(true);
}
