#include "shell/app.h"

#include "config/factory.h"

// The block lives in a section of its own, which the linker puts after the program's
// other data, near the end of the file; the post-link step then places it exactly where
// the configuration program looks (see cmake/configblock.cmake).
__attribute__((section("opalcfg"), used)) constinit ConfigBlock appconfig = cfgfactoryblock();
