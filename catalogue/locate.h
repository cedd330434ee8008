// Locating albums and songs. The record search finds albums by title, artist and label,
// either with keys equal to the typed texts or with key fields that contain them, and hands
// the first one to the record view, whose steps then keep to the albums that satisfy the
// same search. The song search reads every album for a song title (or a comment) and shows
// the hits in a scrolling list.
#pragma once

#include "engine/isam/isam.h"

#include <cstddef>

// The search texts of the record search as typed, trimmed once accepted; each buffer
// holds a 27-character field and its terminator.
constexpr int catsearchsize = 28;
extern char catsearchtitle[catsearchsize];
extern char catsearchartist[catsearchsize];
extern char catsearchlabel[catsearchsize];

// Runs the search form and positions curindex on the first album that satisfies the search
// in the current mode (locatescan: key fields contain the texts; otherwise keys equal to
// them). True when an album was found and loaded into the current record; false after
// telling the user why not, or on Esc.
bool catlocate();
// Chooses the index that fits exactly the filled search texts, makes it curindex (null when
// the database lacks it, isamerror telling why) and builds catsearchvalues from the texts in
// the index's key order. False when no text is filled.
bool catchooseindex();
// The Find or Scan item of the record view: the search form again, in the view's mode.
void catrelocate();

// Locate / Song: the search form, the search of every album in "Artist_Year" order (equal
// titles by Find, titles containing the text by Scan) and the list of hits.
void catsongs();
// The song search text as typed, trimmed once accepted.
extern char catsongtext[catsearchsize];

// Where search first occurs in text, letters compared without regard to case; null when
// it does not occur. An empty search is found at the start of any text.
const char* catsubstr(const char* search, const char* text);

// Shows lines (null-terminated) in a window of the given rectangle, box type and attribute
// pair (frame low 16 bits, text high 16 bits), scrolled by the keys until q or Esc. 1, or -1
// with twerror set: 8 when a line is wider than the window, or the window's own error.
int catsonglist(int top, int left, int bottom, int right, int boxtype, long attrs, char** lines);

// The lines of a song search: two for every hit, at most catsongmaxlines, each with room
// for 80 characters, then at most the "Too Many Matches" line and the terminating null.
constexpr int catsongmaxlines = 400;
constexpr int catsonglinesize = 81;
// Lines are cut to the width the list shows them in (the whole screen, inside a frame).
constexpr int catsonglistwidth = 78;

class CatSongList {
  public:
    CatSongList() = default;
    ~CatSongList();
    CatSongList(const CatSongList&) = delete;
    CatSongList& operator=(const CatSongList&) = delete;

    int count() const { return count_; }
    bool full() const { return count_ >= catsongmaxlines; }
    // The lines so far, null-terminated.
    char** lines() { return lines_; }
    // Adds a line made from format; false when no memory is left for it.
    bool add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Frees every line.
    void clear();

  private:
    char* lines_[catsongmaxlines + 2] = {};
    int count_ = 0;
};

// The search itself: every album of curdb from curindex's current entry to the end of the
// index is read into the current record, and each hit adds its two lines to list while it
// has room. exact: the song title (or comment) equals text, letter case included; otherwise
// it contains text, letter case ignored. 1 at the end of the index; -1 on an Isam error;
// 0 when a line could not be allocated.
int catsongsearch(bool exact, const char* text, CatSongList& list);
