// Damaged or foreign executables: locating, loading and saving the configuration block
// must never read or write out of place. The first two bytes give a count of zero bytes
// put in front of the rest, so that short inputs still reach the search window.
#include "config/factory.h"
#include "config/locate.h"
#include "platform/fileio.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool ismarker(const std::vector<uint8_t>& f, size_t at) {
    static const uint8_t m[5] = {0xAE, 0x63, 0x66, 0x67, 0xAF};
    return at + 5 <= f.size() && std::memcmp(f.data() + at, m, 5) == 0;
}

std::vector<uint8_t> readback(const std::string& path, size_t size) {
    std::vector<uint8_t> out(size);
    int h = platform::fileopen(path.c_str(), platform::FileMode::ReadOnly);
    long got = platform::fileread(h, 0, out.data(), size);
    platform::fileclose(h);
    if (got != static_cast<long>(size)) std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t pad = (static_cast<size_t>(data[0]) << 8 | data[1]) % 40000;
    std::vector<uint8_t> file(pad, 0);
    file.insert(file.end(), data + 2, data + size);

    static const std::string path = "/tmp/opal-cfgfuzz-" + std::to_string(getpid());
    int h = platform::filecreate(path.c_str());
    if (h < 0) return 0;
    platform::filewrite(h, 0, file.data(), file.size());
    int64_t at = cfglocate(h);
    platform::fileclose(h);

    // The answer must be the first marker wholly inside the window, or none.
    int64_t expect = -1;
    if (file.size() >= 30000) {
        size_t start = file.size() - 30000;
        for (size_t i = start; i + 5 <= start + 10000; ++i) {
            if (ismarker(file, i)) {
                expect = static_cast<int64_t>(i);
                break;
            }
        }
    }
    if (at != expect) std::abort();

    ConfigBlock block{};
    int loaded = cfgload(block, path.c_str());
    if (loaded == 1 && (at < 0 || std::memcmp(&block, file.data() + at, sizeof block) != 0))
        std::abort();

    // Saving writes the block at the found place and nowhere else.
    ConfigBlock factory = cfgfactoryblock();
    int saved = cfgsave(factory, path.c_str());
    std::vector<uint8_t> after = readback(path, file.size());
    if (saved == 1) {
        if (at < 0 || at + sizeof factory > file.size()) std::abort();
        std::memcpy(file.data() + at, &factory, sizeof factory);
    }
    if (after != file) std::abort();
    platform::fileremove(path.c_str());
    return 0;
}
