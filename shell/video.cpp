#include "shell/video.h"

#include "toolkit/screen.h"

void appvideooptions(ConfigBlock& block) {
    twvideoinit();
    int adapter = twadapter();
    if (adapter >= ADAPTER_MDA &&
        adapter <= ADAPTER_VGA_MONO) { // monochrome displays; Hercules cards are left alone
        block.videoFlags |= VIDEO_MONO;
        block.videoFlags &= ~VIDEO_COLOR;
    }
    // In this order, BIOS output wins over snow avoidance and mono over colour.
    uint8_t f = block.videoFlags;
    if (f & VIDEO_DIRECT) twvideomethod(VMETHOD_DIRECT);
    if (f & VIDEO_SNOW) twvideomethod(VMETHOD_SNOWFREE);
    if (f & VIDEO_BIOS) twvideomethod(VMETHOD_BIOS);
    if (f & VIDEO_COLOR) twvideomethod(VMETHOD_MONO_OFF);
    if (f & VIDEO_MONO) twvideomethod(VMETHOD_MONO_ON);
}

int appvideoswitch(char letter, ConfigBlock& block) {
    switch (letter) {
    case 'c':
        twvideomethod(VMETHOD_SNOWFREE); // refused on anything but CGA; the flags change anyway
        block.videoFlags |= VIDEO_SNOW;
        block.videoFlags &= ~VIDEO_BIOS;
        return 0;
    case 'b':
        twvideomethod(VMETHOD_BIOS);
        block.videoFlags |= VIDEO_BIOS;
        block.videoFlags &= ~(VIDEO_DIRECT | VIDEO_SNOW);
        return 0;
    case 'm':
        twvideomethod(VMETHOD_MONO_ON);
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
