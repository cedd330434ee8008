// The setting commands of the Database, Printer, Video and Reset menus: toggles that
// rewrite their items' texts at once, and the prompts for the two default names.
#pragma once

#include "config/configblock.h"

#include <cstdint>

// Database menu: the Mixed Case toggle (TAG_MIXEDCASE) or the default database prompt.
void cfgdatabase(int tag);
// Printer menu: the port and IBM Graphics toggles or the default file name prompt.
void cfgprinter(int tag);
// Video menu: one of the five option toggles, applied to the screen at once.
void cfgvideo(int tag);
// Reset / Yes: the factory block over the working one, shown in the menus at once.
void cfgreset();

// The video flags after the option of the Video item tag is toggled: Direct and BIOS
// writing exclude each other, so do colour and monochrome attributes, and snow
// elimination needs direct writing.
uint8_t cfgvideotoggle(uint8_t flags, int tag);
// The toolkit's output method for every set video flag, in the order given (VIDEO_ bits).
void cfgapplyvideo(uint8_t flags, const uint8_t (&order)[5]);
// The order start-up and the Video menu apply the options in: BIOS writing wins over snow
// elimination, monochrome over colour.
constexpr uint8_t cfgvideoorder[5] = {VIDEO_DIRECT, VIDEO_SNOW, VIDEO_BIOS, VIDEO_COLOR,
                                      VIDEO_MONO};
