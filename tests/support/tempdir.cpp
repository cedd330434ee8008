#include "tests/support/tempdir.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace support {

TempDir::TempDir(const std::string& prefix, bool keep) : keep_(keep) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Thrown rather than reported: a test must not go on in a directory it does not own.
    if (!mkdtemp(name.data())) throw std::runtime_error("no temporary directory " + pattern);
    path_ = name.data();
}

TempDir::~TempDir() {
    if (keep_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

WorkingDir::WorkingDir(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

WorkingDir::~WorkingDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
}

} // namespace support
