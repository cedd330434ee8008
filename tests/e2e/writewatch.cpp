// Loaded into spinfile with LD_PRELOAD by the maintenance end-to-end tests, so that they can
// see and time what the program writes from outside:
//   WRITEWATCH_LOG   a file that gets the path of every file the program writes, once each;
//   WRITEWATCH_FILE  a file name (the last part of its path) and WRITEWATCH_SIZES a list of
//                    sizes in bytes, smallest first, separated by commas: the first write
//                    that makes that file at least as large as the k-th size (k from 1)
//                    holds the program, after creating WRITEWATCH_FILE + ".HELD" + k in the
//                    working directory, until a file named WRITEWATCH_GO + k appears.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);

std::string pathof(int fd) {
    char buf[4096];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

void note(int fd) {
    static std::set<std::string> seen;
    const char* log = std::getenv("WRITEWATCH_LOG");
    if (!log) return;
    const std::string path = pathof(fd);
    if (!seen.insert(path).second) return;
    int out = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) return;
    const std::string line = path + "\n";
    if (write(out, line.data(), line.size()) < 0) {
        // The test will miss the line and say so.
    }
    close(out);
}

void holdwhengrown(int fd) {
    static int holds = 0; // how many were made
    const char* file = std::getenv("WRITEWATCH_FILE");
    const char* sizes = std::getenv("WRITEWATCH_SIZES");
    const char* go = std::getenv("WRITEWATCH_GO");
    if (!file || !sizes || !go) return;
    const std::string path = pathof(fd);
    const std::string suffix = std::string("/") + file;
    if (path.size() < suffix.size() ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return;
    struct stat st {};
    if (fstat(fd, &st) != 0) return;
    // The size of the next hold.
    const char* next = sizes;
    for (int i = 0; i < holds && next; ++i) {
        next = std::strchr(next, ',');
        if (next) ++next;
    }
    if (!next || !*next || st.st_size < std::atoll(next)) return;
    const std::string k = std::to_string(++holds);
    close(open((std::string(file) + ".HELD" + k).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const std::string gofile = go + k;
    for (int i = 0; i < 3000 && access(gofile.c_str(), F_OK) != 0; ++i)
        usleep(10000);
}

ssize_t watched(int fd, const void* buf, size_t n, off_t off) {
    static PwriteFn real = reinterpret_cast<PwriteFn>(dlsym(RTLD_NEXT, "pwrite"));
    const ssize_t done = real(fd, buf, n, off);
    const int err = errno;
    if (done > 0) {
        note(fd);
        holdwhengrown(fd);
    }
    errno = err;
    return done;
}

} // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    return watched(fd, buf, n, off);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) {
    return watched(fd, buf, n, off);
}
