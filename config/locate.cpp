#include "config/locate.h"

#include "platform/fileio.h"
#include "platform/filereplace.h"

#include <cerrno>
#include <vector>

int cfgerror = CFG_OK;

namespace {

// Keeps errno across the close so a failure still reports the system's first reason.
void closekeeperrno(int handle) {
    int saved = errno;
    platform::fileclose(handle);
    errno = saved;
}

int fail(int code) {
    cfgerror = code;
    return -1;
}

} // namespace

long cfgfindmarker(const unsigned char* buf, size_t n) {
    // Compared byte by byte rather than against a stored pattern, so the marker's bytes
    // never sit in this code's data where they could be mistaken for the block.
    for (size_t i = 0; i + cfgmarkerlen <= n; ++i) {
        if (buf[i] == 0xAE && buf[i + 1] == 'c' && buf[i + 2] == 'f' && buf[i + 3] == 'g' &&
            buf[i + 4] == 0xAF)
            return static_cast<long>(i);
    }
    return -1;
}

int64_t cfglocate(int handle) {
    int64_t length = platform::filesize(handle);
    if (length < 0) return fail(CFG_READERROR);
    if (length < cfgwindowback) {
        errno = ENOEXEC; // too short to hold the window: not a catalogue executable
        return fail(CFG_READERROR);
    }
    std::vector<unsigned char> window(cfgwindowsize);
    int64_t start = length - cfgwindowback;
    long got = platform::fileread(handle, start, window.data(), window.size());
    if (got < 0) return fail(CFG_READERROR);
    if (static_cast<size_t>(got) < cfgwindowsize) {
        errno = ENOEXEC;
        return fail(CFG_READERROR);
    }
    long at = cfgfindmarker(window.data(), window.size());
    if (at < 0) return fail(CFG_NOTFOUND);
    cfgerror = CFG_OK;
    return start + at;
}

int cfgload(ConfigBlock& block, const char* path) {
    // The configuration program must later replace the file, so refuse one it cannot.
    if (!platform::filereplaceable(path)) return fail(CFG_CANNOTOPEN);

    int handle = platform::fileopen(path, platform::FileMode::ReadOnly);
    if (handle < 0) return fail(CFG_CANNOTOPEN);
    int64_t at = cfglocate(handle);
    if (at < 0) {
        closekeeperrno(handle);
        return -1;
    }
    ConfigBlock read{};
    long got = platform::fileread(handle, at, &read, sizeof read);
    if (got != static_cast<long>(sizeof read)) {
        if (got >= 0) errno = ENOEXEC;
        closekeeperrno(handle);
        return fail(CFG_READERROR);
    }
    platform::fileclose(handle);
    block = read;
    if (block.version != cfgversion) return fail(CFG_WRONGVERSION);
    cfgerror = CFG_OK;
    return 1;
}

int cfgsave(const ConfigBlock& block, const char* path) {
    // The block goes into a patched copy that then takes the file's place: a failed write
    // leaves the file as it was, and a running spinfile (which cannot be opened for
    // writing) keeps running from its old image.
    if (!platform::filereplaceable(path)) return fail(CFG_CANNOTOPEN);
    int handle = platform::fileopen(path, platform::FileMode::ReadOnly);
    if (handle < 0) return fail(CFG_CANNOTOPEN);
    int64_t at = cfglocate(handle);
    if (at < 0) {
        closekeeperrno(handle);
        return -1;
    }
    if (platform::filereplacepatched(path, handle, at, &block, sizeof block) != 0) {
        closekeeperrno(handle);
        return fail(CFG_WRITEERROR);
    }
    platform::fileclose(handle);
    cfgerror = CFG_OK;
    return 1;
}
