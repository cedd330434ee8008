// Reports: the current album as a detail page, a one-line summary or a 2x4-inch Rolodex card,
// sent to the printer or appended to a text file; the print and save runs of the main Print
// menu, of the record view's Print menu and of the song list; and the printer output with
// its status checks, its Esc abort and its Abort/Retry dialog.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {
class AppendFile;
}

// Run state, program-wide.
extern int16_t rptcount; // summary lines numbered so far in this run
extern int rptrolodex;   // Rolodex cards are being printed: an Esc abort ends condensed print

// Layouts of the current album ('d' detail page, 's' summary line).
// On the printer, piece by piece through rptputs: 1, or 0 when the output was aborted.
int rptprinterdetail(int layout);
// Into an open report file: 1, or 0 when the page could not be flushed (the file is then
// closed and " Insufficient Disk Space! " shown). A summary line is written without a check.
int rptfiledetail(platform::AppendFile& file, int layout);
// A Rolodex card on the printer: 1, or 0 when aborted.
int rptcard();

// Select function of the main Print menu's order items.
void rptmenu();
// The same for a given item tag (5500-5529).
void rptmenutag(int tag);
// Select function of the six output items of the record view's Print menu.
void rptview();
// The same for a given item tag (28000-28005).
void rptviewtag(int tag);

// Walks curindex from its current entry to its end: destination 'p' printer, 'f' file,
// 'r' Rolodex cards; layout 'd' or 's'. 1 done, 0 stopped.
int rptrun(int destination, int layout);
// The file-name prompt of the main Print menu: 1 go on (the status window is up), 0
// cancelled (the prompt window is still open).
int rptaskfile();
// The centred status window: kind 1 printing, 2 saving.
void rptbusy(int kind);
// Puts curindex on its first entry; false (after telling the user) when there is none.
bool rptfirst();

// Sends text and its terminating NUL byte to the printer on port: 1 sent, 0 aborted.
int rptputs(std::string_view text, int port);
// The Abort/Retry dialog for a printer that is not ready: 1 abort, 0 ready. *status holds
// the latest status byte.
int rptprinterror(int port, int* status);
// Reads the port's status into *status; true when it is not busy and selected.
bool rptready(int port, int* status);

// The song list's Print key: the lines (null-terminated) on the printer or appended to a
// file.
void catsongout(char** lines);
