/*
 * Maps a CSV header name to the kind of value it holds and the stored field it fills. The name is
 * trimmed of blanks and tabs and compared without regard to case, first against catfieldnames,
 * then against a fixed table for the collection export. A name found in neither gives
 * ColumnKind::Unknown with field -1.
 */
#include "spintool/importcolumns.h"

#include "catalogue/record/album.h"

#include <strings.h>

namespace {

// Example: "  Rating\t" gives "Rating"; a name of only blanks and tabs gives an empty string.
std::string trimmed(const std::string& s) {
    const size_t start = s.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    return s.substr(start, s.find_last_not_of(" \t") - start + 1);
}

bool same(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace

ImportColumn toolimportcolumn(const std::string& header) {
    const std::string name = trimmed(header);
    // Our own export's names first: every field up to the change date.
    for (int f = 0; f <= FLD_DATEMODIFIED; ++f) {
        if (!same(name, catfieldnames[f])) continue;
        if (f == FLD_YEAR) return {ColumnKind::Year, f};
        if (f == FLD_DATEMODIFIED) return {ColumnKind::Date, f};
        // Fields from FLD_SIDES to FLD_TOTALSECONDS count as Total, so the file's side and total
        // times go to the builder's total.
        if (f >= FLD_SIDES && f <= FLD_TOTALSECONDS) return {ColumnKind::Total, f};
        return {ColumnKind::Text, f};
    }
    // The collection export: Artist, Title, Label and Format share our names above.
    static constexpr struct {
        const char* name;
        ColumnKind kind;
        int field;
    } collection[] = {
        {"Released", ColumnKind::Year, FLD_YEAR},
        {"Collection Notes", ColumnKind::Text, FLD_COMMENTS},
        {"CollectionFolder", ColumnKind::Text, FLD_CATEGORY},
        {"Date Added", ColumnKind::Date, FLD_DATEMODIFIED},
        {"Catalog#", ColumnKind::Ignored, -1},
        {"Rating", ColumnKind::Ignored, -1},
        {"release_id", ColumnKind::Ignored, -1},
        {"Collection Media Condition", ColumnKind::Ignored, -1},
        {"Collection Sleeve Condition", ColumnKind::Ignored, -1},
    };
    // Example: " released " matches "Released" and gives a Year column for FLD_YEAR.
    for (const auto& c : collection)
        if (same(name, c.name)) return {c.kind, c.field};
    return {};
}
