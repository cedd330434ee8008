// The record search: the index that fits the filled search texts, the search values in its
// key order, the first album of the search in exact or scan mode, and the view's Find or
// Scan item, which searches again from the view.
#include "catalogue/locate.h"
#include "catalogue/album.h"
#include "catalogue/locate_internal.h"
#include "catalogue/view.h"
#include "catalogue/view_internal.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <cstring>

char catsearchtitle[catsearchsize] = "";
char catsearchartist[catsearchsize] = "";
char catsearchlabel[catsearchsize] = "";

namespace {

constexpr const char* nomatch = "No Matching Records Found!";

// The index for each set of filled texts, with the texts in its key order (T title,
// A artist, L label).
struct IndexChoice {
    const char* index;
    const char* keys;
};
constexpr IndexChoice choices[] = {
    {"Artist_Title_Label", "ATL"}, {"Title", "T"},        {"Artist", "A"},        {"Label", "L"},
    {"Title_Artist", "TA"},        {"Title_Label", "TL"}, {"Artist_Label", "AL"},
};

const char* searchtext(char key) {
    return key == 'T' ? catsearchtitle : key == 'A' ? catsearchartist : catsearchlabel;
}

unsigned textbit(char key) {
    return key == 'T' ? 1u : key == 'A' ? 2u : 4u;
}

// The set of texts named by keys, one bit each.
unsigned textset(const char* keys) {
    unsigned set = 0;
    for (; *keys; ++keys)
        set |= textbit(*keys);
    return set;
}

const char* searchvalues[4] = {};
// The keys of the search values in use, null when none were built.
const char* valuekeys = nullptr;

void buildvalues(const char* keys) {
    int n = 0;
    for (const char* k = keys; *k; ++k)
        searchvalues[n++] = searchtext(*k);
    searchvalues[n] = nullptr;
    valuekeys = keys;
    catsearchvalues = searchvalues;
}

bool isamfailed(int result) {
    if (result != ISAM_FAILED) return false;
    appisamerror();
    return true;
}

// Exact: the first key equal to the search values.
bool findexact() {
    const int r = isamfind(curdb, curindex, catsearchvalues);
    if (isamfailed(r)) return false;
    if (r != ISAM_FOUND) {
        appmessage(nomatch);
        return false;
    }
    return true;
}

// Scan: from the first entry of the index to the first whose key fields contain the search
// values. The entry found is remembered, so that the view's steps can come back to it.
bool findscan() {
    int r = isamfirst(curdb, curindex);
    if (isamfailed(r)) return false;
    if (r != ISAM_OK) {
        appmessage("Database is Empty!");
        return false;
    }
    for (;;) {
        const int k = isamkeyscan(curdb, curindex, catsearchvalues);
        if (isamfailed(k)) return false;
        if (k == 1) break;
        r = isamnext(curdb, curindex);
        if (isamfailed(r)) return false;
        if (r != ISAM_OK) {
            appmessage(nomatch);
            return false;
        }
    }
    return !isamfailed(isammark(curdb, curindex));
}

// What a search from the view replaces, kept to put back when it finds nothing.
struct SearchState {
    char title[catsearchsize];
    char artist[catsearchsize];
    char label[catsearchsize];
    IsamIndex* index;
    IsamFields values;
    const char* keys;
};

SearchState savestate() {
    SearchState s{};
    std::memcpy(s.title, catsearchtitle, sizeof s.title);
    std::memcpy(s.artist, catsearchartist, sizeof s.artist);
    std::memcpy(s.label, catsearchlabel, sizeof s.label);
    s.index = curindex;
    s.values = catsearchvalues;
    s.keys = valuekeys;
    return s;
}

// The search before, and the cursor back on the album the view still shows.
void restorestate(const SearchState& s) {
    std::memcpy(catsearchtitle, s.title, sizeof s.title);
    std::memcpy(catsearchartist, s.artist, sizeof s.artist);
    std::memcpy(catsearchlabel, s.label, sizeof s.label);
    curindex = s.index;
    catsearchvalues = s.values;
    valuekeys = s.keys;
    if (s.keys) buildvalues(s.keys);
    if (isamfailed(isamfindrec(curdb, curindex, catfields))) return;
    if (locatescan) isamfailed(isammark(curdb, curindex));
}

} // namespace

bool catchooseindex() {
    unsigned filled = 0;
    for (const char* k = "TAL"; *k; ++k)
        if (searchtext(*k)[0]) filled |= textbit(*k);
    if (!filled) return false;
    for (const IndexChoice& choice : choices) {
        if (textset(choice.keys) != filled) continue;
        curindex = isamindex(curdb, choice.index);
        buildvalues(choice.keys);
        return true;
    }
    return false;
}

bool catlocatefirst() {
    if (!(locatescan ? findscan() : findexact())) return false;
    const int r = catload(curdb, curindex);
    if (isamfailed(r)) return false;
    if (r != ISAM_OK) {
        appmessage(nomatch);
        return false;
    }
    appcheckdb();
    return true;
}

void catrelocate() {
    catviewkeys(0);
    const SearchState before = savestate();
    if (catlocate()) {
        viewdate = 0;
        catviewfresh();
        catviewpage1();
        twmenunext(TAG_VIEW_PG2);
    } else {
        restorestate(before);
    }
    catviewkeys(1);
}
