/*
 * Holds the current category and stack hooks; twhelpleave pops only after twhelpenter's push
 * succeeded.
 */
#include "toolkit/helpcontext.h"

int twhelpcurrent = 0;
int (*twhelppushhook)(int category) = nullptr;
int (*twhelppophook)() = nullptr;

bool twhelpenter() {
    return twhelppushhook && twhelppushhook(twhelpcurrent) == 0;
}

void twhelpleave(bool pushed) {
    if (pushed && twhelppophook) twhelppophook();
}
