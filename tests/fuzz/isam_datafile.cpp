// Damaged data files: the input is taken as NAME.TRX. Opening it, building an index over its
// records, walking and reading them in file order, checking and deleting must fail cleanly
// and stay inside the bytes of the file.
#include "engine/isam/isam.h"
#include "engine/isam/isamcheck.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        char tmpl[] = "/tmp/opal-fuzz-isam-XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) std::abort();
        std::filesystem::current_path(made);
        return std::filesystem::path(made);
    }();
    // Registered after dir exists, so it runs before dir is destroyed.
    static const bool cleanup = (std::atexit([] {
                                     std::error_code ignored;
                                     std::filesystem::remove_all(dir, ignored);
                                 }),
                                 true);
    (void)cleanup;
    std::filesystem::remove(dir / "FUZZ.IDX");
    {
        std::ofstream out(dir / "FUZZ.TRX", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    IsamDb* db = isamopen("FUZZ");
    if (db) {
        isamnewindexfile(db, 512, 1);
        int fields = isamfieldcount(db);
        if (fields > 0) {
            // index the first field under whatever name the header gives it
            std::vector<char*> f(static_cast<size_t>(fields) + 1);
            IsamIndex* phys = isamindex(db, "Physical Index");
            isamaddindex(db, "Fuzz", nullptr);
            std::vector<char> small(5), big(40000);
            int steps = 0;
            for (int r = isamfirst(db, phys); r == ISAM_OK && steps < 1000;
                 r = isamnext(db, phys), ++steps) {
                isamread(db, phys, f.data(), small.data(), static_cast<int>(small.size()));
                isamread(db, phys, f.data(), big.data(), static_cast<int>(big.size()));
            }
            isamcheck(db, false);
            if (isamfirst(db, phys) == ISAM_OK) isamdelete(db, phys);
            isamcheck(db, false);
        }
        isamclose(db);
    }
    isamexit();
    return 0;
}
