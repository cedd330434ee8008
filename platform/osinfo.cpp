/*
 * Answers the start-up checks from the kernel: the uname release string parsed into major and
 * minor numbers, and memory figures from /proc/meminfo, with sysconf page counts as the fallback.
 * Nothing is cached, so each call reads the system again.
 */
#include "platform/osinfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace {

// Both outputs are zeroed first, so a failed uname or a release without leading numbers leaves 0.
// A release of "6" alone gives 6 and 0, since sscanf stops after the first field.
void release(int* major, int* minor) {
    *major = *minor = 0;
    struct utsname u;
    if (uname(&u) != 0) return;
    std::sscanf(u.release, "%d.%d", major, minor);
}

} // namespace

int osmajorversion() {
    int major, minor;
    release(&major, &minor);
    return major;
}

int osminorversion() {
    int major, minor;
    release(&major, &minor);
    return minor;
}

uint64_t freememory() {
    uint64_t avail = 0;
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long kb;
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                // MemAvailable is given in KB, so 2048 kB becomes 2097152 bytes.
                avail = kb * 1024;
                break;
            }
        }
        std::fclose(f);
    }
    // With no MemAvailable line, or one reading 0, the free physical pages times the page size
    // stand in.
    if (avail == 0) {
        long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
        if (pages > 0 && size > 0) avail = static_cast<uint64_t>(pages) * size;
    }
    struct rlimit lim;
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < avail)
        avail = lim.rlim_cur;
    return avail;
}

uint64_t totalmemorykb() {
    uint64_t total = 0;
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long kb;
            if (std::sscanf(line, "MemTotal: %llu kB", &kb) == 1) {
                total = kb;
                break;
            }
        }
        std::fclose(f);
    }
    if (total == 0) {
        long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
        // The page count is divided by 1024 so the fallback is in KB, like MemTotal.
        if (pages > 0 && size > 0) total = static_cast<uint64_t>(pages) * size / 1024;
    }
    return total;
}

} // namespace platform
