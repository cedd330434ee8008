/*
 * Reports the toolkit's three video output flags, read straight from the twvideo state.
 */
#include "videostate.h"

#include "toolkit/screen.h"

bool videomonomap() {
    return twvideo.monomap;
}
bool videobiosoutput() {
    return twvideo.biosoutput;
}
bool videosnowfree() {
    return twvideo.snowfree;
}
