#include "platform/pcfind.h"
#include "platform/pcnames.h"
#include "toolkit/picklist.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::string result; // the static buffer the caller gets

// The list window's open function needs the title and the caller's own function.
const char* titletext = nullptr;
int titleattr = 0;
TwFunc calleropen = nullptr;

void openlist() {
    if (titletext) twtitle(titletext, 2, titleattr);
    if (calleropen) calleropen();
}

std::string uppered(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The full PC path (with its trailing backslash) of the directory part of the file name
// pattern asked for, resolved against the current directory; false when it cannot be.
bool fulldirectory(const std::string& asked, size_t namestart, std::string& dir) {
    // The directory part ends in a backslash or a drive's colon, or is empty; a probe name
    // after it lets the name space resolve it like any file name.
    std::string full;
    if (!platform::pcfullname(asked.substr(0, namestart) + "X", full)) return false;
    dir = full.substr(0, full.size() - 1);
    return true;
}

std::string parentof(const std::string& dir) {
    size_t cut = dir.rfind('\\', dir.size() - 2);
    return cut == std::string::npos ? dir : dir.substr(0, cut + 1);
}

// One directory's entries as the list shows them: subdirectories with a backslash, then
// matching files without extension, each group in ASCII order. False when the directory
// cannot be read.
bool listdirectory(const std::string& dir, const std::string& pattern, int max,
                   std::vector<std::string>& entries) {
    std::vector<platform::PcFindEntry> found;
    if (!platform::pcfinddir(dir, found)) return false;
    entries.clear();
    for (const auto& e : found)
        if (e.directory && static_cast<int>(entries.size()) < max) entries.push_back(e.name + '\\');
    size_t dirs = entries.size();
    for (const auto& e : found)
        if (e.file && static_cast<int>(entries.size()) < max &&
            platform::pcwildmatch(pattern, e.name))
            entries.push_back(e.name.substr(0, e.name.find('.')));
    std::sort(entries.begin(), entries.begin() + static_cast<long>(dirs));
    std::sort(entries.begin() + static_cast<long>(dirs), entries.end());
    return true;
}

} // namespace

char* twpickfile(int top, int left, int /*bottom*/, int right, int boxtype, long attrs, int barattr,
                 int showtitle, const char* filespec, TwFunc open) {
    int max = std::max(0, twpickmax);
    std::unique_ptr<const char*[]> array(new (std::nothrow) const char*[max + 1]);
    if (!array) {
        twerror = TW_NOMEMORY;
        return nullptr;
    }
    std::string asked = filespec ? filespec : "";
    std::replace(asked.begin(), asked.end(), '/', '\\');
    size_t namestart = asked.rfind('\\');
    if (namestart != std::string::npos)
        ++namestart;
    else if (asked.size() >= 2 && asked[1] == ':')
        namestart = 2;
    else
        namestart = 0;
    std::string pattern = uppered(asked.substr(namestart));

    // Resolved without changing directory, so the program's own never moves.
    std::string dir;
    std::vector<platform::PcFindEntry> probe;
    if (!fulldirectory(asked, namestart, dir) || !platform::pcfinddir(dir, probe)) {
        twerror = TW_BADPATH;
        return nullptr;
    }

    int borderattr = static_cast<int>(attrs & 0xFFFF);
    int windowattr = static_cast<int>((attrs >> 16) & 0xFFFF);
    const char* savedtitle = titletext;
    int savedattr = titleattr;
    TwFunc savedopen = calleropen;
    auto restore = [&] {
        titletext = savedtitle;
        titleattr = savedattr;
        calleropen = savedopen;
    };

    std::vector<std::string> entries;
    for (;;) {
        if (!listdirectory(dir, pattern, max, entries)) {
            restore();
            twerror = TW_BADPATH;
            return nullptr;
        }
        if (entries.empty()) {
            restore();
            twerror = TW_NOFILES;
            return nullptr;
        }
        for (size_t i = 0; i < entries.size(); ++i)
            array[i] = entries[i].c_str();
        array[entries.size()] = nullptr;

        std::string title = uppered(dir + pattern);
        titletext = showtitle ? title.c_str() : nullptr;
        titleattr = borderattr;
        calleropen = open;

        int row = 0, col = 0;
        twgetpos(&row, &col);
        int bottom = std::min(row + 1 + static_cast<int>(entries.size()) + 1, 23);
        int chosen = twpicklist(top, left, bottom, right, boxtype, borderattr, windowattr, barattr,
                                array.get(), 0, openlist);
        if (chosen < 0) {
            restore();
            return nullptr;
        }
        const std::string& entry = entries[static_cast<size_t>(chosen)];
        if (entry.back() != '\\') {
            restore();
            result = dir + entry;
            twerror = TW_OK;
            return result.data();
        }
        if (entry == "..\\")
            dir = parentof(dir);
        else if (entry != ".\\")
            dir += entry;
    }
}
