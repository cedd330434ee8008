// Clearing, trimming and the blank test of the current album.
#include "catalogue/record/album.h"

#include <cctype>
#include <cstring>

namespace {

bool iswhite(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Leading, then trailing white space out of a terminated buffer, in place.
void trim(char* s) {
    size_t start = 0;
    while (s[start] != '\0' && iswhite(s[start]))
        ++start;
    size_t len = std::strlen(s + start);
    if (start > 0) std::memmove(s, s + start, len + 1);
    while (len > 0 && iswhite(s[len - 1]))
        s[--len] = '\0';
}

bool blank(const char* s) {
    for (; *s != '\0'; ++s)
        if (!iswhite(*s)) return false;
    return true;
}

// The fields a user types text into (song times excluded), in field order.
template <typename F> void eachtextfield(F&& f) {
    AlbumRecord& r = catrecord;
    for (char* s : {r.title, r.artist, r.category, r.year, r.label, r.format})
        f(s);
    for (AlbumRecord::Song& song : r.songs)
        f(song.title);
    f(r.comments);
}

} // namespace

void catclear() {
    std::memset(&catrecord, 0, sizeof catrecord);
}

void cattrim() {
    eachtextfield(trim);
    for (AlbumRecord::Song& song : catrecord.songs) {
        trim(song.minutes);
        trim(song.seconds);
    }
}

int catisblank() {
    bool all = true;
    eachtextfield([&](const char* s) { all = all && blank(s); });
    return all ? 1 : 0;
}
