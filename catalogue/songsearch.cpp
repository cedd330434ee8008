// The song search: every album read in index order, its song titles and its comment
// compared with the search text, and two lines of the list made for every hit.
#include "catalogue/album.h"
#include "catalogue/locate.h"
#include "shell/app.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Letters compare without regard to case as the index keys do: a-z and A-Z only, whatever
// the byte above 127 is.
unsigned char folded(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

bool hit(bool exact, const char* text, const char* field) {
    if (exact) return std::strcmp(field, text) == 0;
    return catsubstr(text, field) != nullptr;
}

} // namespace

const char* catsubstr(const char* search, const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(search);
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    if (!s[0]) return text;
    const unsigned char first = folded(s[0]);
    for (; *t; ++t) {
        if (folded(*t) != first) continue;
        size_t i = 1;
        while (s[i] && folded(t[i]) == folded(s[i]))
            ++i;
        if (!s[i]) return reinterpret_cast<const char*>(t);
    }
    return nullptr;
}

CatSongList::~CatSongList() {
    clear();
}

void CatSongList::clear() {
    for (int i = 0; i < count_; ++i) {
        delete[] lines_[i];
        lines_[i] = nullptr;
    }
    count_ = 0;
}

bool CatSongList::add(const char* format, ...) {
    // Room is kept for the line that says the list is full.
    if (count_ > catsongmaxlines) return false;
    char* line = new (std::nothrow) char[catsonglinesize];
    if (!line) return false;
    va_list args;
    va_start(args, format);
    // A comment hit on an album whose format and title fill their fields makes a line of
    // 80 characters; the list shows it cut to its width.
    std::vsnprintf(line, catsonglistwidth + 1, format, args);
    va_end(args);
    lines_[count_++] = line;
    return true;
}

int catsongsearch(bool exact, const char* text, CatSongList& list) {
    const AlbumRecord& r = catrecord;
    for (;;) {
        if (catload(curdb, curindex) == ISAM_FAILED) return -1;
        for (int k = 0; k < catsongcount && !list.full(); ++k) {
            const AlbumRecord::Song& song = r.songs[k];
            if (!song.title[0] || !hit(exact, text, song.title)) continue;
            if (!list.add("    %s - %s:%s (%s)", song.title, song.minutes, song.seconds,
                          r.artist) ||
                !list.add("      [From the %s \"%s\"]", r.format, r.title))
                return 0;
        }
        if (r.comments[0] && !list.full() && hit(exact, text, r.comments)) {
            if (!list.add("    %s", r.comments) ||
                !list.add("      [Comment from the %s \"%s\"]", r.format, r.title))
                return 0;
        }
        // Past the limit every album is still read: the search ends on the last one.
        const int step = isamnext(curdb, curindex);
        if (step == ISAM_FAILED) return -1;
        if (step != ISAM_OK) return 1;
    }
}
