/*
 * Answers equipment-list questions from text files and device nodes the kernel provides: the
 * firmware date from the DMI sysfs entry, a floating-point unit from the CPU feature words in
 * /proc/cpuinfo, printer devices by their /dev/lp nodes, and serial ports by the UART type sysfs
 * gives each ttyS node. Each call reads afresh. A file that cannot be opened reads as an empty
 * line and so gives the negative answer.
 */
#include "platform/machine.h"

#include <cctype>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace platform {

namespace {

// Only the first line is read, without its newline; an unreadable or empty file gives an empty
// text.
std::string firstline(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

std::string shortdate(const std::string& text) {
    // mm/dd/yyyy
    if (text.size() < 10 || text[2] != '/' || text[5] != '/') return "";
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return "";
    // For example "03/14/2019" keeps "03/14/" and adds "19", giving "03/14/19"; anything after the
    // tenth character is ignored.
    return text.substr(0, 6) + text.substr(8, 2);
}

std::string biosdate() {
    return shortdate(firstline("/sys/class/dmi/id/bios_date"));
}

bool hasfpu() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // Only lines beginning with "flags" or "Features" carry the feature words. The words after
        // the colon are compared one by one, and a line without a colon yields no words.
        if (line.rfind("flags", 0) != 0 && line.rfind("Features", 0) != 0) continue;
        std::istringstream words(
            line.substr(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1));
        std::string w;
        while (words >> w)
            if (w == "fpu" || w == "fp") return true;
    }
    return false;
}

int parallelports() {
    int n = 0;
    // Only lp0 to lp2 are looked at, and a node counts when stat finds it.
    for (int i = 0; i < 3; ++i)
        if (exists("/dev/lp" + std::to_string(i))) ++n;
    return n;
}

int serialports() {
    // Every ttyS node exists whether or not a port is fitted; the kernel gives a fitted
    // one a nonzero UART type.
    int n = 0;
    DIR* dir = ::opendir("/sys/class/tty");
    if (!dir) return 0;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name.rfind("ttyS", 0) != 0) continue;
        std::string type = firstline(("/sys/class/tty/" + name + "/type").c_str());
        // An unreadable type file gives an empty text, so that port is not counted either.
        if (!type.empty() && type != "0") ++n;
    }
    ::closedir(dir);
    return n;
}

} // namespace platform
