// The album's field tables: names, buffer addresses and sizes in field order, and the
// start-up check that the three agree.
#include "catalogue/record/album.h"

#include <array>
#include <cstdio>

// The one current album; every catfields entry points into it.
AlbumRecord catrecord;

// Gives the three names of song k, e.g. SONGNAMES(3) is "Song 3", "Minutes 3", "Seconds 3", fields
// 12 to 14.
#define SONGNAMES(k) "Song " #k, "Minutes " #k, "Seconds " #k
// 169 names and a null terminator; the position of a name is its field number and must match
// catfields and catsizes.
const char* const catfieldnames[catfieldcount + 1] = {
    "Title",
    "Artist",
    "Category",
    "Year",
    "Label",
    "Format",
    SONGNAMES(1),
    SONGNAMES(2),
    SONGNAMES(3),
    SONGNAMES(4),
    SONGNAMES(5),
    SONGNAMES(6),
    SONGNAMES(7),
    SONGNAMES(8),
    SONGNAMES(9),
    SONGNAMES(10),
    SONGNAMES(11),
    SONGNAMES(12),
    SONGNAMES(13),
    SONGNAMES(14),
    SONGNAMES(15),
    SONGNAMES(16),
    SONGNAMES(17),
    SONGNAMES(18),
    SONGNAMES(19),
    SONGNAMES(20),
    SONGNAMES(21),
    SONGNAMES(22),
    SONGNAMES(23),
    SONGNAMES(24),
    SONGNAMES(25),
    SONGNAMES(26),
    SONGNAMES(27),
    SONGNAMES(28),
    SONGNAMES(29),
    SONGNAMES(30),
    SONGNAMES(31),
    SONGNAMES(32),
    SONGNAMES(33),
    SONGNAMES(34),
    SONGNAMES(35),
    SONGNAMES(36),
    SONGNAMES(37),
    SONGNAMES(38),
    SONGNAMES(39),
    SONGNAMES(40),
    SONGNAMES(41),
    SONGNAMES(42),
    SONGNAMES(43),
    SONGNAMES(44),
    SONGNAMES(45),
    SONGNAMES(46),
    SONGNAMES(47),
    SONGNAMES(48),
    "Minutes Side 1",
    "Seconds Side 1",
    "Minutes Side 2",
    "Seconds Side 2",
    "Minutes Side 3",
    "Seconds Side 3",
    "Minutes Side 4",
    "Seconds Side 4",
    "Total Minutes",
    "Total Seconds",
    "Comments",
    "DateModified",
    "r6",
    "r5",
    "r4",
    "r3",
    "r2",
    "r1",
    "r0",
    nullptr,
};
#undef SONGNAMES

// Takes the 0-based song index, so SONGBUFFERS(0) lines up with SONGNAMES(1).
#define SONGBUFFERS(i)                                                                             \
    catrecord.songs[i].title, catrecord.songs[i].minutes, catrecord.songs[i].seconds
// The same order as the names; each reserved entry is a 1-byte array, room for the terminator
// only.
char* const catfields[catfieldcount + 1] = {
    catrecord.title,
    catrecord.artist,
    catrecord.category,
    catrecord.year,
    catrecord.label,
    catrecord.format,
    SONGBUFFERS(0),
    SONGBUFFERS(1),
    SONGBUFFERS(2),
    SONGBUFFERS(3),
    SONGBUFFERS(4),
    SONGBUFFERS(5),
    SONGBUFFERS(6),
    SONGBUFFERS(7),
    SONGBUFFERS(8),
    SONGBUFFERS(9),
    SONGBUFFERS(10),
    SONGBUFFERS(11),
    SONGBUFFERS(12),
    SONGBUFFERS(13),
    SONGBUFFERS(14),
    SONGBUFFERS(15),
    SONGBUFFERS(16),
    SONGBUFFERS(17),
    SONGBUFFERS(18),
    SONGBUFFERS(19),
    SONGBUFFERS(20),
    SONGBUFFERS(21),
    SONGBUFFERS(22),
    SONGBUFFERS(23),
    SONGBUFFERS(24),
    SONGBUFFERS(25),
    SONGBUFFERS(26),
    SONGBUFFERS(27),
    SONGBUFFERS(28),
    SONGBUFFERS(29),
    SONGBUFFERS(30),
    SONGBUFFERS(31),
    SONGBUFFERS(32),
    SONGBUFFERS(33),
    SONGBUFFERS(34),
    SONGBUFFERS(35),
    SONGBUFFERS(36),
    SONGBUFFERS(37),
    SONGBUFFERS(38),
    SONGBUFFERS(39),
    SONGBUFFERS(40),
    SONGBUFFERS(41),
    SONGBUFFERS(42),
    SONGBUFFERS(43),
    SONGBUFFERS(44),
    SONGBUFFERS(45),
    SONGBUFFERS(46),
    SONGBUFFERS(47),
    catrecord.sides[0].minutes,
    catrecord.sides[0].seconds,
    catrecord.sides[1].minutes,
    catrecord.sides[1].seconds,
    catrecord.sides[2].minutes,
    catrecord.sides[2].seconds,
    catrecord.sides[3].minutes,
    catrecord.sides[3].seconds,
    catrecord.totalminutes,
    catrecord.totalseconds,
    catrecord.comments,
    catrecord.datemodified,
    catrecord.reserved[0],
    catrecord.reserved[1],
    catrecord.reserved[2],
    catrecord.reserved[3],
    catrecord.reserved[4],
    catrecord.reserved[5],
    catrecord.reserved[6],
    nullptr,
};
#undef SONGBUFFERS

namespace {

// The sizes of the fields that carry data; every further named field is a 1-byte
// reserved one.
constexpr int datafieldcount = 6 + 3 * catsongcount + 2 * catsidecount + 4;

// Sizes of the 162 fields that carry data (6 + 3 × 48 + 2 × 4 + 4), equal to the buffer lengths in
// AlbumRecord.
constexpr std::array<int, datafieldcount> datasizes() {
    std::array<int, datafieldcount> s{};
    int n = 0;
    for (int v : {28, 28, 28, 3, 26, 26})
        s[n++] = v;
    for (int k = 0; k < catsongcount; ++k) {
        s[n++] = 29;
        s[n++] = 3;
        s[n++] = 3;
    }
    for (int side = 0; side < catsidecount; ++side) {
        s[n++] = 4;
        s[n++] = 3;
    }
    for (int v : {5, 4, 63, 11})
        s[n++] = v;
    return s;
}

// The 162 data sizes, then 1 for each of the seven reserved fields; the last entry stays 0 as the
// terminator.
constexpr std::array<int, catfieldcount + 1> fullsizes() {
    std::array<int, catfieldcount + 1> s{};
    auto data = datasizes();
    for (int i = 0; i < catfieldcount; ++i)
        s[i] = i < datafieldcount ? data[i] : 1;
    return s;
}

constexpr int sum(const std::array<int, catfieldcount + 1>& s) {
    int total = 0;
    for (int v : s)
        total += v;
    return total;
}
// 3 × 28 + 3 + 26 + 26 = 139, songs 48 × 35 = 1680, sides 4 × 7 = 28, then 5 + 4 + 63 + 11 = 83
// and 7 reserved bytes: 1937.
static_assert(sum(fullsizes()) == catmaxrecord);

} // namespace

// Right from the start, so nothing that copies into the buffers ever sees a 0 size; the
// start-up check fills it again from the name table.
std::array<int, catfieldcount + 1> catsizes = fullsizes();

// Counts the names up to the null; sizes are written only below capacity - 1, so a longer table
// never writes past the array.
int catfillsizes(const char* const* names, int* sizes, int capacity, CatSizeError* error) {
    constexpr auto data = datasizes();
    int pos = 0;
    while (names[pos] != nullptr) {
        if (pos < capacity - 1) sizes[pos] = pos < datafieldcount ? data[pos] : 1;
        ++pos;
    }
    // The terminator goes after the last name, or into the last slot when the table has too many
    // names.
    sizes[pos < capacity ? pos : capacity - 1] = 0;
    // Success needs exactly 169 names.
    if (pos == catfieldcount) return 1;
    if (error) {
        // The first number is 169 minus the names found: 168 names give 1, a table of 170 gives
        // -1; the second is always 0.
        error->first = 170 - (pos + 1);
        error->second = 0;
    }
    return 0;
}

// Refills the global table from catfieldnames, with room for all 169 sizes and the terminator.
int catfieldsizes(CatSizeError* error) {
    return catfillsizes(catfieldnames, catsizes.data(), catfieldcount + 1, error);
}

std::string catsizeerrortext(const CatSizeError& error) {
    char text[64];
    std::snprintf(text, sizeof text, "Error in findsize function [%d][%d]", error.first,
                  error.second);
    return text;
}
