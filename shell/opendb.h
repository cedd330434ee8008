// Opening the album database at start-up: the name completed from the current directory,
// then the database opened, or created with its indexes.
#pragma once

#include "engine/isam/isam.h"

#include <string>

// What the catalogue contributes to opening its database. The catalogue sits above the
// shell, so the program entry hands these over before start-up opens the database.
struct AppSchema {
    IsamFields fieldnames = nullptr; // the album's field names, for a new database
    // Builds the field tables; false with the message to show when they are inconsistent.
    bool (*buildtables)(std::string* message) = nullptr;
    // Defines the indexes of a new database; it ends the program itself when it fails.
    int (*defineindexes)(IsamDb* db) = nullptr;
};
extern AppSchema appschema;

// Runs before start-up looks for the database's files: finishes work on them that an
// earlier run was cut off in (a compress), so that the database is whole under its name.
// False, with the message to show, when that cannot be done; start-up then ends with the
// database error rather than open or create anything under the name. Set by the program
// entry; none by default.
extern bool (*appfinishpending)(const char* name, std::string* message);

// Exit code for field tables that do not agree with each other.
constexpr int EXIT_FIELDTABLE = 14;

// The database name as start-up completes it: upper case, the extension dropped, and the
// current directory put in front when the name has neither drive nor directory. curdir is
// the PC name of the current directory. False when the result would not fit 79 characters.
bool appdbname(const char* given, const std::string& curdir, std::string& full);
// The base name of a full database name: no drive, directory or extension.
std::string appbasename(const std::string& name);
