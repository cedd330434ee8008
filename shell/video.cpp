#include "shell/video.h"

// The toolkit's own names for its output methods clash with the flag names of the
// configuration block, so only the three calls needed here are declared.
int twvideoinit();
int twadapter();
int twvideomethod(int method);

namespace {
enum Method { direct = 0, snowfree = 1, bios = 2, monoon = 3, monooff = 4 };
} // namespace

void appvideooptions(ConfigBlock& block) {
    twvideoinit();
    int adapter = twadapter();
    if (adapter >= 1 && adapter <= 4) { // monochrome displays; Hercules cards are left alone
        block.videoFlags |= VIDEO_MONO;
        block.videoFlags &= ~VIDEO_COLOR;
    }
    // In this order, BIOS output wins over snow avoidance and mono over colour.
    uint8_t f = block.videoFlags;
    if (f & VIDEO_DIRECT) twvideomethod(direct);
    if (f & VIDEO_SNOW) twvideomethod(snowfree);
    if (f & VIDEO_BIOS) twvideomethod(bios);
    if (f & VIDEO_COLOR) twvideomethod(monooff);
    if (f & VIDEO_MONO) twvideomethod(monoon);
}

int appvideoswitch(char letter, ConfigBlock& block) {
    switch (letter) {
    case 'c':
        twvideomethod(snowfree); // refused on anything but CGA; the flags change anyway
        block.videoFlags |= VIDEO_SNOW;
        block.videoFlags &= ~VIDEO_BIOS;
        return 0;
    case 'b':
        twvideomethod(bios);
        block.videoFlags |= VIDEO_BIOS;
        block.videoFlags &= ~(VIDEO_DIRECT | VIDEO_SNOW);
        return 0;
    case 'm':
        twvideomethod(monoon);
        block.videoFlags |= VIDEO_MONO;
        block.videoFlags &= ~VIDEO_COLOR;
        return 0;
    case 'w':
        cfgbwcolours(block);
        return 0;
    default:
        return -1;
    }
}
