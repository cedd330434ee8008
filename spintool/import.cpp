// import: albums from CSV or JSON Lines into a database, made with its thirteen indexes
// when it is missing.
#include "catalogue/record/album.h"
#include "spintool/albumbuilder.h"
#include "spintool/albumjson.h"
#include "spintool/csv.h"
#include "spintool/importcolumns.h"
#include "spintool/tool.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// Rows before the progress line shows, and between its updates.
constexpr long progressFrom = 5000;
constexpr long progressEvery = 1000;

// Carries one import from the reader to the database: for each row the reader calls
// builder().begin, hands the row's values to the builder, then calls done. The counters kept here
// make the closing summary and the exit status.
class Run {
  public:
    // now_ is read once, so every album of a run gets the same time passed to finish. The progress
    // line is allowed only when standard error is a terminal.
    Run(const ImportOptions& options, std::string source)
        : options_(options), source_(std::move(source)),
          builder_(options.truncate, options.transliterate), now_(long(std::time(nullptr))),
          progress_(isatty(2) == 1) {}

    // Where the albums go: null on a dry run.
    void target(IsamDb* db, IsamIndex* index) {
        db_ = db;
        index_ = index;
    }
    AlbumBuilder& builder() { return builder_; }

    // The album put together for a row (named by unit and number, "row 5" or "line 5"): reported,
    // and added unless it was refused. False when the database could not take it.
    bool done(const char* unit, long number) {
        // finish gives false for an album the builder refused. Problems and notes are both
        // reported, but only notes mark the run here; a refused album counts through skipped_.
        const bool keep = builder_.finish(now_);
        // Named only in messages: most rows have none.
        const auto where = [&] { return std::string(unit) + " " + std::to_string(number); };
        for (const std::string& p : builder_.problems())
            toolsay(source_, where() + ", " + p);
        for (const std::string& n : builder_.notes())
            toolsay(source_, where() + ", " + n);
        if (!builder_.notes().empty()) problems_ = true;
        if (!keep) {
            toolsay(source_, where() + ": the album is skipped");
            ++skipped_;
            return true;
        }
        // With no target (a dry run) the album counts as imported without being written. A failed
        // add returns false, which stops the reading of the file.
        if (db_ && isamadd(db_, index_, catfields) != ISAM_OK) {
            toolsay(options_.database,
                    where() + ": the album cannot be added: " + isamerrstr(isamerror));
            return false;
        }
        ++imported_;
        showprogress();
        return true;
    }
    // Counts a row turned away before it reached the builder, such as a row with the wrong number
    // of columns or a line that is not a JSON object.
    void skip(const std::string& where, const std::string& what) {
        toolsay(source_, where + ": " + what + "; the album is skipped");
        ++skipped_;
    }
    // Said once for the whole file; the data has a problem.
    void fault(const std::string& what) {
        toolsay(source_, what);
        problems_ = true;
    }
    // Unlike fault, a note leaves the exit status alone: an unknown column or key is only
    // reported.
    void note(const std::string& what) { toolsay(source_, what); }

    // The closing summary; the exit status.
    int summary() {
        // Overwrites a shown progress line with 40 blanks between carriage returns, so the summary
        // starts on a clean line.
        if (shown_) std::fprintf(stderr, "\r%40s\r", "");
        std::string line = std::to_string(imported_) + (imported_ == 1 ? " album" : " albums") +
                           (options_.dryrun ? " would be imported" : " imported");
        if (skipped_) line += ", " + std::to_string(skipped_) + " skipped";
        if (builder_.truncated())
            line += ", " + std::to_string(builder_.truncated()) + " texts cut";
        if (builder_.transliterated())
            line += ", " + std::to_string(builder_.transliterated()) + " texts transliterated";
        toolsay(source_, line);
        // Any skipped album or file fault gives EXIT_PROBLEMS, even when other albums were
        // imported.
        return skipped_ || problems_ ? EXIT_PROBLEMS : EXIT_TOOLOK;
    }

  private:
    void showprogress() {
        const long rows = imported_ + skipped_;
        // Example: with standard error a terminal, the line shows at 5000, 6000, 7000 rows and so
        // on, and not at 4000 or 5500. Rows include skipped albums, but the test runs only after
        // an album is added, so a multiple of 1000 reached by a skip is passed over.
        if (!progress_ || rows < progressFrom || rows % progressEvery != 0) return;
        std::fprintf(stderr, "\rspintool: importing: %ld albums", rows);
        std::fflush(stderr);
        shown_ = true;
    }

    const ImportOptions& options_;
    std::string source_;
    AlbumBuilder builder_;
    long now_;
    bool progress_;
    bool shown_ = false;
    IsamDb* db_ = nullptr;
    IsamIndex* index_ = nullptr;
    long imported_ = 0;
    long skipped_ = 0;
    bool problems_ = false;
};

// The first record is the header, and each later record is matched to it column by column. Returns
// false only when the file could not be read or the database refused an album.
bool readcsv(std::FILE* in, Run& run) {
    CsvReader reader(in);
    std::vector<std::string> header;
    if (!reader.next(header)) {
        run.fault("is empty: it has no header");
        // Empty input is a data fault, but only a read failure stops the import.
        return !reader.failed();
    }
    std::vector<ImportColumn> columns;
    std::vector<std::string> names; // as messages name them
    bool any = false;
    for (const std::string& name : header) {
        names.push_back("column \"" + name + "\"");
        columns.push_back(toolimportcolumn(name));
        if (columns.back().kind == ColumnKind::Unknown)
            run.note("column \"" + name + "\" names no field; it is not imported");
        else if (columns.back().kind != ColumnKind::Ignored)
            any = true;
    }
    // No column maps to a field, so no row is read; the fault makes the exit status EXIT_PROBLEMS.
    if (!any) {
        run.fault("no column of the header names a field of an album");
        return true;
    }
    std::vector<std::string> row;
    AlbumBuilder& b = run.builder();
    while (reader.next(row)) {
        // record() counts the header as 1, so the first data row is named "row 2". A row with too
        // few or too many columns is skipped whole, never padded or cut.
        if (row.size() != header.size()) {
            run.skip("row " + std::to_string(reader.record()),
                     "it has " + std::to_string(row.size()) + " columns where the header has " +
                         std::to_string(header.size()));
            continue;
        }
        // Each row's values reach the builder between begin and done, one column at a time in
        // header order.
        b.begin();
        for (size_t i = 0; i < row.size(); ++i) {
            const ImportColumn& c = columns[i];
            const std::string& name = names[i];
            switch (c.kind) {
            case ColumnKind::Text:
                b.text(c.field, row[i], name);
                break;
            case ColumnKind::Year:
                b.year(row[i], name);
                break;
            case ColumnKind::Date:
                b.date(row[i], name);
                break;
            case ColumnKind::Total:
                b.total(c.field, row[i], name);
                break;
            case ColumnKind::Ignored:
            case ColumnKind::Unknown:
                break;
            }
        }
        if (!run.done("row", reader.record())) return false;
    }
    // A file that ends inside quotes has its last record already passed to done above; the fault
    // marks the run as having problems.
    if (reader.unterminated()) run.fault("ends inside a quoted field");
    return !reader.failed();
}

// A JSON value as the text of a field: strings as they are, whole numbers in decimal.
bool jsontext(const nlohmann::json& v, std::string& text) {
    if (v.is_string())
        text = v.get<std::string>();
    else if (v.is_number_integer() || v.is_number_unsigned())
        text = v.dump();
    else if (v.is_null())
        text.clear();
    else
        return false;
    return true;
}

// Walks the keys of one album object in the order they come, handing each accepted value to the
// builder. A value of the wrong shape refuses the album through refuse rather than stopping the
// walk, so every other problem of the same album is still reported.
void jsonalbum(const nlohmann::json& a, AlbumBuilder& b, Run& run) {
    namespace aj = albumjson;
    static constexpr struct {
        const char* key;
        int field;
    } texts[] = {{aj::title, FLD_TITLE}, {aj::artist, FLD_ARTIST}, {aj::category, FLD_CATEGORY},
                 {aj::label, FLD_LABEL}, {aj::format, FLD_FORMAT}, {aj::comments, FLD_COMMENTS}};
    std::string text;
    // Leaves the value in the shared text for the caller to pass on; text holds it only until the
    // next get.
    auto get = [&](const nlohmann::json& v, const std::string& where) {
        if (jsontext(v, text)) return true;
        b.refuse(where + ": a text or a number was expected");
        return false;
    };
    // A minutes or seconds key that is left out is passed over, not set to empty. Song times go to
    // the builder as text, while side and total times go through total, chosen by computed.
    auto time = [&](const nlohmann::json& pair, int minutes, int seconds, const std::string& where,
                    bool computed) {
        if (!pair.is_object()) {
            b.refuse(where + ": {minutes, seconds} was expected");
            return;
        }
        const int fields[] = {minutes, seconds};
        const char* keys[] = {aj::minutes, aj::seconds};
        for (int i = 0; i < 2; ++i) {
            auto v = pair.find(keys[i]);
            if (v == pair.end()) continue;
            const std::string at = where + " " + keys[i];
            if (!get(*v, at)) continue;
            if (computed)
                b.total(fields[i], text, at);
            else
                b.text(fields[i], text, at);
        }
    };
    for (auto it = a.begin(); it != a.end(); ++it) {
        const std::string& key = it.key();
        const std::string where = "key \"" + key + "\"";
        bool known = false;
        for (const auto& t : texts)
            if (key == t.key) {
                known = true;
                if (get(*it, where)) b.text(t.field, text, where);
            }
        if (known) continue;
        if (key == aj::year) {
            if (get(*it, where)) b.year(text, where);
        } else if (key == aj::modified) {
            if (get(*it, where)) b.date(text, where);
        } else if (key == aj::songs) {
            // A list longer than catsongcount refuses the album before any song of it is taken.
            if (!it->is_array() || it->size() > size_t(catsongcount)) {
                b.refuse(where + ": a list of at most " + std::to_string(catsongcount) +
                         " songs was expected");
                continue;
            }
            for (size_t k = 0; k < it->size(); ++k) {
                const nlohmann::json& song = (*it)[k];
                // Songs are numbered from 1, as catsongfield and its kin count them: the array's
                // first entry is song 1.
                const int n = int(k) + 1;
                const std::string at = "song " + std::to_string(n);
                if (!song.is_object()) {
                    b.refuse(at + ": {title, minutes, seconds} was expected");
                    continue;
                }
                if (auto t = song.find(aj::title); t != song.end() && get(*t, at + " title"))
                    b.text(catsongfield(n), text, at + " title");
                time(song, catminutesfield(n), catsecondsfield(n), at, false);
            }
        } else if (key == aj::sides) {
            if (!it->is_array() || it->size() > size_t(catsidecount)) {
                b.refuse(where + ": a list of at most 4 sides was expected");
                continue;
            }
            for (size_t s = 0; s < it->size(); ++s)
                time((*it)[s], catsideminutesfield(int(s) + 1), catsidesecondsfield(int(s) + 1),
                     "side " + std::to_string(s + 1), true);
        } else if (key == aj::total) {
            time(*it, FLD_TOTALMINUTES, FLD_TOTALSECONDS, "total", true);
        } else {
            // An unknown key is reported but leaves the exit status as it is.
            run.note(where + " names no field; it is not imported");
        }
    }
}

// Reads one JSON object per line with getline, numbering lines from 1 so that messages match the
// file. Returns false on a read error or when the database refuses an album.
bool readjsonl(std::FILE* in, Run& run) {
    std::string line;
    long number = 0;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t n = 0;
    bool ok = true;
    while ((n = getline(&buffer, &capacity, in)) >= 0) {
        ++number;
        line.assign(buffer, size_t(n));
        // Strips the line end, LF or CR LF, before parsing.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // A line of only blanks and tabs is passed over, but its number is still counted.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const std::string where = "line " + std::to_string(number);
        // Parsing with exceptions off gives a discarded value on bad JSON, so one bad line is
        // skipped rather than ending the import.
        const nlohmann::json a = nlohmann::json::parse(line, nullptr, false);
        if (a.is_discarded() || !a.is_object()) {
            run.skip(where, "not a JSON object");
            continue;
        }
        run.builder().begin();
        jsonalbum(a, run.builder(), run);
        if (!run.done("line", number)) {
            ok = false;
            break;
        }
    }
    if (std::ferror(in)) ok = false;
    // getline allocates buffer with malloc, so free releases it.
    std::free(buffer);
    return ok;
}

// Case-insensitive, so "ALBUMS.CSV" is taken as CSV.
bool endswith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

} // namespace

int toolimport(const ImportOptions& options) {
    std::string format = options.format;
    // With no --format the file's ending picks one, and .json, .jsonl and .ndjson all mean JSON
    // Lines.
    if (format.empty()) {
        if (endswith(options.file, ".csv"))
            format = "csv";
        else if (endswith(options.file, ".jsonl") || endswith(options.file, ".json") ||
                 endswith(options.file, ".ndjson"))
            format = "jsonl";
        else {
            toolsay(options.file,
                    "give --format csv or --format jsonl: the name does not say which");
            return EXIT_USAGE;
        }
    }
    const bool stdinput = options.file == "-";
    const std::string source = stdinput ? "standard input" : options.file;
    // Binary mode leaves CR LF bytes for the readers to handle. Standard input is never closed,
    // which is why each exit path closes in only when it is a file.
    std::FILE* in = stdinput ? stdin : std::fopen(options.file.c_str(), "rb");
    if (!in) {
        toolsay(options.file, std::string("cannot read: ") + std::strerror(errno));
        return EXIT_PROBLEMS;
    }

    ToolDb names(options.database);
    if (!names.ok()) {
        if (!stdinput) std::fclose(in);
        return EXIT_PROBLEMS;
    }
    // A new database keeps its albums' keys as they come and puts them into its thirteen
    // indexes in one go at the end, which is much faster than keeping the indexes up to date
    // album by album.
    const bool created = !names.exists();
    IsamDb* db = nullptr;
    // A real import opens an existing database exclusively, for writing. A dry run creates
    // nothing: it opens an existing database only to check that it is an album database, and
    // leaves db null so no album is written.
    if (!options.dryrun) {
        db = created ? names.create() : names.open(nullptr, ISAM_EXCLUSIVE);
        if (!db) {
            if (!stdinput) std::fclose(in);
            return EXIT_PROBLEMS;
        }
    } else if (!created && !names.open()) {
        if (!stdinput) std::fclose(in);
        return EXIT_PROBLEMS;
    }

    // Only a database made by this run gets its indexes defined here and enters the load started
    // by isamloadstart, which isamloadend below finishes.
    if (db && created && (catbuildindexes(db) != ISAM_OK || isamloadstart(db) != ISAM_OK)) {
        toolsay(names.shown(), std::string("the indexes cannot be made: ") + isamerrstr(isamerror));
        if (!stdinput) std::fclose(in);
        names.close();
        return EXIT_PROBLEMS;
    }
    Run run(options, source);
    // Albums are added through the physical index; with db null (a dry run) there is no target.
    if (db) run.target(db, isamindex(db, "Physical Index"));
    const bool ok = format == "csv" ? readcsv(in, run) : readjsonl(in, run);
    if (!stdinput) std::fclose(in);
    // The summary comes before the stop message and the index build, so an import that stopped
    // still reports what it took.
    int result = run.summary();
    if (!ok) {
        toolsay(source, "the import stopped: the rest is not read");
        result = EXIT_PROBLEMS;
    }
    // isamloadend runs even after a stop, so the albums already added get their index entries.
    if (db && created && isamloadend(db) != ISAM_OK) {
        toolsay(names.shown(),
                std::string("the indexes cannot be built: ") + isamerrstr(isamerror));
        result = EXIT_PROBLEMS;
    }
    // Flushed before the close, so a failed write is reported on its own.
    if (db && isamflush(db) != ISAM_OK) {
        toolsay(names.shown(), std::string("cannot write: ") + isamerrstr(isamerror));
        result = EXIT_PROBLEMS;
    }
    if (!names.close()) result = EXIT_PROBLEMS;
    return result;
}
