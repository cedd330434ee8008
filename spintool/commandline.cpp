// The command line of spintool: the command, its switches and its file names, and the
// help texts of each.
#include "spintool/spintool.h"
#include "spintool/tool.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Printed by --version, which counts only as the command word.
constexpr const char* version = "spintool (Opaltune) 1.0\n";

// Printed on standard output for a help request, and after the message on standard error when the
// command is missing or unknown.
constexpr const char* generalhelp =
    "Usage: spintool COMMAND [options] DATABASE ...\n"
    "Checks, exports, imports and counts the albums of a spinfile database.\n"
    "\n"
    "Commands:\n"
    "  check [--rebuild] DATABASE\n"
    "  export [--format csv|jsonl] [--order ORDER] [-o FILE] DATABASE\n"
    "  import [--format csv|jsonl] [--dry-run] [--truncate] [--transliterate] DATABASE FILE\n"
    "  stats DATABASE\n"
    "\n"
    "DATABASE is the path of the database, with or without its .TRX or .IDX ending.\n"
    "spintool COMMAND --help tells more of each command. Exit status: 0 on success, 1 when\n"
    "the data has problems, 2 on a usage error. See spintool(1).\n";

constexpr const char* checkhelp =
    "Usage: spintool check [--rebuild] DATABASE\n"
    "Walks both files of the database: every record slot and the free space of NAME.TRX,\n"
    "the trees of NAME.IDX, every index entry against the record it points at, and every\n"
    "album in each of the thirteen indexes. Prints what it found and a verdict.\n"
    "\n"
    "  --rebuild  after the check, build the index file again from the albums, as the\n"
    "             Rebuild command of spinfile does, and check again\n"
    "\n"
    "Exit status: 0 when the database is sound (after the rebuild, with --rebuild), 1 when\n"
    "it is damaged, 2 on a usage error.\n";

constexpr const char* exporthelp =
    "Usage: spintool export [--format csv|jsonl] [--order ORDER] [-o FILE] DATABASE\n"
    "Writes every album of the database in UTF-8, to standard output or FILE.\n"
    "\n"
    "  --format csv|jsonl  CSV with a header of field names (the default, or what FILE's\n"
    "                      ending says), or JSON Lines, one album a line\n"
    "  --order ORDER       Artist (the default), Title, Category, Year, Label, Format or Date\n"
    "  -o FILE             write to FILE instead of standard output\n";

constexpr const char* importhelp =
    "Usage: spintool import [--format csv|jsonl] [--dry-run] [--truncate] [--transliterate]\n"
    "                       DATABASE FILE\n"
    "Adds the albums of FILE (- for standard input) to the database, which is created with\n"
    "its thirteen indexes when it does not exist. CSV columns are matched by their header\n"
    "names: those of spintool export, or those of a collection export (Artist, Title, Label,\n"
    "Format, Released, CollectionFolder, Collection Notes, Date Added). A text that does\n"
    "not fit its field is reported with its row and column, and its album is skipped.\n"
    "\n"
    "  --format csv|jsonl  the format of FILE (by default what its ending says)\n"
    "  --dry-run           report what would be imported; the database is not changed\n"
    "  --truncate          cut texts longer than their fields instead of skipping the album\n"
    "  --transliterate     write letters without a code page 437 form as their nearest plain\n"
    "                      letters instead of skipping the album\n"
    "\n"
    "Exit status: 0 when every album was imported, 1 when one was skipped or a problem was\n"
    "reported, 2 on a usage error.\n";

constexpr const char* statshelp =
    "Usage: spintool stats DATABASE\n"
    "Prints the number of albums and songs, the total playing time, and the albums of each\n"
    "category and format.\n";

// The message and then the help go to standard error. It returns EXIT_USAGE, so each caller can
// return its result directly.
int usage(const char* what, const char* help) {
    std::fprintf(stderr, "spintool: %s\n%s", what, help);
    return EXIT_USAGE;
}

// The switches and names of one command.
struct Parsed {
    // The arguments that are not switches, in order; "-" and empty arguments count as names.
    std::vector<std::string> names;
    // Set by --help or -h anywhere before an error. Callers check it before error, so a bad switch
    // that comes after --help still prints the help and exits 0.
    bool help = false;
    // The first problem only: parse returns as soon as it sets this.
    std::string error;
};

// Walks args; value(name) takes a switch with a value, flag(name) one without. Returns
// false for an unknown switch.
template <typename Value, typename Flag>
Parsed parse(const std::vector<std::string>& args, Value value, Flag flag) {
    Parsed p;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            p.help = true;
            continue;
        }
        if (a == "-" || a.empty() || a[0] != '-') {
            p.names.push_back(a);
            continue;
        }
        // Every argument after "--" is a name, even one that starts with '-'.
        if (a == "--") {
            p.names.insert(p.names.end(), args.begin() + long(i) + 1, args.end());
            break;
        }
        std::string name = a;
        std::string given;
        bool hasvalue = false;
        // Only a long switch can carry "=value": "--format=csv" gives the name "--format" and the
        // value "csv". "-o=x" stays whole and ends as an unknown switch.
        if (const size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            given = a.substr(eq + 1);
            hasvalue = true;
        }
        std::string* target = value(name);
        if (target) {
            // Without "=" the next argument is the value, even when it starts with '-': "--order
            // --help" sets the order to "--help". A value switch at the very end is an error.
            if (!hasvalue) {
                if (i + 1 >= args.size()) {
                    p.error = name + " needs a value";
                    return p;
                }
                given = args[++i];
            }
            *target = given;
            continue;
        }
        // A flag given with "=" (for example "--dry-run=yes") is refused as an unknown switch.
        if (!hasvalue && flag(name)) continue;
        p.error = "unknown switch " + a;
        return p;
    }
    return p;
}

// Empty means no --format was given; the format is then chosen later.
bool goodformat(const std::string& f) {
    return f.empty() || f == "csv" || f == "jsonl";
}

} // namespace

int toolmain(int argc, char** argv) {
    // The program name is dropped, so args[0] is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("a command is needed", generalhelp);
    const std::string command = args.front();
    args.erase(args.begin());
    // These words are help only in the command position; after a command, --help goes to that
    // command's own help.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(generalhelp, stdout);
        return EXIT_TOOLOK;
    }
    if (command == "--version") {
        std::fputs(version, stdout);
        return EXIT_TOOLOK;
    }
    // Used by commands that take no switch with a value.
    auto none = [](const std::string&) -> std::string* { return nullptr; };

    if (command == "check") {
        CheckOptions o;
        Parsed p = parse(args, none, [&](const std::string& n) {
            // Because of the &&, rebuild is set only when the name matches, and the result says
            // whether the flag was taken; a repeated --rebuild is accepted.
            return n == "--rebuild" && (o.rebuild = true);
        });
        // The comma operator prints the help and then returns EXIT_TOOLOK.
        if (p.help) return std::fputs(checkhelp, stdout), EXIT_TOOLOK;
        if (!p.error.empty()) return usage(p.error.c_str(), checkhelp);
        if (p.names.size() != 1) return usage("check takes one DATABASE", checkhelp);
        o.database = p.names[0];
        return toolcheck(o);
    }
    if (command == "export") {
        ExportOptions o;
        // Cleared so that an empty order, whether left out or given as "--order=", is set to
        // Artist only after parsing.
        o.order.clear();
        Parsed p = parse(
            args,
            [&](const std::string& n) -> std::string* {
                if (n == "--format") return &o.format;
                if (n == "--order") return &o.order;
                if (n == "-o" || n == "--output") return &o.output;
                return nullptr;
            },
            [](const std::string&) { return false; });
        if (p.help) return std::fputs(exporthelp, stdout), EXIT_TOOLOK;
        if (!p.error.empty()) return usage(p.error.c_str(), exporthelp);
        if (p.names.size() != 1) return usage("export takes one DATABASE", exporthelp);
        if (!goodformat(o.format)) return usage(("unknown format " + o.format).c_str(), exporthelp);
        if (o.order.empty()) o.order = "Artist";
        // The order name must be one toolorderindex knows; otherwise it is a usage error.
        if (!toolorderindex(o.order))
            return usage(("unknown order " + o.order).c_str(), exporthelp);
        // With no --format, the output name decides. "-o albums.jsonl" and "-o out.json" give
        // jsonl, while no -o or "-o x.csv" gives csv. The match is case-sensitive, so "X.JSONL"
        // gives csv.
        if (o.format.empty()) {
            const std::string& f = o.output;
            const bool json = (f.size() > 6 && f.compare(f.size() - 6, 6, ".jsonl") == 0) ||
                              (f.size() > 5 && f.compare(f.size() - 5, 5, ".json") == 0);
            o.format = json ? "jsonl" : "csv";
        }
        o.database = p.names[0];
        return toolexport(o);
    }
    if (command == "import") {
        ImportOptions o;
        Parsed p = parse(
            args,
            [&](const std::string& n) -> std::string* {
                return n == "--format" ? &o.format : nullptr;
            },
            [&](const std::string& n) {
                // Each assignment yields true, so the flag is taken; repeating a flag changes
                // nothing.
                if (n == "--dry-run") return o.dryrun = true;
                if (n == "--truncate") return o.truncate = true;
                if (n == "--transliterate") return o.transliterate = true;
                return false;
            });
        if (p.help) return std::fputs(importhelp, stdout), EXIT_TOOLOK;
        if (!p.error.empty()) return usage(p.error.c_str(), importhelp);
        // Exactly two names: the database first, then the file (or "-").
        if (p.names.size() != 2) return usage("import takes DATABASE and FILE", importhelp);
        // A missing format stays empty and goes to toolimport as it is.
        if (!goodformat(o.format)) return usage(("unknown format " + o.format).c_str(), importhelp);
        o.database = p.names[0];
        o.file = p.names[1];
        return toolimport(o);
    }
    if (command == "stats") {
        // stats takes no switch except --help.
        Parsed p = parse(args, none, [](const std::string&) { return false; });
        if (p.help) return std::fputs(statshelp, stdout), EXIT_TOOLOK;
        if (!p.error.empty()) return usage(p.error.c_str(), statshelp);
        if (p.names.size() != 1) return usage("stats takes one DATABASE", statshelp);
        return toolstats(p.names[0]);
    }
    // Any other word, a misspelled command included, is a usage error with the general help.
    return usage(("unknown command " + command).c_str(), generalhelp);
}
