// stats: how many albums and songs a database holds, their playing time, and the albums
// of each category and format.
#include "catalogue/record/album.h"
#include "spintool/cp437text.h"
#include "spintool/tool.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Prints one line per key in std::map order, which is the order of the stored bytes, with the
// count right-aligned in 7 places. The empty key is shown as "(none)".
void counts(const char* heading, const std::map<std::string, long>& by) {
    std::printf("%s:\n", heading);
    for (const auto& [name, count] : by) {
        std::string shown;
        toolappendutf8(shown, name);
        std::printf("  %7ld  %s\n", count, name.empty() ? "(none)" : shown.c_str());
    }
}

} // namespace

int toolstats(const std::string& database) {
    ToolDb names(database);
    if (!names.ok()) return EXIT_PROBLEMS;
    IsamDb* db = names.open();
    if (!db) return EXIT_PROBLEMS;
    IsamIndex* physical = isamindex(db, "Physical Index");
    std::vector<char*> fields(size_t(isamfieldcount(db)) + 1, nullptr);
    std::vector<char> buffer(catmaxrecord + 1);
    long albums = 0;
    long songs = 0;
    long long seconds = 0;
    std::map<std::string, long> categories;
    std::map<std::string, long> formats;
    int result = EXIT_TOOLOK;
    // A field the record leaves null reads as empty, so the tests and atol below never see a null.
    auto field = [&](int f) { return fields[size_t(f)] ? fields[size_t(f)] : ""; };
    for (int r = isamfirst(db, physical); r == ISAM_OK; r = isamnext(db, physical)) {
        if (isamread(db, physical, fields.data(), buffer.data(), int(buffer.size())) != ISAM_OK) {
            toolsay(names.shown(),
                    std::string("an album cannot be read: ") + isamerrstr(isamerror));
            result = EXIT_PROBLEMS;
            continue;
        }
        ++albums;
        for (int k = 1; k <= catsongcount; ++k)
            if (field(catsongfield(k))[0] != '\0') ++songs;
        // Playing time uses only the stored totals: 42 minutes and 30 seconds add 2550 seconds,
        // and text that atol cannot read adds 0.
        seconds += std::atol(field(FLD_TOTALMINUTES)) * 60LL + std::atol(field(FLD_TOTALSECONDS));
        // Albums are grouped by the stored text, so categories that differ only in letter case are
        // counted apart.
        ++categories[field(FLD_CATEGORY)];
        ++formats[field(FLD_FORMAT)];
    }
    std::printf("Albums: %ld\n", albums);
    std::printf("Songs: %ld\n", songs);
    // Example: 3725 seconds print as 1:02:05; the hours are not wrapped at 24.
    std::printf("Playing time: %lld:%02lld:%02lld\n", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
    counts("Albums per category", categories);
    counts("Albums per format", formats);
    if (!names.close()) result = EXIT_PROBLEMS;
    return result;
}
