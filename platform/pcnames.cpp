/*
 * Maps PC names onto the Linux tree with drive C: as its root. pcfullname works on the text and
 * the working directory alone to build a canonical upper-case PC name. pcmappath walks the Linux
 * tree one component at a time, using lookupcomponent to find the real spelling of each existing
 * entry. pccurrentdir goes the other way, from getcwd. The drive functions answer from the fixed
 * letter pcDrive, so nothing here keeps state between calls.
 */
#include "platform/pcnames.h"

#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string uppered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = upper(c);
    return out;
}

bool sameignoringcase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Splits on backslashes and forward slashes; empty pieces (doubled separators) are kept so
// that callers can refuse them.
std::vector<std::string> splitcomponents(std::string_view s) {
    // For example "A\\\\B/" gives "A", "", "B" and "". A trailing separator leaves an empty last
    // piece, and an empty input gives one empty piece.
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '\\' || c == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

bool workingdir(std::string& out) {
    std::vector<char> buf(PATH_MAX + 1);
    // getcwd fails when the path does not fit in PATH_MAX characters, and then the result is
    // false.
    if (!::getcwd(buf.data(), buf.size())) return false;
    out = buf.data();
    return true;
}

// The working directory as upper-cased PC components ("" for none at the root).
bool currentcomponents(std::vector<std::string>& comps) {
    std::string cwd;
    if (!workingdir(cwd) || cwd.empty() || cwd[0] != '/') return false;
    comps.clear();
    std::string cur;
    // Starting at 1 skips the leading slash, and i reaching the size flushes the last component.
    // Empty pieces are dropped, so "/" gives no components and "/home/anna" gives HOME and ANNA.
    for (size_t i = 1; i <= cwd.size(); ++i) {
        if (i == cwd.size() || cwd[i] == '/') {
            if (!cur.empty()) comps.push_back(uppered(cur));
            cur.clear();
        } else if (cwd[i] == '\\') {
            return false; // no PC name can hold it
        } else {
            cur += cwd[i];
        }
    }
    return true;
}

// Finds the entry of dir whose name is comp: exactly if it exists, else without regard to
// case. found is false when nothing matches; the result is false when two entries match
// without regard to case and neither exactly.
bool lookupcomponent(const std::string& dir, const std::string& comp, std::string& name,
                     bool& found) {
    found = false;
    struct stat st {};
    std::string exact = dir + (dir == "/" ? "" : "/") + comp;
    // lstat does not follow links, so an exact entry wins even when it is a link to nothing.
    if (::lstat(exact.c_str(), &st) == 0) {
        name = comp;
        found = true;
        return true;
    }
    DIR* d = ::opendir(dir.c_str());
    // found stays false, so pcmappath takes the remaining components as written.
    if (!d) return true; // unreadable or missing: the name stays as written
    int matches = 0;
    while (struct dirent* e = ::readdir(d)) {
        std::string_view entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (sameignoringcase(entry, comp)) {
            ++matches;
            name = std::string(entry);
        }
    }
    ::closedir(d);
    // For example, a directory holding "Readme" and "README" searched for "readme" finds two
    // matches and no exact one, so the result is false. With one match, its spelling is kept.
    if (matches > 1) return false;
    found = matches == 1;
    if (!found) name = comp;
    return true;
}

} // namespace

bool pccurrentdir(std::string& out) {
    std::vector<std::string> comps;
    if (!currentcomponents(comps)) return false;
    out = std::string(1, pcDrive) + ":\\";
    for (size_t i = 0; i < comps.size(); ++i) {
        if (i) out += '\\';
        out += comps[i];
    }
    return true;
}

bool pcfullname(std::string_view given, std::string& full) {
    std::string name(given);
    // Forward slashes are turned into backslashes before any check, so "c:/a/b.txt" is handled
    // like "C:\\A\\B.TXT".
    for (char& c : name)
        if (c == '/') c = '\\';
    if (name.find('\0') != std::string::npos) return false;

    char drive = pcDrive;
    size_t colon = name.find(':');
    if (colon != std::string::npos) {
        // The colon must be the second character. A colon anywhere else, or a second colon, is
        // refused.
        if (colon != 1) return false;
        char d = upper(name[0]);
        if (d < 'A' || d > 'Z') return false;
        drive = d;
        name.erase(0, 2);
    }
    if (name.find(':') != std::string::npos) return false;

    size_t slash = name.rfind('\\');
    std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last == "." || last == "..") {
        dir += last + "\\";
        // The last component then has no base name, so the base-name check below refuses it.
        last.clear();
    }

    std::vector<std::string> comps;
    std::string_view rest = dir;
    if (!rest.empty() && rest[0] == '\\') {
        rest.remove_prefix(1);
    } else {
        // Only drive C: has a current directory.
        if (drive != pcDrive || !currentcomponents(comps)) return false;
    }
    if (!rest.empty()) {
        rest.remove_suffix(1); // the final backslash
        for (const std::string& part : splitcomponents(rest)) {
            // A doubled backslash leaves an empty part, and that part is refused.
            if (part.empty()) return false;
            if (part == ".") continue;
            if (part == "..") {
                // A ".." with no component left to remove would go above the root, so it is
                // refused.
                if (comps.empty()) return false;
                comps.pop_back();
                continue;
            }
            comps.push_back(uppered(part));
        }
    }
    std::string resolved = "\\";
    for (const std::string& c : comps)
        resolved += c + "\\";
    // The leading and trailing backslashes count, so "\\A\\B\\" is 6 characters.
    if (resolved.size() > pcDirMax) return false;

    size_t dot = last.rfind('.');
    std::string base = dot == std::string::npos ? last : last.substr(0, dot);
    // The extension keeps its dot, so "readme.txt" gives base "readme" and extension ".txt", which
    // is 4 characters.
    std::string ext = dot == std::string::npos ? "" : last.substr(dot);
    if (base.empty() || base.size() > 8 || ext.size() > 4) return false;

    std::string result = std::string(1, drive) + ":" + resolved + uppered(base) + uppered(ext);
    // The length counts the drive letter and colon too.
    if (result.size() > pcNameMax) return false;
    full = result;
    return true;
}

bool pcmappath(std::string_view pcname, std::string& path) {
    std::string_view rest = pcname;
    if (rest.find('\0') != std::string_view::npos) return false;
    if (rest.size() >= 2 && rest[1] == ':') {
        // Any drive other than C is refused; a name without a drive is taken as being on C.
        if (upper(rest[0]) != pcDrive) return false;
        rest.remove_prefix(2);
    }
    std::string cur;
    // A name without a leading separator starts from the Linux working directory, which is what
    // pccurrentdir reports.
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
        cur = "/";
        rest.remove_prefix(1);
    } else if (!workingdir(cur)) {
        return false;
    }
    bool exists = true; // once a component is missing, the rest is taken as written
    for (const std::string& comp : splitcomponents(rest)) {
        // Empty pieces and "." are skipped here, so doubled separators are accepted, unlike in
        // pcfullname.
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            size_t cut = cur.rfind('/');
            // ".." is applied to the text: "/home/anna" becomes "/home", "/home" becomes "/", and
            // "/" stays "/".
            cur = cut == 0 || cut == std::string::npos ? "/" : cur.substr(0, cut);
            continue;
        }
        std::string name = comp;
        // Once a component is not found, no further lookups happen. "\\NEWDIR\\File.txt" with no
        // NEWDIR maps to "/NEWDIR/File.txt".
        if (exists) {
            bool found = false;
            if (!lookupcomponent(cur, comp, name, found)) return false;
            exists = found;
        }
        cur += (cur == "/" ? "" : "/") + name;
    }
    path = cur;
    return true;
}

int pcchdir(std::string_view pcdir) {
    std::string path;
    if (!pcmappath(pcdir, path)) return -1;
    return ::chdir(path.c_str()) == 0 ? 0 : -1;
}

int pcfloppydrives() {
    return 0;
}

bool pcdrivevalid(char letter) {
    return upper(letter) == pcDrive;
}

char pccurrentdrive() {
    return pcDrive;
}

int pcsetdrive(char letter) {
    return pcdrivevalid(letter) ? 0 : -1;
}

} // namespace platform
