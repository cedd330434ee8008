/*
 * Lists a PC directory by mapping it to a Linux path through pcmappath and reading that path with
 * readdir. Wildcards are matched by comparing fixed-width 8.3 fields. Upper-casing touches only
 * the ASCII letters a to z, and every other byte passes through unchanged.
 */
#include "platform/pcfind.h"

#include "platform/pcnames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unordered_set>

namespace platform {

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool pcusable(std::string_view name) {
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return !name.empty();
}

// A name part as an 8- or 3-character field, the way a PC compares names: '*' becomes '?'
// up to the end of the field and the rest is padded with blanks.
std::string field(std::string_view part, size_t width) {
    std::string out;
    for (char c : part) {
        if (out.size() == width) break;
        if (c == '*') {
            out.append(width - out.size(), '?');
            break;
        }
        out += upper(c);
    }
    out.resize(width, ' ');
    return out;
}

// Splits a name into base and extension at its dot; false when it is no 8.3 name.
bool split83(std::string_view name, std::string_view& base, std::string_view& ext) {
    // A name without a dot gets an empty extension. "." and ".." have an empty base and are
    // refused, and so is "A.B.C", whose extension holds a second dot.
    size_t dot = name.find('.');
    base = name.substr(0, dot);
    ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos) return false;
    return !base.empty() && base.size() <= 8 && ext.size() <= 3;
}

} // namespace

bool pcwildmatch(std::string_view pattern, std::string_view name) {
    std::string_view base, ext;
    if (!split83(name, base, ext)) return false;
    size_t dot = pattern.find('.');
    std::string_view pbase = pattern.substr(0, dot);
    std::string_view pext =
        dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    std::string want = field(pbase, 8) + field(pext, 3);
    std::string have = field(base, 8) + field(ext, 3);
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != '?' && want[i] != have[i]) return false;
    return true;
}

bool pcfinddir(std::string_view pcdir, std::vector<PcFindEntry>& out) {
    out.clear();
    std::string path;
    if (!pcmappath(pcdir, path)) return false;
    DIR* d = ::opendir(path.c_str());
    if (!d) return false;
    // Only the Linux root drops "." and ".."; every other directory keeps them.
    bool root = path == "/";
    std::unordered_set<std::string> seen;
    while (struct dirent* e = ::readdir(d)) {
        std::string_view raw = e->d_name;
        if (root && (raw == "." || raw == "..")) continue;
        if (!pcusable(raw)) continue;
        PcFindEntry entry;
        for (char c : raw)
            entry.name += upper(c);
        // The set holds the upper-cased names, so of two entries differing only in case the one
        // readdir returns first is kept.
        if (!seen.insert(entry.name).second) continue;
        struct stat st {};
        std::string full = path + (root ? "" : "/") + std::string(raw);
        // stat follows symbolic links, so a link to a directory lists as a directory. When stat
        // fails, both flags stay false, but the entry is still listed.
        if (::stat(full.c_str(), &st) == 0) {
            entry.directory = S_ISDIR(st.st_mode);
            entry.file = S_ISREG(st.st_mode);
        }
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
}

} // namespace platform
