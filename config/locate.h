// Finding, loading and saving the configuration block inside the spinfile executable.
// The block is searched for by its marker in a fixed window near the end of the file:
// from 30000 bytes before the end up to 20001 bytes before it.
#pragma once

#include "config/configblock.h"

#include <cstddef>
#include <cstdint>

// Failure codes left in cfgerror; errno keeps the system's reason where there is one.
enum CfgError {
    CFG_OK = 0,
    CFG_CANNOTOPEN = 1,
    CFG_READERROR = 2,
    CFG_NOTFOUND = 3,
    CFG_WRONGVERSION = 4,
    CFG_WRITEERROR = 5,
};
extern int cfgerror;

// The executable the configuration program works on, in the current directory.
constexpr const char* cfgexename = "spinfile";

constexpr int64_t cfgwindowback = 30000; // the window starts this far before the end
constexpr size_t cfgwindowsize = 10000;
constexpr size_t cfgmarkerlen = 5; // bytes compared; the sixth marker byte is a NUL

// Position of the first marker that starts inside buf[0..n) (all five bytes inside), or -1.
long cfgfindmarker(const unsigned char* buf, size_t n);

// File position of the block in the open file, or -1 with cfgerror CFG_READERROR (the
// window cannot be read whole, e.g. a file shorter than 30000 bytes) or CFG_NOTFOUND.
int64_t cfglocate(int handle);

// Reads the block of the executable at path into block. 1, or -1 with cfgerror set:
// CFG_CANNOTOPEN (also for a file that could not be saved later: one this process may not
// replace), CFG_READERROR, CFG_NOTFOUND, or CFG_WRONGVERSION (block then holds what
// was read, so its version can be shown).
int cfgload(ConfigBlock& block, const char* path = cfgexename);

// Writes block over the block found afresh in the executable at path; nothing else in the
// file changes. The file is replaced by a patched copy, keeping its owner and mode bits,
// so a failure part-way leaves it as it was. 1, or -1 with cfgerror CFG_CANNOTOPEN (also a
// file that may not be replaced), CFG_READERROR, CFG_NOTFOUND or CFG_WRITEERROR.
int cfgsave(const ConfigBlock& block, const char* path = cfgexename);
