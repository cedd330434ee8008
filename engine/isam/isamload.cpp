// Loading many records at once: isamadd keeps the keys, and the end of the load sorts each
// index's keys and appends them to the index file, instead of inserting every key on its
// own as the record arrives.
#include "engine/isam/isamint.h"

#include <algorithm>

using namespace isamimpl;

namespace isamimpl {

int finishload(IsamDb* db) {
    db->loading = false;
    // The keys go in only once the records they point at are in the file.
    if (!writegathered(db)) {
        db->loadKeys.clear();
        refreshstates(db);
        return ISAME_IOERROR;
    }
    // In number order, so that each index's keys go after those of the ones before.
    std::vector<size_t> order;
    for (size_t i = 0; i < db->indexes.size() && i < db->loadKeys.size(); ++i)
        if (db->indexes[i]->tree) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [db](size_t a, size_t b) { return db->indexes[a]->number < db->indexes[b]->number; });
    int code = 0;
    for (size_t i : order) {
        KeyBatch& keys = db->loadKeys[i];
        keys.sort();
        int32_t done = 0;
        IsamIndex* ix = db->indexes[i];
        const int c = putkeys(ix, keys, sortsafterall(ix), done, nullptr);
        code = code ? code : c;
        keys.clear();
    }
    db->loadKeys.clear();
    refreshstates(db);
    return code;
}

} // namespace isamimpl

int isamloadstart(IsamDb* db) {
    isamerror = ISAME_NONE;
    if (!validdb(db)) return ISAM_FAILED;
    if (db->loading) return ISAM_OK;
    db->loadKeys.assign(db->indexes.size(), KeyBatch{});
    db->noFreeSlot = nofreeslot(db);
    db->loading = true;
    return ISAM_OK;
}

int isamloadend(IsamDb* db) {
    isamerror = ISAME_NONE;
    if (!validdb(db)) return ISAM_FAILED;
    if (!db->loading) return ISAM_OK;
    const int code = finishload(db);
    return code ? fail(code) : ISAM_OK;
}
