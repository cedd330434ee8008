/*
 * Finds the directory holding the running executable by reading /proc/self/exe and keeping
 * everything up to its last slash.
 */
#include "platform/programdir.h"

#include <climits>
#include <unistd.h>

namespace platform {

std::string programdir() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

} // namespace platform
