// The video options of the configuration block and of the command line, applied to the
// toolkit's output methods.
#pragma once

#include "config/configblock.h"

// Detects the display (a monochrome adapter forces monochrome attributes) and applies the
// set bits of block.videoFlags in their fixed order.
void appvideooptions(ConfigBlock& block);
// One of the switches c, b, m, w (lower case): changes the flags or colours of block and
// selects the toolkit method at once. Returns 0, or -1 for a letter that is no switch.
int appvideoswitch(char letter, ConfigBlock& block);
