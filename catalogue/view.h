// The record view: one album at a time on a full screen with its own menu bar, two pages
// (the title block with songs 1-24, and songs 25-48), stepping through the albums of an
// index in one of three modes (every album, or only those whose key equals or contains
// the search values), and editing or deleting the album shown.
#pragma once

#include "engine/isam/isam.h"

#include <cstdint>
#include <string>

// View state, program-wide.
extern int16_t viewpage1;    // page 1 must be drawn afresh
extern int16_t viewhaspage2; // the album shown has a song on page 2
extern int16_t viewpage2;    // page 2 must be drawn afresh
extern int16_t locateexact;  // only albums whose key equals the search values
extern int16_t locatescan;   // only albums whose key fields contain the search values
extern int16_t browsing;     // every album in index order
extern int16_t viewdate;     // reached through Browse / Date: page 1 shows the change date
extern int16_t viewquiet;    // a print run walks the matches: First does not draw, Next is silent
// The search values of the locate modes (NULL-terminated, owned by the locate command).
extern IsamFields catsearchvalues;

// Select function of the Browse and Locate items: acts on the tag of the chosen item.
void catbrowse();
// The same for a given tag.
void catbrowsetag(int tag);
// Puts curindex on its first entry and shows the album; false (after telling the user)
// when there is none.
bool catstartbrowse();
// Runs the view's menu bar until Quit or Esc.
void catview();

// Draw page 1 or page 2 of the current album.
void catviewpage1();
void catviewpage2();
// The view flags set for a newly read album: both pages to be drawn, no page 2 known yet.
void catviewfresh();
// The change date as page 1 shows it: mm/dd/yy in local time.
std::string catviewdatetext(const char* datemodified);

// Step in the current mode and show the album.
void catnext();
void catprev();
void catfirst();
void catlast();
// Scan mode: steps forward (forward true) or backward to the next entry whose key contains
// the search values, with the end reported when report is true; false when there is none.
bool catscanstep(bool forward, bool report);
// Whether the key under the cursor still matches the search values; which chooses the
// message when it does not: 0 "No Matching Records Found!", 1 "First Record!",
// 2 "Last Record!", anything else none.
bool catkeymatch(int which);

// The Edit and Delete items.
void catedit();
void catdelete();

// Defines (on != 0) or removes (on == 0) the view's hot keys.
void catviewkeys(int on);
