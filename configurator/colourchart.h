// The colour chart: the sixteen foreground colours down, the eight backgrounds across,
// with a box around the chosen colour that the cursor keys move.
#pragma once

#include <functional>

// Runs the chart titled title for a colour that was previous, with show called to put the
// sample up for the current colour before every key. The colour chosen: the current one
// after Enter, previous after Esc.
int cfgcolourchart(const char* title, int previous, const std::function<void(int)>& show);
