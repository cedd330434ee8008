// The About box's sound: each tone of the exploding windows goes here when set (tests
// listen to the divisors), else to the speaker.
#pragma once

extern void (*apptonehook)(int divisor, int ticks);
