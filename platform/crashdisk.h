// A disk that can lose power, for tests: it follows every change made through the file
// services (as their FileWatch) and remembers, per file, what a sync has put on the disk
// and every write since. At a chosen moment the power goes: from then on every write, sync,
// creation, rename and removal fails as on a disk that is gone. What the disk then holds is
// each file as last synced with every later write kept, dropped or torn (only some of its
// 512-byte sectors written), chosen by a seeded generator; putting that into the files lets
// a test open the database again as the program would after the machine came back.
//
// Creating, shortening, renaming and removing files count as done on the disk at once (the
// file system's own journal keeps them); only the data written into files can be lost.
#pragma once

#include "platform/fileio.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class CrashDisk : public FileWatch {
  public:
    // Starts following the file services; the files already on the disk count as synced.
    CrashDisk();
    ~CrashDisk() override;
    CrashDisk(const CrashDisk&) = delete;
    CrashDisk& operator=(const CrashDisk&) = delete;

    // The power goes just before the given write or sync (counted from 1 since the disk was
    // made); 0 keeps it on.
    void cutat(uint64_t event) { cutAt_ = event; }
    // Writes and syncs so far (those refused after the cut not counted).
    uint64_t events() const { return events_; }
    bool poweroff() const { return off_; }
    // Called before each write or sync with its number, while the power is on: a test may
    // take the disk's state after a cut at that moment without stopping the program.
    void beforeevent(std::function<void(uint64_t)> look) { look_ = std::move(look); }

    // Each file as the disk holds it after the cut, by path. Without tears, each unsynced
    // write is only kept or dropped whole.
    std::map<std::string, std::string> afterpowercut(uint64_t seed, bool tears = true) const;
    // Stops following the file services and writes those contents into the files: the state
    // a program finds when it starts again.
    bool restore(const std::map<std::string, std::string>& files);

    int opening(const char* path, bool creating) override;
    void opened(int handle, const char* path) override;
    void closing(int handle) override;
    int writing(int handle, int64_t offset, const void* data, size_t n) override;
    int resizing(int handle, int64_t size) override;
    int syncing(int handle) override;
    int changing(const char* path, const char* to) override;

  private:
    struct Change {
        int64_t offset = 0;
        std::string data;  // a write
        int64_t size = -1; // or, when not -1, the file shortened or lengthened to size
    };
    struct File {
        std::string synced;
        std::vector<Change> since;
    };
    // Counts a write or sync; false when the power is (now) off.
    bool powered();
    File* fileof(int handle);

    std::map<std::string, File> files_;
    std::map<int, std::string> handles_;
    std::string creating_;
    std::function<void(uint64_t)> look_;
    uint64_t events_ = 0;
    uint64_t cutAt_ = 0;
    bool off_ = false;
    bool watching_ = true;
};

} // namespace platform
