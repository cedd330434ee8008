/*
 * Defines the program-wide state and small helpers. The working block starts with only its marker
 * filled, and the factory block and a copy of it serve as the program's colours until start-up
 * replaces that copy. The helpers pack attribute pairs, end the program on toolkit failures and
 * remember the pointer cell across hiding.
 */
#include "configurator/state.h"

#include "config/factory.h"
#include "configurator/exits.h"
#include "toolkit/keyboard.h"
#include "toolkit/windows.h"

namespace {

int pointerrow = 0;
int pointercol = 0;

ConfigBlock markeronly() {
    ConfigBlock b{};
    const unsigned char marker[6] = {0xAE, 0x63, 0x66, 0x67, 0xAF, 0x00};
    for (int i = 0; i < 6; ++i)
        b.marker[i] = marker[i];
    return b;
}

} // namespace

ConfigBlock cfgblock = markeronly();
const ConfigBlock cfgfactory = cfgfactoryblock();
ConfigBlock cfgown = cfgfactoryblock();

uint8_t cfgmonoatstart = 0;
volatile sig_atomic_t cfgbreakflag = 0;

ScreenImage cfgsavedscreen = nullptr;
int cfgsavedattr = 0x07;
int cfgsavedrow = 0, cfgsavedcol = 0;
bool cfgmousepresent = false;

long cfgpair(int low, int high) {
    // For example, cfgpair(0x70, 0x1F) gives 0x1F0070.
    return (static_cast<long>(high) << 16) | (low & 0xFFFF);
}

void cfgshadow() {
    cfgcheck(twshadow(cfgown.windowShadowAttr));
}

void cfgcheck(int twresult) {
    if (twresult > TW_ESCAPE) cfgfatal(CFGEXIT_WINDOWING);
}

void cfghidemouse() {
    if (!(twmousemode & 2)) return;
    int buttons = 0;
    twmousepos(&buttons, &pointerrow, &pointercol);
    twmousehide();
}

void cfgshowmouse() {
    if (!(twmousemode & 2)) return;
    twmouseto(pointerrow, pointercol);
    twmouseshow();
}
