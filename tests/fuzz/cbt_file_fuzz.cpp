// Fuzz target: the input is the image of a B+tree file. It is opened on two handles, checked,
// walked both ways, searched and changed; whatever the bytes say, every operation must
// return a result or a code, stay inside its blocks and hand back every block it fetched.
#include "engine/cbt/cbcheck.h"
#include "engine/cbt/cbt.h"
#include "engine/cbt/lru.h"
#include "engine/cbt/tree.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratchFile() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/opal-cbt-fuzz-" + std::to_string(getpid()) +
           ".idx";
}

void mustHandBack() {
    if (cbt::pool && lrupoollocked(cbt::pool) != 0) {
        std::fprintf(stderr, "blocks left lent out\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = scratchFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (cbinit(0, 0) != CB_OK) return 0;
    TreeHandle* a = cbopen(path.c_str(), nullptr);
    TreeHandle* b = a ? cbopen(path.c_str(), nullptr) : nullptr;
    if (a && b) {
        CbCheckReport report;
        cbcheck(a, report);
        mustHandBack();
        int32_t item = 0;
        int steps = 0;
        for (int r = cbhead(a, &item); r == CB_OK && steps < 3000; r = cbnext(a, &item), ++steps) {
            char key[600];
            cbkey(a, key, sizeof key);
        }
        steps = 0;
        for (int r = cbtail(b, &item); r == CB_OK && steps < 3000; r = cbprev(b, &item), ++steps)
            cbmark(b);
        cbfindmark(b, &item);
        mustHandBack();
        // The last bytes of the input drive a few changes with two-byte keys.
        const size_t from = size > 48 ? size - 48 : 0;
        for (size_t i = from; i + 2 < size; i += 3) {
            const char k[2] = {char('a' + data[i + 1] % 8), char('a' + data[i + 2] % 8)};
            const int32_t it = data[i + 2] % 5;
            switch (data[i] % 5) {
            case 0:
                cbinsert(a, k, 2, it, data[i] & 8);
                break;
            case 1:
                cbdelete(b, k, 2, it);
                break;
            case 2:
                cbfind(a, k, 2, &item);
                break;
            case 3:
                cbfinditem(b, k, 1, &item);
                break;
            default:
                cbmodify(a, k, 2, it, k, 1, it + 1, 1);
                break;
            }
            cbcurr(a, &item);
            cbcurr(b, &item);
            mustHandBack();
        }
        cbcheck(b, report);
        mustHandBack();
    }
    cbexit();
    std::remove(path.c_str());
    return 0;
}
