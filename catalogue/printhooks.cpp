/*
 * Holds the two print hooks; both start null, doing nothing.
 */
#include "catalogue/printhooks.h"

void (*catviewprint)() = nullptr;
void (*catsongprint)(char** lines) = nullptr;
