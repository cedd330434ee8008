/*
 * Reads the command line into the settings block: a '-' or '/' argument is a run of lower-cased
 * switch letters handed one by one to appvideoswitch; any other argument is the database name.
 */
#include "shell/args.h"

#include "shell/video.h"

#include <cctype>
#include <cstring>

int appparseargs(int argc, char* const* argv, ConfigBlock& block) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-' || arg[0] == '/') {
            for (const char* p = arg + 1; *p; ++p) {
                char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
                if (appvideoswitch(letter, block) != 0) return ARGS_BADSWITCH;
            }
            continue;
        }
        size_t len = std::strlen(arg);
        if (len >= sizeof block.defaultDatabase) return ARGS_NAMETOOLONG;
        // Clearing first leaves the name zero-terminated.
        std::memset(block.defaultDatabase, 0, sizeof block.defaultDatabase);
        std::memcpy(block.defaultDatabase, arg, len);
    }
    return ARGS_OK;
}
