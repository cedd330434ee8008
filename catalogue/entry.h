// The album entry screen: two pages of fields (title block, songs 1-24 and the comment on
// the first; songs 25-48 and the comment again on the second) on which new albums are
// typed one after another, or the current album is edited for the record view.
#pragma once

// Mode and outcome of the entry screen, kept between calls.
extern int catediting; // set to 1 by the record view around an edit; 0 means adding
extern int catpage;    // 1 or 2: the page being edited
extern int catdone;    // the album is finished (F10, or Yes to a confirming question)
extern int catquit;    // the user left with Alt-Q; the record view reads it after an edit
extern int catkeep;    // 1: the next page form starts from the current record, 0: blank

// The whole entry screen. When adding, every finished album is stored with catadd and the
// screen takes the next one until Alt-Q. When editing, one pass: afterwards catquit is 1 when
// the edit was abandoned, 0 when the current record holds the edited album, trimmed and
// with its totals, ready to be rewritten by the caller.
void catentry();

// Key source of both page forms: Alt-Q and F10 end the form, PgDn on page 1 and PgUp on
// page 2 end it and switch the page. Every key is handed on unchanged.
int catentrykeys(int* stop);

// The pick lists that pop up when the cursor reaches the Category and Format fields.
void catpickcategory();
void catpickformat();
