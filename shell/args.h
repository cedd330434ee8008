// The command line: switch groups and the database name.
#pragma once

#include "config/configblock.h"

enum ArgsResult {
    ARGS_OK = 0,
    ARGS_BADSWITCH = 1,  // a letter that is no switch
    ARGS_NAMETOOLONG = 2 // a database name that does not fit defaultDatabase
};

// Walks the arguments after argv[0] left to right. A switch takes effect as soon as it is
// read; the last database name replaces block.defaultDatabase. Stops at the first bad
// argument. Names longer than 79 characters are refused rather than cut, so a truncated
// name can never open or create some other database.
int appparseargs(int argc, char* const* argv, ConfigBlock& block);
