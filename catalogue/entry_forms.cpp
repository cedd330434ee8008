// The page forms of the entry screen: the fields of each page with their pictures and
// modes, the key source that ends a form on Alt-Q, F10 and the page keys, and what each
// ending does.
#include "catalogue/album.h"
#include "catalogue/entry.h"
#include "catalogue/entry_internal.h"
#include "shell/app.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

int catediting = 0;
int catpage = 1;
int catdone = 0;
int catquit = 0;
int catkeep = 0;
int catformpage = 1;

namespace {

const char textpicture27[] = "***************************";
const char textpicture25[] = "*************************";
const char songpicture[] = "****************************";
const char commentpicture[] = "**************************************************************";
const char yearpicture[] = "'19'##";
const char minutespicture[] = "##";
// A tens digit of 0-5 or a blank: sixty seconds or more cannot be typed.
const char secondspicture[] = "<012345 >#";

static_assert(sizeof textpicture27 == sizeof AlbumRecord::title);
static_assert(sizeof textpicture25 == sizeof AlbumRecord::label);
static_assert(sizeof songpicture == sizeof AlbumRecord::Song::title);
static_assert(sizeof commentpicture == sizeof AlbumRecord::comments);

int textmode() {
    return appconfig.mixedCase ? FIELD_MIXED : 0;
}

void field(int row, int col, char* buffer, const char* picture, int mode, int keep) {
    if (twfield(row, col, buffer, picture, mode, keep, nullptr, 0) != TW_OK)
        appfatal(EXIT_WINDOWING);
}

void pickfield(TwFunc before) {
    if (twfieldfuncs(before, nullptr) != TW_OK) appfatal(EXIT_WINDOWING);
}

// Twelve song lines from row: the first song number of each column is first and
// first + 12.
void songcolumn(int row, int col, int first, int keep) {
    for (int i = 0; i < catsongsperside; ++i) {
        AlbumRecord::Song& song = catrecord.songs[first - 1 + i];
        field(row + i, col, song.title, songpicture, textmode(), keep);
        field(row + i, col + 29, song.minutes, minutespicture, FIELD_NUMERIC, keep);
        field(row + i, col + 32, song.seconds, secondspicture, FIELD_NUMERIC, keep);
    }
}

void definepage(int page, int keep) {
    twformbegin(appconfig.inputTextAttr, appconfig.inputFieldAttr);
    if (twerror != TW_OK) appfatal(EXIT_WINDOWING);
    const int mode = textmode();
    if (page == 1) {
        field(1, 14, catrecord.title, textpicture27, mode, keep);
        field(2, 14, catrecord.artist, textpicture27, mode, keep);
        field(3, 14, catrecord.category, textpicture27, mode, keep);
        pickfield(catpickcategory);
        field(1, 50, catrecord.year, yearpicture, 0, keep);
        field(2, 50, catrecord.label, textpicture25, mode, keep);
        field(3, 50, catrecord.format, textpicture25, mode, keep);
        pickfield(catpickformat);
        songcolumn(7, 3, 1, keep);
        songcolumn(7, 41, 13, keep);
        field(20, 13, catrecord.comments, commentpicture, 0, keep);
    } else {
        songcolumn(3, 3, 25, keep);
        songcolumn(3, 41, 37, keep);
        // The comment is shared with page 1, so it always carries what is there.
        field(16, 13, catrecord.comments, commentpicture, 0, 1);
    }
}

// Stores the album the user chose to keep on the way out.
void savenow() {
    cattrim();
    cattotals();
    catadd();
}

} // namespace

int catentrykeys(int* stop) {
    const int key = twgetkey();
    if (key == KC_ALT_Q || key == KC_F10) {
        *stop = 1;
    } else if (key == KC_PGUP && catformpage == 2) {
        *stop = 1;
        catpage = 1;
    } else if (key == KC_PGDN && catformpage == 1) {
        *stop = 1;
        catpage = 2;
    }
    return key;
}

void catpageform(int page) {
    const int switchkey = page == 1 ? KC_PGDN : KC_PGUP;
    if (catediting) catkeep = 1;
    for (;;) {
        catformpage = page;
        catpage = page;
        twcursoroff();
        definepage(page, catkeep);
        int lastkey = 0;
        if (twformkeys(catentrykeys, &lastkey) != TW_OK) appfatal(EXIT_WINDOWING);
        twformread();
        if (lastkey == switchkey) {
            catdone = 0;
            catkeep = 1;
            return;
        }
        // An ending other than the page key keeps this page, even when a page key was
        // pressed while a field still held something it refused.
        catpage = page;
        if (lastkey == KC_ALT_Q) {
            if (!catediting) {
                if (!catisblank()) {
                    twsound(500, 5);
                    if (appyesno("Warning!  Record not saved.  Save now?", 'Y') == 'Y') savenow();
                }
                catquit = 1;
                return;
            }
            if (appyesno("Abort Edit?", 'N') == 'Y') {
                catquit = 1;
                catdone = 1;
                catkeep = 0;
                return;
            }
            catkeep = 1;
            continue;
        }
        if (lastkey == KC_F10) {
            catdone = 1;
            catkeep = 0;
            return;
        }
        catkeep = 1;
        if (appyesno("Is this information correct?", 'N') == 'Y') {
            catdone = 1;
            catkeep = 0;
            return;
        }
    }
}
