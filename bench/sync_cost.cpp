// What forcing each stored album to the disk costs: the wall-clock time of one add through
// the catalogue (catadd: room taken, album added, both files synced) against the same add
// followed only by a flush, as albums were stored before. Runs in a new directory under the
// given one (default: the current directory), so that it measures that directory's disk.
// Also the time of an edit in place: the old record kept in the undo file and synced, the
// new one written and synced, then both files synced.
#include "catalogue/album.h"
#include "engine/isam/isam.h"
#include "shell/app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void fillalbum(int n) {
    catclear();
    std::snprintf(catrecord.title, sizeof catrecord.title, "Album %05d", n);
    std::snprintf(catrecord.artist, sizeof catrecord.artist, "Artist %03d", n % 211);
    std::snprintf(catrecord.category, sizeof catrecord.category, "Rock");
    std::snprintf(catrecord.year, sizeof catrecord.year, "%02u", static_cast<unsigned>(n) % 100u);
    std::snprintf(catrecord.label, sizeof catrecord.label, "Label %d", n % 37);
    std::snprintf(catrecord.format, sizeof catrecord.format, "CD");
    for (int i = 0; i < 12; ++i)
        std::snprintf(catrecord.songs[i].title, sizeof catrecord.songs[i].title, "Song %d of %d",
                      i + 1, n);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::string base = std::filesystem::absolute(argc > 1 ? argv[1] : ".").string();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 300;
    std::string dir = base + "/synccostXXXXXX";
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    if (::chdir(dir.c_str()) != 0) return 1;
    curdb = isamcreate("SYNCCOST", 512, catfieldnames);
    if (!curdb || catbuildindexes(curdb) != ISAM_OK) {
        std::fprintf(stderr, "cannot make the database: %s\n", isamerrstr(isamerror));
        return 1;
    }
    curindex = isamindex(curdb, "Artist");
    std::vector<double> flushed, synced;
    int n = 0;
    // Turns taken one after the other, so that both meet the same state of the disk.
    for (int r = 0; r < rounds; ++r) {
        fillalbum(++n);
        auto t0 = Clock::now();
        if (isamadd(curdb, curindex, catfields) != ISAM_OK || isamflush(curdb) != ISAM_OK) return 1;
        flushed.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        fillalbum(++n);
        t0 = Clock::now();
        if (!catadd()) return 1;
        synced.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::vector<double> edited;
    for (int r = 0; r < rounds; ++r) {
        fillalbum(r + 1);
        std::snprintf(catrecord.year, sizeof catrecord.year, "%02u", static_cast<unsigned>(r + 7) % 100u);
        curindex = isamindex(curdb, "Title");
        const char* key[] = {catrecord.title, nullptr};
        if (isamfind(curdb, curindex, key) != ISAM_FOUND) return 1;
        const auto t0 = Clock::now();
        if (isamreserve(curdb, catfields) != ISAM_OK ||
            isamrewrite(curdb, curindex, catfields) != ISAM_OK || isamsync(curdb) != ISAM_OK)
            return 1;
        edited.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    isamclose(curdb);
    curdb = nullptr;
    std::printf("%d adds each, median wall-clock time of one add through the catalogue:\n", rounds);
    std::printf("  flushed only:     %9.1f us\n", median(flushed));
    std::printf("  synced (catadd):  %9.1f us\n", median(synced));
    std::printf("%d edits in place, median wall-clock time of one (undo file, synced):\n", rounds);
    std::printf("  edited:           %9.1f us\n", median(edited));
    if (::chdir(base.c_str()) == 0) std::filesystem::remove_all(dir);
    return 0;
}
