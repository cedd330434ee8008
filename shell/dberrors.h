// Storage-engine errors in the boxes: every operation reads isamerror (and for "Error
// from cbt level" cberror) as the failed call left it.
#pragma once

#include <string>

// The short text of a failed Isam call: the Isam error's, or for "Error from cbt level"
// the lower level's own.
const char* appisamerrortext();
// That text in the error window.
void appisamerror();
// The failed action (kinds 1-7: opening, closing, adding to, deleting old, creating,
// compressing, renaming new), the database's base name and the error in the message
// box. Leaves twesc at 0 and breakexit at 1.
void appdberror(int kind);
// "Error in Database Handle!" when the database named in the settings is not the open one.
void appcheckdb();
// A damaged or missing index file, or else the Isam error.
void appindexerror();

// The database's name without drive, directory or extension.
std::string appbasename(const char* fullname);
// The sentence appdberror shows.
std::string appdberrortext(int kind);
