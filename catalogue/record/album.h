// The album record library: the one current record, its 169 text fields with their names
// and buffer sizes, the thirteen indexes of every album database, and the small operations
// on the current record that the screens and the command-line tool share. It needs neither
// the toolkit nor the shell.
//
// Every field is text; numbers (year, times, the date) are kept as decimal text. The field
// names and index names are stored in the database files and must never change.
#pragma once

#include "engine/isam/isam.h"

#include <array>
#include <cstdint>
#include <string>

// Field numbers (0-based, in stored order).
enum AlbumFieldNumber {
    FLD_TITLE = 0,
    FLD_ARTIST = 1,
    FLD_CATEGORY = 2,
    FLD_YEAR = 3,
    FLD_LABEL = 4,
    FLD_FORMAT = 5,
    FLD_SONG1 = 6,   // song k (1-48) is 6 + 3(k - 1), its minutes and seconds follow
    FLD_SIDES = 150, // minutes and seconds of side s (1-4) are 150 + 2(s - 1) and the next
    FLD_TOTALMINUTES = 158,
    FLD_TOTALSECONDS = 159,
    FLD_COMMENTS = 160,
    FLD_DATEMODIFIED = 161,
    FLD_RESERVED = 162, // "r6" .. "r0", always empty
};

constexpr int catfieldcount = 169;
constexpr int catsongcount = 48;
constexpr int catsongsperside = 12;
constexpr int catsidecount = 4;
constexpr int catmaxrecord = 1937; // all buffers together: the largest stored record

constexpr int catsongfield(int song) {
    return FLD_SONG1 + 3 * (song - 1);
}
constexpr int catminutesfield(int song) {
    return catsongfield(song) + 1;
}
constexpr int catsecondsfield(int song) {
    return catsongfield(song) + 2;
}
constexpr int catsideminutesfield(int side) {
    return FLD_SIDES + 2 * (side - 1);
}
constexpr int catsidesecondsfield(int side) {
    return FLD_SIDES + 2 * (side - 1) + 1;
}

// The current album: every field a fixed buffer that always holds a terminated string.
struct AlbumRecord {
    struct Song {
        char title[29];
        char minutes[3];
        char seconds[3];
    };
    struct Side {
        char minutes[4];
        char seconds[3];
    };
    char title[28];
    char artist[28];
    char category[28];
    char year[3]; // last two digits; the century 19 is implied
    char label[26];
    char format[26];
    Song songs[catsongcount];
    Side sides[catsidecount];
    char totalminutes[5];
    char totalseconds[4];
    char comments[63];
    char datemodified[11]; // seconds since 1970 as "%10ld"
    char reserved[7][1];
};
static_assert(sizeof(AlbumRecord) == catmaxrecord, "the buffers are packed in field order");

extern AlbumRecord catrecord;

// The three field tables, in field order. The names (NULL-terminated) are what a new
// database is created with; the buffer addresses (NULL-terminated) are the record handed
// to the engine; the sizes (0-terminated) bound every copy into the buffers.
extern const char* const catfieldnames[catfieldcount + 1];
extern char* const catfields[catfieldcount + 1];
extern std::array<int, catfieldcount + 1> catsizes;

extern int16_t catindexcounter; // 1-13 while catbuildindexes runs, else 0

// What the start-up check of the field tables found wrong: the two numbers of its message.
struct CatSizeError {
    int first = 0;
    int second = 0;
};

// Fills the size table and checks that the name table ends at field 169. Returns 1 when it
// does; otherwise 0 with the numbers of the message in *error (the caller clears the
// screen, writes catsizeerrortext to standard error and takes fatal exit 14).
int catfieldsizes(CatSizeError* error);
// The same walk over any NULL-terminated name table, filling at most capacity sizes
// (terminating 0 included).
int catfillsizes(const char* const* names, int* sizes, int capacity, CatSizeError* error);
// "Error in findsize function [%d][%d]" with the numbers filled in.
std::string catsizeerrortext(const CatSizeError& error);

// The album indexes, in the order that gives them their numbers 1-13.
struct CatIndexDefinition {
    const char* name;
    const char* keys[4]; // key field names, NULL-terminated
};
constexpr int catindexcount = 13;
extern const CatIndexDefinition catindexes[catindexcount];

// Defines the thirteen indexes on db, each built from the records already in it, and forces
// the database to the disk (isamsync): 1, or -1
// with isamerror telling why.
int catbuildindexes(IsamDb* db);
// Throws the index file of db away and builds the thirteen indexes again from the records,
// which are not touched; Rebuild in the program and the command-line check both do it so.
// 1, or -1 with isamerror telling why.
int catrebuildindexes(IsamDb* db);

// Empties every field (all bytes of every buffer 0).
void catclear();
// Reads the record under index's cursor into the current record; isamread's result.
int catload(IsamDb* db, IsamIndex* index);
// Removes leading and trailing white space from the typed fields.
void cattrim();
// 1 when every typed text field (times excluded) is blank, else 0.
int catisblank();
// Side times, total time and "DateModified"; empties the times of untitled song lines.
void cattotals();

// How a format names the halves of the song list.
enum CatFormatClass {
    CAT_DISK,     // "CD...": Disk 1 / Disk 2
    CAT_NUMBERED, // "Tape...", "DAT...", "Video...": One / Two
    CAT_SIDES,    // anything else: Side 1 and Side 2 / Side 3 and Side 4
};
CatFormatClass catformatclass(const char* format);
