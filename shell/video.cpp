#include "shell/video.h"

#include "toolkit/screen.h"

namespace {
using CB = ConfigBlock;
// twvideomethod's method numbers.
enum { methoddirect = 0, methodsnowfree = 1, methodbios = 2, methodmonoon = 3, methodmonooff = 4 };
} // namespace

void appvideooptions(ConfigBlock& block) {
    twvideoinit();
    int adapter = twadapter();
    if (adapter >= 1 && adapter <= 4) { // monochrome displays; Hercules cards are left alone
        block.videoFlags |= CB::VIDEO_MONO;
        block.videoFlags &= ~CB::VIDEO_COLOR;
    }
    // In this order, BIOS output wins over snow avoidance and mono over colour.
    uint8_t f = block.videoFlags;
    if (f & CB::VIDEO_DIRECT) twvideomethod(methoddirect);
    if (f & CB::VIDEO_SNOW) twvideomethod(methodsnowfree);
    if (f & CB::VIDEO_BIOS) twvideomethod(methodbios);
    if (f & CB::VIDEO_COLOR) twvideomethod(methodmonooff);
    if (f & CB::VIDEO_MONO) twvideomethod(methodmonoon);
}

int appvideoswitch(char letter, ConfigBlock& block) {
    switch (letter) {
    case 'c':
        twvideomethod(methodsnowfree); // refused on anything but CGA; the flags change anyway
        block.videoFlags |= CB::VIDEO_SNOW;
        block.videoFlags &= ~CB::VIDEO_BIOS;
        return 0;
    case 'b':
        twvideomethod(methodbios);
        block.videoFlags |= CB::VIDEO_BIOS;
        block.videoFlags &= ~(CB::VIDEO_DIRECT | CB::VIDEO_SNOW);
        return 0;
    case 'm':
        twvideomethod(methodmonoon);
        block.videoFlags |= CB::VIDEO_MONO;
        block.videoFlags &= ~CB::VIDEO_COLOR;
        return 0;
    case 'w':
        cfgbwcolours(block);
        return 0;
    default:
        return -1;
    }
}
