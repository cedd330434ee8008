// A directory of its own for one test, and the working directory moved into it for a while.
#pragma once

#include <filesystem>
#include <string>

namespace support {

// A new directory under /tmp, removed with everything in it when the object goes (unless
// keep is set, to look at what a test left behind). Its name stays short: a directory
// whose name is longer than 64 characters cannot hold a database.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "opal", bool keep = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // A name inside the directory.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    bool keep_;
};

// Makes dir the working directory for the life of the object, then puts the old one back.
class WorkingDir {
  public:
    explicit WorkingDir(const std::string& dir);
    ~WorkingDir();
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

  private:
    std::filesystem::path old_;
};

} // namespace support
