// Printing and saving many albums: File/Detail and File/Summary appended to the save file,
// and Printer/Detail through LPT1 pointed at a file, each over every album of the database
// in artist order. The printer logic reads the port's status before every byte, so this
// shows what that costs; the write system calls are counted from /proc/self/io.
// Usage: bench_output [albums]   (20000 by default)
#include "catalogue/album.h"
#include "config/factory.h"
#include "engine/isam/isam.h"
#include "output/report.h"
#include "platform/headless_console.h"
#include "platform/printer.h"
#include "shell/app.h"
#include "toolkit/toolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

double cpuseconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double wallseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Write system calls made by this process so far.
long writecalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

// Copies text into a field, cut to what the field holds.
void put(char* field, size_t size, const std::string& text) {
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// Albums of 10 to 30 songs, a third with a comment, spread over artists, years and formats.
void makealbums(int count) {
    curdb = isamcreate("BENCH", 512, catfieldnames);
    if (!curdb || catbuildindexes(curdb) != ISAM_OK) {
        std::fprintf(stderr, "database: %s\n", isamerrstr(isamerror));
        std::exit(1);
    }
    curindex = isamindex(curdb, "Title");
    static const char* formats[] = {"LP", "CD", "Cassette", "Tape", "DAT", "Video"};
    for (int i = 0; i < count; ++i) {
        catclear();
        AlbumRecord& r = catrecord;
        put(r.title, sizeof r.title, "Album number " + std::to_string(i));
        put(r.artist, sizeof r.artist, "Artist " + std::to_string(i % 997));
        put(r.category, sizeof r.category, i % 2 ? "Rock" : "Jazz");
        put(r.year, sizeof r.year, std::to_string(50 + i % 50));
        put(r.label, sizeof r.label, "Label " + std::to_string(i % 31));
        put(r.format, sizeof r.format, formats[i % 6]);
        if (i % 3 == 0)
            put(r.comments, sizeof r.comments, "A comment on album " + std::to_string(i));
        const int songs = 10 + i % 21;
        for (int k = 0; k < songs; ++k) {
            AlbumRecord::Song& s = r.songs[k];
            put(s.title, sizeof s.title, "Song title " + std::to_string(k + 1));
            put(s.minutes, sizeof s.minutes, std::to_string(2 + k % 6));
            put(s.seconds, sizeof s.seconds, std::to_string(10 + k % 50));
        }
        cattotals();
        if (isamadd(curdb, curindex, catfields) != ISAM_OK) {
            std::fprintf(stderr, "add: %s\n", isamerrstr(isamerror));
            std::exit(1);
        }
    }
    isamflush(curdb);
}

struct Work {
    const char* name;
    int destination, layout;
    const char* output; // the file it fills
};

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("opal-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    setenv("SPINFILE_LPT1", (dir / "LPT1.PRN").c_str(), 1);

    platform::HeadlessScope console;
    twvideoinit();
    appconfig = cfgfactoryblock();
    put(appconfig.defaultFileName, sizeof appconfig.defaultFileName, "OUT.FIL");
    std::printf("making %d albums...\n", count);
    makealbums(count);
    curindex = isamindex(curdb, "Artist_Year");

    const Work works[] = {
        {"File/Detail", 'f', 'd', "OUT.FIL"},
        {"File/Summary", 'f', 's', "OUT.FIL"},
        {"Printer/Detail", 'p', 'd', "LPT1.PRN"},
    };
    std::printf("%-15s %10s %10s %10s %10s %12s\n", "run", "MB", "CPU s", "wall s", "MB/CPU s",
                "write calls");
    for (const Work& w : works) {
        std::filesystem::remove(w.output);
        rptcount = 0;
        if (isamfirst(curdb, curindex) != ISAM_OK) return 1;
        const long calls = writecalls();
        const double cpu = cpuseconds(), wall = wallseconds();
        const int done = rptrun(w.destination, w.layout);
        if (w.destination == 'p') platform::lptfinish(0);
        const double cpus = cpuseconds() - cpu, walls = wallseconds() - wall;
        const long made = writecalls() - calls;
        const double mb = double(std::filesystem::file_size(w.output)) / 1e6;
        std::printf("%-15s %10.1f %10.2f %10.2f %10.1f %12ld%s\n", w.name, mb, cpus, walls,
                    mb / cpus, made, done ? "" : "  (stopped)");
    }
    isamclose(curdb);
    isamexit();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
