// export: every album of a database as CSV or JSON Lines, in one of the browse orders.
#include "catalogue/record/album.h"
#include "spintool/albumjson.h"
#include "spintool/albumvalues.h"
#include "spintool/cp437text.h"
#include "spintool/csv.h"
#include "spintool/tool.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The columns of an exported album: every stored field up to the change date.
constexpr int exportcolumns = FLD_DATEMODIFIED + 1;

// Text of one stored field in the form files hold it.
void fieldtext(std::string& out, int field, const char* stored) {
    // The year and the change date go through their own converters; every other field goes to
    // UTF-8 by toolappendutf8. Whatever out held before is replaced.
    out.clear();
    if (field == FLD_YEAR)
        toolyearout(out, stored);
    else if (field == FLD_DATEMODIFIED)
        tooldateout(out, stored);
    else
        toolappendutf8(out, stored);
}

// The header names are catfieldnames as stored, the same names toolimportcolumn matches first when
// a file is imported.
void csvheader(std::string& out) {
    for (int f = 0; f < exportcolumns; ++f)
        toolcsvfield(out, catfieldnames[f], f == 0);
    toolcsvend(out);
}

// A field the record leaves null is written as an empty field, so every row has exactly
// exportcolumns fields, like the header.
void csvalbum(std::string& out, char* const* fields, std::string& text) {
    for (int f = 0; f < exportcolumns; ++f) {
        fieldtext(text, f, fields[f] ? fields[f] : "");
        toolcsvfield(out, text, f == 0);
    }
    toolcsvend(out);
}

void jsonalbum(std::string& out, char* const* fields, std::string& text) {
    // Returns a copy of the shared text buffer, so each JSON member keeps its own string while
    // text is reused.
    auto field = [&](int f) {
        fieldtext(text, f, fields[f] ? fields[f] : "");
        return text;
    };
    nlohmann::ordered_json a;
    a[albumjson::title] = field(FLD_TITLE);
    a[albumjson::artist] = field(FLD_ARTIST);
    a[albumjson::category] = field(FLD_CATEGORY);
    a[albumjson::year] = field(FLD_YEAR);
    a[albumjson::label] = field(FLD_LABEL);
    a[albumjson::format] = field(FLD_FORMAT);
    // last is the highest song number with any of title, minutes or seconds set. Songs after it
    // are left out, while empty songs before it stay. Example: songs 1 and 3 filled give last 3
    // and three entries, the second all empty.
    int last = 0;
    for (int k = 1; k <= catsongcount; ++k)
        for (int f : {catsongfield(k), catminutesfield(k), catsecondsfield(k)})
            if (fields[f] && fields[f][0] != '\0') last = k;
    nlohmann::ordered_json songs = nlohmann::ordered_json::array();
    for (int k = 1; k <= last; ++k) {
        nlohmann::ordered_json song;
        song[albumjson::title] = field(catsongfield(k));
        song[albumjson::minutes] = field(catminutesfield(k));
        song[albumjson::seconds] = field(catsecondsfield(k));
        songs.push_back(std::move(song));
    }
    a[albumjson::songs] = std::move(songs);
    nlohmann::ordered_json sides = nlohmann::ordered_json::array();
    // Every side is written, filled or not, unlike the songs.
    for (int s = 1; s <= catsidecount; ++s) {
        nlohmann::ordered_json side;
        side[albumjson::minutes] = field(catsideminutesfield(s));
        side[albumjson::seconds] = field(catsidesecondsfield(s));
        sides.push_back(std::move(side));
    }
    a[albumjson::sides] = std::move(sides);
    nlohmann::ordered_json total;
    total[albumjson::minutes] = field(FLD_TOTALMINUTES);
    total[albumjson::seconds] = field(FLD_TOTALSECONDS);
    a[albumjson::total] = std::move(total);
    a[albumjson::comments] = field(FLD_COMMENTS);
    a[albumjson::modified] = field(FLD_DATEMODIFIED);
    // dump with no indent gives the whole album on one line, as JSON Lines needs.
    out += a.dump();
    out += '\n';
}

} // namespace

int toolexport(const ExportOptions& options) {
    const char* indexname = toolorderindex(options.order);
    ToolDb names(options.database);
    if (!names.ok()) return EXIT_PROBLEMS;
    IsamDb* db = names.open();
    if (!db) return EXIT_PROBLEMS;
    IsamIndex* index = isamindex(db, indexname);
    if (!index) {
        toolsay(names.shown(), std::string("has no index \"") + indexname +
                                   "\" (spintool check --rebuild builds the indexes again)");
        return EXIT_PROBLEMS;
    }

    std::FILE* out = stdout;
    const std::string shownout = options.output.empty() ? "standard output" : options.output;
    if (!options.output.empty()) {
        out = std::fopen(options.output.c_str(), "wb");
        if (!out) {
            toolsay(options.output, std::string("cannot write: ") + std::strerror(errno));
            return EXIT_PROBLEMS;
        }
    }
    const bool json = options.format == "jsonl";
    std::string chunk;
    std::string text;
    bool writefailed = false;
    // Writes the pending text and empties it; a short write sets writefailed, which ends the album
    // loop.
    auto flush = [&] {
        if (!chunk.empty() && std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size())
            writefailed = true;
        chunk.clear();
    };
    if (!json) csvheader(chunk);

    const int count = isamfieldcount(db);
    // One slot beyond the field count, all null at first, for isamread to fill with pointers into
    // buffer.
    std::vector<char*> fields(size_t(count) + 1, nullptr);
    std::vector<char> buffer(catmaxrecord + 1);
    int result = EXIT_TOOLOK;
    int state = isamfirst(db, index);
    // An album that cannot be read is reported and passed over, and the walk goes on to the next
    // one.
    for (; state == ISAM_OK && !writefailed; state = isamnext(db, index)) {
        if (isamread(db, index, fields.data(), buffer.data(), int(buffer.size())) != ISAM_OK) {
            toolsay(names.shown(),
                    std::string("an album cannot be read: ") + isamerrstr(isamerror));
            result = EXIT_PROBLEMS;
            continue;
        }
        if (json)
            jsonalbum(chunk, fields.data(), text);
        else
            csvalbum(chunk, fields.data(), text);
        // Output goes out in pieces of about 1 MiB (1 << 20 bytes) rather than album by album.
        if (chunk.size() >= (size_t(1) << 20)) flush();
    }
    // Only ISAM_FAILED is reported as a walk error; the loop also ends at the index's end or on
    // writefailed.
    if (state == ISAM_FAILED) {
        toolsay(names.shown(), std::string("the index cannot be walked: ") + isamerrstr(isamerror));
        result = EXIT_PROBLEMS;
    }
    flush();
    // Standard output is flushed but never closed; a file given by --output is also closed, and a
    // failure of either counts as a write failure.
    if (std::fflush(out) != 0) writefailed = true;
    if (out != stdout && std::fclose(out) != 0) writefailed = true;
    if (writefailed) {
        toolsay(shownout, std::string("cannot write: ") + std::strerror(errno));
        result = EXIT_PROBLEMS;
    }
    // close runs even after earlier problems, and its failure alone also makes the status
    // EXIT_PROBLEMS.
    if (!names.close()) result = EXIT_PROBLEMS;
    return result;
}
