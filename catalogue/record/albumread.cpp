// Reading the current album from under an index's cursor.
#include "catalogue/record/album.h"

#include <vector>

int catload(IsamDb* db, IsamIndex* index) {
    // The pointer table must hold one entry per field of the database being read, plus its
    // terminator, whatever that database declares.
    const int count = isamfieldcount(db);
    if (count < 0) return ISAM_FAILED;
    std::vector<char*> fields(static_cast<size_t>(count) + 1, nullptr);
    char buffer[catmaxrecord + 1];
    const int result = isamread(db, index, fields.data(), buffer, sizeof buffer);
    if (result != ISAM_OK) return result;
    for (int i = 0; i < count && i < catfieldcount && fields[static_cast<size_t>(i)]; ++i) {
        const char* from = fields[static_cast<size_t>(i)];
        char* to = catfields[i];
        const int room = catsizes[static_cast<size_t>(i)] - 1;
        for (int n = 0; n < room; ++n) {
            to[n] = from[n];
            if (from[n] == '\0') break;
        }
    }
    return result;
}
