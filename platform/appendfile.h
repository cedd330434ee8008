// A file that text is appended to, named by its PC name: what a report or a song list is
// saved in. Bytes are collected and written in blocks through filewrite (so a test's write
// hook reaches them too); once a write has failed the file stays failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class AppendFile {
  public:
    AppendFile() = default;
    ~AppendFile(); // closes without telling whether the last bytes went out
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens the file named pcname for appending, creating it when it does not exist. False
    // with errno telling why (ENOENT for a name that cannot be mapped onto a path).
    bool open(std::string_view pcname);
    bool isopen() const { return fd_ >= 0; }
    // Adds bytes; false once the file has failed.
    bool write(std::string_view bytes);
    // Writes every byte held; false when they could not all be written.
    bool flush();
    // Flushes and closes; false when the flush failed.
    bool close();

  private:
    int fd_ = -1;
    int64_t offset_ = 0;
    std::string held_;
    bool failed_ = false;
};

} // namespace platform
