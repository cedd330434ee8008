// check: the structural check of both files of a database, and on request the index file
// built again as the program's Rebuild builds it.
#include "catalogue/record/album.h"
#include "engine/isam/isamcheck.h"
#include "spintool/tool.h"

#include <cstdio>

namespace {

// What the walk of db found: empty when sound. Counts the albums on the way.
std::string examine(IsamDb* db, const std::string& indexfault, long& albums) {
    albums = 0;
    IsamIndex* physical = isamindex(db, "Physical Index");
    for (int r = physical ? isamfirst(db, physical) : ISAM_FAILED; r == ISAM_OK;
         r = isamnext(db, physical))
        ++albums;
    // Free slots are remembered only until the index file is made again, so one that is
    // not remembered is no fault.
    std::string fault = isamcheck(db, false);
    if (!fault.empty()) return fault;
    if (!indexfault.empty()) return indexfault;
    for (const CatIndexDefinition& d : catindexes)
        if (!isamindex(db, d.name)) return std::string("index \"") + d.name + "\" is missing";
    return {};
}

void say(IsamDb* db, const std::string& shown, long albums, const std::string& fault) {
    int indexes = 0;
    for (const CatIndexDefinition& d : catindexes)
        indexes += isamindex(db, d.name) != nullptr;
    std::printf("%s: %ld %s, %d of %d indexes\n", shown.c_str(), albums,
                albums == 1 ? "album" : "albums", indexes, catindexcount);
    if (fault.empty())
        std::printf("%s: sound\n", shown.c_str());
    else
        std::printf("%s: damaged: %s\n", shown.c_str(), fault.c_str());
}

} // namespace

int toolcheck(const CheckOptions& options) {
    ToolDb names(options.database);
    if (!names.ok()) return EXIT_PROBLEMS;
    std::string indexfault;
    IsamDb* db = names.open(&indexfault, options.rebuild ? ISAM_EXCLUSIVE : ISAM_SHARED);
    if (!db) {
        std::printf("%s: damaged: cannot be opened\n", names.shown().c_str());
        return EXIT_PROBLEMS;
    }
    long albums = 0;
    std::string fault = examine(db, indexfault, albums);
    say(db, names.shown(), albums, fault);
    if (!fault.empty()) toolsay(names.shown(), fault);
    if (options.rebuild) {
        if (catrebuildindexes(db) != ISAM_OK || isamflush(db) != ISAM_OK) {
            toolsay(names.shown(),
                    std::string("the index file cannot be rebuilt: ") + isamerrstr(isamerror));
            names.close();
            return EXIT_PROBLEMS;
        }
        std::printf("%s: index file rebuilt\n", names.shown().c_str());
        fault = examine(db, {}, albums);
        say(db, names.shown(), albums, fault);
        if (!fault.empty()) toolsay(names.shown(), fault);
    }
    if (!names.close()) return EXIT_PROBLEMS;
    return fault.empty() ? EXIT_TOOLOK : EXIT_PROBLEMS;
}
