// What the commands of spintool share: their exit statuses, their options, and how they
// tell the user about a file.
#pragma once

#include "engine/isam/isam.h"

#include <string>

constexpr int EXIT_TOOLOK = 0;
constexpr int EXIT_PROBLEMS = 1; // the data has problems
constexpr int EXIT_USAGE = 2;    // the command line is wrong

// "spintool: FILE: what" on standard error.
void toolsay(const std::string& file, const std::string& what);

struct CheckOptions {
    bool rebuild = false;
    std::string database;
};
struct ExportOptions {
    std::string format; // "csv" or "jsonl"
    std::string order = "Artist";
    std::string output; // empty: standard output
    std::string database;
};
struct ImportOptions {
    std::string format; // "csv", "jsonl", or empty to follow the file's ending
    bool dryrun = false;
    bool truncate = false;
    bool transliterate = false;
    std::string database;
    std::string file; // "-": standard input
};

int toolcheck(const CheckOptions& options);
int toolexport(const ExportOptions& options);
int toolimport(const ImportOptions& options);
int toolstats(const std::string& database);

// The database part: a Linux path with or without its .TRX or .IDX ending.
class ToolDb {
  public:
    // Names the database of path; ok() is false (and the user told) when the path cannot
    // name one.
    explicit ToolDb(const std::string& path);
    ~ToolDb();
    ToolDb(const ToolDb&) = delete;
    ToolDb& operator=(const ToolDb&) = delete;

    bool ok() const { return !name_.empty(); }
    // The path as the user gave it, control bytes shown as escapes, for messages.
    const std::string& shown() const { return shown_; }
    // Whether NAME.TRX exists.
    bool exists() const;
    // Opens the database; null (the user told) when it cannot be opened or is no album
    // database. indexfault receives the index file's problem when it could not be read
    // (the data file is open all the same), else stays empty. A command that writes opens
    // it ISAM_EXCLUSIVE; one that only reads shares it with other readers. Either is refused
    // while another program writes the database.
    IsamDb* open(std::string* indexfault = nullptr, IsamAccess access = ISAM_SHARED);
    // Creates an album database with no index but the physical one; null (the user told)
    // on a failure.
    IsamDb* create();
    // Closes what open or create gave; false (the user told) when the close fails.
    bool close();

  private:
    std::string shown_;
    std::string name_; // the name the engine takes
    IsamDb* db_ = nullptr;
};

// The index of a browse order by its menu word (Artist, Title, Category, Year, Label,
// Format, Date; any letter case), or null.
const char* toolorderindex(const std::string& word);
