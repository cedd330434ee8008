// The two sample windows beside the colour chart: a small picture of the program's screen
// (desktop fill, menu bar, pull-down, shadow, window text, a form) for colour items 0-14,
// and a help window for items 15-18. Each is made the first time and afterwards hidden
// and shown again.
#pragma once

#include "config/configblock.h"

// Shows the sample for colour item c drawn in the colours of look, on top.
void cfgsampleshow(int c, const ConfigBlock& look);
// Draws the sample of item c again in the stored colours, so that its hidden image shows
// them, and hides it.
void cfgsamplehide(int c);
// True while the window sample (items 0-14) is on the screen.
bool cfgsampleshowing();
