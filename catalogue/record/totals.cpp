// The derived fields of an album: side times, total time and the time of the last change.
#include "catalogue/record/album.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

// A time field as a number: leading blanks, then decimal digits; anything else (an empty
// text, a sign, a letter) ends the number, so a text without digits counts as 0. The
// fields are at most two characters, so the value is at most 99.
int16_t number(const char* s) {
    while (*s == ' ' || *s == '\t')
        ++s;
    int16_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
        v = static_cast<int16_t>(v * 10 + (*s - '0'));
    return v;
}

// Writes value as plain decimal text into a buffer of size bytes; a value with more digits
// than the buffer holds is written as the largest one that fits (999 in a 4-byte buffer).
void putnumber(char* buffer, int size, int value) {
    int largest = 0;
    for (int i = 0; i < size - 1; ++i)
        largest = largest * 10 + 9;
    if (value > largest) value = largest;
    char* end = std::to_chars(buffer, buffer + size - 1, value).ptr;
    *end = '\0';
}

} // namespace

void cattotals() {
    AlbumRecord& r = catrecord;
    int16_t totalminutes = 0;
    int16_t totalseconds = 0;
    for (int side = 0; side < catsidecount; ++side) {
        int16_t m = 0;
        int16_t t = 0;
        for (int k = 0; k < catsongsperside; ++k) {
            const AlbumRecord::Song& song = r.songs[side * catsongsperside + k];
            m = static_cast<int16_t>(m + number(song.minutes));
            t = static_cast<int16_t>(t + number(song.seconds));
        }
        const int16_t minutes = static_cast<int16_t>(m + t / 60);
        const int16_t seconds = static_cast<int16_t>(t % 60);
        putnumber(r.sides[side].minutes, sizeof r.sides[side].minutes, minutes);
        putnumber(r.sides[side].seconds, sizeof r.sides[side].seconds, seconds);
        totalminutes = static_cast<int16_t>(totalminutes + minutes);
        totalseconds = static_cast<int16_t>(totalseconds + seconds);
    }
    totalminutes = static_cast<int16_t>(totalminutes + totalseconds / 60);
    totalseconds = static_cast<int16_t>(totalseconds % 60);
    putnumber(r.totalminutes, sizeof r.totalminutes, totalminutes);
    std::snprintf(r.totalseconds, sizeof r.totalseconds, "%02d", totalseconds);

    for (AlbumRecord::Song& song : r.songs) {
        if (song.title[0] == '\0' && number(song.minutes) == 0 && number(song.seconds) == 0) {
            song.minutes[0] = '\0';
            song.seconds[0] = '\0';
        }
    }

    std::snprintf(r.datemodified, sizeof r.datemodified, "%10ld",
                  static_cast<long>(std::time(nullptr)));
}
