// What each column of an imported CSV file means: matched by its header name, which is
// either a field name of our own export or a column of the usual collection export.
#pragma once

#include <string>

enum class ColumnKind {
    Text,    // a stored text field
    Year,    // the year, four digits in the file
    Date,    // the change date
    Total,   // a side or total time: computed from the songs, the file's value compared
    Ignored, // known, and kept nowhere
    Unknown, // not known: said once, kept nowhere
};

struct ImportColumn {
    ColumnKind kind = ColumnKind::Unknown;
    int field = -1; // the stored field for Text, Year, Date and Total
};

// The meaning of a header name (letter case and surrounding blanks do not matter).
ImportColumn toolimportcolumn(const std::string& header);
