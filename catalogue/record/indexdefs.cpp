// The thirteen indexes of every album database, in the order that numbers them.
#include "catalogue/record/album.h"

// Keys are given by field name from catfieldnames; catbuildindexes adds the entries in this order,
// and an entry's position plus one is the index number it shows in catindexcounter.
const CatIndexDefinition catindexes[catindexcount] = {
    {"Artist_Title_Label", {"Artist", "Title", "Label", nullptr}},
    {"Artist", {"Artist", nullptr}},
    {"Title", {"Title", nullptr}},
    {"Label", {"Label", nullptr}},
    {"Title_Artist", {"Title", "Artist", nullptr}},
    {"Title_Label", {"Title", "Label", nullptr}},
    {"Artist_Label", {"Artist", "Label", nullptr}},
    {"DateModified", {"DateModified", nullptr}},
    {"Artist_Year", {"Artist", "Year", nullptr}},
    {"Label_Artist_Year", {"Label", "Artist", "Year", nullptr}},
    {"Category_Artist_Year", {"Category", "Artist", "Year", nullptr}},
    {"Year_Artist", {"Year", "Artist", nullptr}},
    {"Format_Artist_Year", {"Format", "Artist", "Year", nullptr}},
};
