// spintool run as a user runs it, in a directory of its own per test: exports and imports
// that give back the same bytes, a collection export written by hand, damaged databases
// found by check, and the exit statuses scripts rely on.
#include "catalogue/record/album.h"
#include "engine/isam/isam.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The program under test, its path fixed at build time; run wraps it in single quotes for the
// shell.
const std::string spintool = SPINTOOL_PATH;

// What one run leaves behind: the exit code, or -1 when the shell did not exit normally, and the
// whole of standard output and standard error.
struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file in binary, so carriage returns and bytes above 127 arrive unchanged; a file
// that cannot be opened gives an empty string.
std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writefile(const std::string& path, const std::string& bytes) {
    // Binary and truncating, so the file holds exactly these bytes with no line-ending
    // translation.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs spintool with args (shell words) in dir; standard input from input when given.
Ran run(const support::TempDir& dir, const std::string& args, const std::string& input = "") {
    // The cd makes relative database names resolve inside the test's own directory. args is pasted
    // in unquoted so the shell splits it into words, and every run overwrites .out and .err.
    std::string command = "cd '" + dir.path() + "' && '" + spintool + "' " + args + " >.out 2>.err";
    // An empty input adds no redirection, so the child reads the test's own standard input; an
    // empty standard input cannot be given this way.
    if (!input.empty()) {
        writefile(dir / ".in", input);
        command += " <.in";
    }
    Ran r;
    const int status = std::system(command.c_str());
    // A child killed by a signal gives -1, which no expected status in these tests matches.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readfile(dir / ".out");
    r.err = readfile(dir / ".err");
    return r;
}

// A stored text of up to room bytes: letters, digits, punctuation a CSV file must quote,
// and bytes above 127 (accented letters, box drawing, 0xFF).
std::string storedtext(std::mt19937& rng, int room, bool full) {
    // Comma, double quote and single quote make a CSV writer quote the field, and the bytes above
    // 127 go through the code page conversion that the twenty-thousand-album test looks for in the
    // export.
    static const std::string pool = std::string("abcXYZ 0189,\"';:!") +
                                    "\x80\x82\x94\x99\xa0\xa5\xb3\xc4"
                                    "\xdb\xe1\xe9\xfb\xfd\xff";
    // A full text takes all room bytes; otherwise any length from 0 to room, e.g. 0 to 27 for room
    // 27.
    const int length = full ? room : int(rng() % unsigned(room + 1));
    std::string s;
    for (int i = 0; i < length; ++i)
        s += pool[rng() % pool.size()];
    // A text the entry form keeps has no blank at either end.
    if (!s.empty() && s.front() == ' ') s.front() = 'a';
    // Done after the front fix, so a one-byte text " " has already become "a" and is left alone
    // here.
    if (!s.empty() && s.back() == ' ') s.back() = 'z';
    return s;
}

void put(int field, const std::string& text) {
    // Copies into the shared record buffer with no bound of its own; the caller keeps text short
    // enough, as room one less than the field size does for the album fields.
    std::memcpy(catfields[field], text.data(), text.size());
    catfields[field][text.size()] = '\0';
}

// A database NAME in dir of count albums with every field used, made with the record
// library's own calls.
void makealbums(const support::TempDir& dir, const std::string& name, int count, unsigned seed) {
    // Makes dir the working directory while the albums are made, so isamcreate puts the relative
    // NAME there.
    support::WorkingDir in(dir.path());
    IsamDb* db = isamcreate(name.c_str(), 512, catfieldnames);
    // An ASSERT in a void helper returns from makealbums only; the calling test goes on with
    // whatever was made.
    ASSERT_NE(db, nullptr) << isamerrstr(isamerror);
    IsamIndex* physical = isamindex(db, "Physical Index");
    std::mt19937 rng(seed);
    for (int a = 0; a < count; ++a) {
        catclear();
        // Albums 0, 7, 14 and so on fill every text to its limit and use every song, so exports
        // meet fields at full width.
        const bool full = a % 7 == 0;
        for (int f : {int(FLD_TITLE), int(FLD_ARTIST), int(FLD_CATEGORY), int(FLD_LABEL),
                      int(FLD_FORMAT), int(FLD_COMMENTS)})
            put(f, storedtext(rng, catsizes[size_t(f)] - 1, full));
        // Always two digits, 10 to 99.
        put(FLD_YEAR, std::to_string(10 + rng() % 90));
        // A full album has catsongcount songs; any other has 1 to catsongcount.
        const int songs = full ? catsongcount : 1 + int(rng() % catsongcount);
        for (int k = 1; k <= songs; ++k) {
            put(catsongfield(k), storedtext(rng, 28, full));
            put(catminutesfield(k), std::to_string(rng() % 60));
            char seconds[3];
            // Always two digits, 00 to 59, which with the terminator fills the three bytes.
            std::snprintf(seconds, sizeof seconds, "%02u", unsigned(rng() % 60));
            put(catsecondsfield(k), seconds);
        }
        // Comes after the songs are in and before the record is added.
        cattotals();
        char date[16];
        // The values are nine digits, 600000000 to 999999999, so the %10ld width right-aligns them
        // behind one blank, e.g. " 600000000".
        std::snprintf(date, sizeof date, "%10ld", 600000000L + long(rng() % 400000000));
        put(FLD_DATEMODIFIED, date);
        ASSERT_EQ(isamadd(db, physical, catfields), ISAM_OK) << isamerrstr(isamerror);
    }
    // The indexes are built only once all albums have been added.
    ASSERT_EQ(catbuildindexes(db), ISAM_OK) << isamerrstr(isamerror);
    ASSERT_EQ(isamclose(db), ISAM_OK);
    isamexit();
}

// Counts newline bytes, so a line break inside a quoted field counts as a line too; the Year
// export count relies on this.
long lines(const std::string& text) {
    long n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

void roundtrip(const support::TempDir& dir, const std::string& format, const std::string& order,
               int albums) {
    SCOPED_TRACE(format + " " + order);
    const std::string first = "first." + format;
    const std::string second = "second." + format;
    // A distinct database per round trip from the first letters, e.g. csv with Artist gives copycA
    // and jsonl with Artist gives copyjA; the seven orders all begin with different letters.
    const std::string copy = "copy" + format.substr(0, 1) + order.substr(0, 1);
    Ran r =
        run(dir, "export --format " + format + " --order " + order + " -o " + first + " ALBUMS");
    ASSERT_EQ(r.status, 0) << r.err;
    // No --format is given, so import must tell CSV from JSON Lines by the file's extension.
    r = run(dir, "import " + copy + " " + first);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(std::to_string(albums) + " albums imported"), std::string::npos) << r.err;
    // The copy is named by its data file; the second export names no format, so for its bytes to
    // equal the first it must take the format from the name second.csv or second.jsonl.
    r = run(dir, "export --order " + order + " -o " + second + " " + copy + ".TRX");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string a = readfile(dir / first);
    // CSV adds one header line; the count holds because storedtext never makes a line break.
    EXPECT_EQ(lines(a), albums + (format == "csv" ? 1 : 0)) << "one line an album";
    EXPECT_TRUE(a == readfile(dir / second)) << "the exports differ";
    r = run(dir, "check " + copy);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("sound"), std::string::npos) << r.out;
}

TEST(SpintoolRoundTrip, TwentyThousandAlbumsComeBackByteForByte) {
    support::TempDir dir("st");
    // The fixed seed makes the same albums on every run.
    makealbums(dir, "ALBUMS", 20000, 1);
    for (const char* format : {"csv", "jsonl"})
        roundtrip(dir, format, "Artist", 20000);
    // The text is UTF-8: 0x94 is ö, 0xFF a no-break space, 0xC4 a box line.
    const std::string csv = readfile(dir / "first.csv");
    EXPECT_NE(csv.find("\xc3\xb6"), std::string::npos);
    EXPECT_NE(csv.find("\xc2\xa0"), std::string::npos);
    EXPECT_NE(csv.find("\xe2\x94\x80"), std::string::npos);
    // 0xFF never occurs in UTF-8, so finding none shows every high byte was converted.
    EXPECT_EQ(csv.find('\xff'), std::string::npos) << "a stored byte written as it is";
}

TEST(SpintoolRoundTrip, EveryOrder) {
    support::TempDir dir("st");
    // Seven orders times two formats make fourteen round trips over the same 600 albums.
    makealbums(dir, "ALBUMS", 600, 2);
    for (const char* order : {"Artist", "Title", "Category", "Year", "Label", "Format", "Date"})
        for (const char* format : {"csv", "jsonl"})
            roundtrip(dir, format, order, 600);
}

// The usual collection export, written by hand: quoted commas, doubled quotes, a line break
// inside a quoted field, an empty Released, letters outside code page 437, rows cut short.
const std::string collection =
    "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date Added,"
    "Collection Media Condition,Collection Sleeve Condition,Collection Notes\r\n"
    // row 2: quoted commas and quotes, notes over two lines
    "BST 84003,\"Blakey, Art\",\"Moanin'\",Blue Note,\"LP, Album, RE\",5,1958,111,Jazz,"
    "2019-03-04 12:34:56,Mint (M),Near Mint (NM or M-),\"Says \"\"wow\"\"\nsecond line\"\r\n"
    // row 3: no year, a name in letters the code page has
    "CD 1,Bj\xc3\xb6rk,D\xc3\xa9\x62ut,One Little Indian,CD,,,222,Uncategorized,"
    "2020-01-02 03:04:05,,,\r\n"
    // row 4: a name outside the code page
    "X 2,\xc5\x81ona,Nic,Label,LP,,1999,333,Uncategorized,2020-01-01 00:00:00,,,\r\n"
    // row 5: fewer columns
    "Y 3,Short,Row,Label\r\n"
    // row 6: a year the database cannot keep
    "Z 4,Later,Album,Label,CD,,2003,444,Uncategorized,2020-01-01 00:00:00,,,\r\n"
    // row 7: a title longer than its 27 characters
    "Z 5,Long,A Title Much Longer Than Its Field,Label,CD,,1971,555,Rock,2020-01-01 "
    "00:00:00,,,\r\n";

TEST(SpintoolImport, TheCollectionExportGivesTheAlbumsItCanAndNamesEachRowItCannot) {
    support::TempDir dir("st");
    writefile(dir / "collection.csv", collection);
    // Rows 4 to 7 cannot be taken as they stand, so 2 of the 6 albums go in and the status is 1
    // even for a dry run.
    Ran r = run(dir, "import --dry-run ROCK collection.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("2 albums would be imported, 4 skipped"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "ROCK.TRX")) << "a dry run writes nothing";

    // Row numbers count records, not lines: the header is row 1, and the two-line record is row 2
    // only, so the next record is still row 3.
    r = run(dir, "import ROCK collection.csv");
    EXPECT_EQ(r.status, 1);
    for (const char* said : {
             "row 4, column \"Artist\": \"\xc5\x81\" has no code page 437 form",
             "row 4: the album is skipped",
             "row 5: it has 4 columns where the header has 13; the album is skipped",
             "row 6, column \"Released\": year 2003 does not fit",
             "row 7, column \"Title\": longer than its 27 characters",
             "2 albums imported, 4 skipped",
         })
        EXPECT_NE(r.err.find("spintool: collection.csv: " + std::string(said)), std::string::npos)
            << said << "\n"
            << r.err;
    // With no -o the export goes to standard output as CSV; by Title, "Début" comes before
    // "Moanin'", giving rows 1 and 2 after the header.
    r = run(dir, "export --order Title ROCK");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<std::string>> rows;
    {
        // The exported records, split at the commas outside quotes (a quoted line break kept).
        bool quoted = false;
        // Quotes stay in the field text, so expected values keep their quotes; a doubled quote
        // flips the state twice and leaves it quoted.
        std::vector<std::string> fields(1);
        for (char c : r.out) {
            if (c == '"') {
                quoted = !quoted;
                fields.back() += c;
            } else if (c == ',' && !quoted) {
                fields.emplace_back();
            } else if (c == '\n' && !quoted) {
                // Only the carriage return ending a line is dropped; one inside a quoted field
                // stays.
                if (!fields.back().empty() && fields.back().back() == '\r')
                    fields.back().pop_back();
                rows.push_back(fields);
                fields.assign(1, "");
            } else {
                fields.back() += c;
            }
        }
    }
    // The header and the two albums imported.
    ASSERT_EQ(rows.size(), 3u) << r.out;
    // Indexes the columns by field number, so the export's column order must match the FLD_
    // numbering.
    auto field = [&](size_t row, int f) { return rows[row][size_t(f)]; };
    EXPECT_EQ(field(1, FLD_TITLE), "D\xc3\xa9\x62ut");
    EXPECT_EQ(field(1, FLD_ARTIST), "Bj\xc3\xb6rk");
    EXPECT_EQ(field(1, FLD_YEAR), "");
    EXPECT_EQ(field(1, FLD_CATEGORY), "Uncategorized");
    // The collection's Date Added comes back in ISO 8601 form with T and Z.
    EXPECT_EQ(field(1, FLD_DATEMODIFIED), "2020-01-02T03:04:05Z");
    EXPECT_EQ(field(2, FLD_TITLE), "Moanin'");
    EXPECT_EQ(field(2, FLD_ARTIST), "\"Blakey, Art\"");
    EXPECT_EQ(field(2, FLD_LABEL), "Blue Note");
    EXPECT_EQ(field(2, FLD_FORMAT), "\"LP, Album, RE\"");
    EXPECT_EQ(field(2, FLD_YEAR), "1958");
    EXPECT_EQ(field(2, FLD_CATEGORY), "Jazz");
    EXPECT_EQ(field(2, FLD_COMMENTS), "\"Says \"\"wow\"\"\nsecond line\"");
    EXPECT_EQ(field(2, FLD_DATEMODIFIED), "2019-03-04T12:34:56Z");
    EXPECT_EQ(run(dir, "check ROCK").status, 0);

    // A second import adds to the database there, through all its indexes.
    EXPECT_EQ(run(dir, "import ROCK.IDX collection.csv").status, 1);
    r = run(dir, "check ROCK");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Two albums from each import; repeats are added, not merged.
    EXPECT_NE(r.out.find("ROCK: 4 albums"), std::string::npos) << r.out;
    r = run(dir, "export --order Year ROCK");
    // One header line, four albums, and one extra line from each of the two copies of the two-line
    // notes.
    EXPECT_EQ(lines(r.out), 1 + 4 + 2) << "the header, four albums, two notes of two lines";
}

TEST(SpintoolImport, TruncateAndTransliterateTakeTheRowsInSaying) {
    support::TempDir dir("st");
    writefile(dir / "collection.csv", collection);
    // The long title is cut and Ł transliterated, so rows 4 and 7 go in while rows 5 and 6 stay
    // out: 4 imported, 2 skipped.
    Ran r = run(dir, "import --truncate --transliterate ROCK collection.csv");
    EXPECT_EQ(r.status, 1) << "the short row and the year stay out";
    EXPECT_NE(r.err.find("4 albums imported, 2 skipped, 1 texts cut, 1 texts transliterated"),
              std::string::npos)
        << r.err;
    r = run(dir, "export --format jsonl --order Title ROCK");
    // The title cut to exactly 27 characters.
    EXPECT_NE(r.out.find("\"title\":\"A Title Much Longer Than It\","), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"artist\":\"Lona\""), std::string::npos) << r.out;
}

TEST(SpintoolImport, JsonLinesWithTheirTotalsCheckedAgainstTheSongs) {
    support::TempDir dir("st");
    const std::string lines =
        R"({"title":"Kept","artist":"A","year":1975,"songs":[{"title":"One","minutes":3,"seconds":"05"},)"
        R"({"title":"Two","minutes":"4","seconds":"55"}],"total":{"minutes":"8","seconds":"00"}})"
        "\n"
        R"({"title":"Wrong total","songs":[{"title":"One","minutes":"3","seconds":"05"}],)"
        R"("total":{"minutes":"9","seconds":"00"}})"
        "\n\n"
        R"(not json)"
        "\n"
        R"({"title":"Too many sides","sides":[{},{},{},{},{}]})"
        "\n";
    // "-" reads the album lines from standard input, which the messages call "standard input".
    Ran r = run(dir, "import --format jsonl NEW -", lines);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("standard input: line 2, total minutes: 9 differs from the songs' times, "
                         "which give 3"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("standard input: line 4: not a JSON object; the album is skipped"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("standard input: line 5, key \"sides\": a list of at most 4 sides"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("2 albums imported, 2 skipped"), std::string::npos) << r.err;
    r = run(dir, "stats NEW");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Albums: 2\nSongs: 3\nPlaying time: 0:11:05\n"), std::string::npos)
        << r.out;
}

// The damage the engine's own tests make, each found and named; a sound database passes.
TEST(SpintoolCheck, FindsEachKindOfDamage) {
    support::TempDir dir("st");
    makealbums(dir, "ROCK", 300, 3);
    // The sound files, kept to build each damaged copy from and to restore them afterwards.
    const std::string trx = readfile(dir / "ROCK.TRX");
    const std::string idx = readfile(dir / "ROCK.IDX");
    Ran r = run(dir, "check ROCK.TRX");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ROCK.TRX: 300 albums, 13 of 13 indexes\nROCK.TRX: sound\n");
    EXPECT_EQ(r.err, "");

    // The slot word of the first record turned into a free slot's.
    std::string freed = trx;
    // Reads a little-endian 16-bit value from the first two bytes and adds 4 to find the first
    // record's slot word, read the same way.
    const size_t first = 4 + size_t(uint8_t(trx[0]) | uint8_t(trx[1]) << 8);
    const int word = uint8_t(trx[first]) | uint8_t(trx[first + 1]) << 8;
    // Writes the negated word back little-endian in two's complement, e.g. 0x0120 becomes 0xE0
    // then 0xFE.
    freed[first] = char((-word) & 0xFF);
    freed[first + 1] = char(((-word) >> 8) & 0xFF);
    std::string flipped = idx;
    flipped[512 + 12] = char(200); // a node's entry count beyond its block
    // Each case damages only one of the two files and keeps the other sound.
    const struct {
        const char* what;
        std::string trx, idx;
        const char* said;
    } damages[] = {
        {"a flipped byte in a node", trx, flipped, "index file unreadable: Error from cbt level"},
        {"a truncated data file", trx.substr(0, trx.size() - 9), idx, "runs past the end"},
        {"an index entry at a free slot", freed, idx, "points at a free slot"},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        // Both files are written every time, so no damage carries over to the next case.
        writefile(dir / "ROCK.TRX", d.trx);
        writefile(dir / "ROCK.IDX", d.idx);
        r = run(dir, "check ROCK");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("ROCK: damaged: "), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("spintool: ROCK: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(d.said), std::string::npos) << r.err;
    }
    // A damaged index file is built again from the albums.
    writefile(dir / "ROCK.TRX", trx);
    writefile(dir / "ROCK.IDX", flipped);
    r = run(dir, "check --rebuild ROCK");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find("ROCK: index file rebuilt\nROCK: 300 albums, 13 of 13 indexes\nROCK: sound\n"),
        std::string::npos)
        << r.out;
    // The rebuilt index was written to disk, since a plain check now passes.
    EXPECT_EQ(run(dir, "check ROCK").status, 0);
}

TEST(SpintoolCommandLine, UsageErrorsAndHelp) {
    support::TempDir dir("st");
    // ROCK exists so the cases naming it fail for their arguments rather than for a missing
    // database.
    makealbums(dir, "ROCK", 3, 4);
    const struct {
        const char* args;
        int status;
        // Status 2 is a usage error, 1 a database that cannot be used, and 0 help or version.
        const char* said; // on standard error, or for --help on standard output
    } cases[] = {
        {"", 2, "spintool: a command is needed"},
        {"frobnicate ROCK", 2, "unknown command frobnicate"},
        {"check", 2, "check takes one DATABASE"},
        {"check --fast ROCK", 2, "unknown switch --fast"},
        {"export --order Colour ROCK", 2, "unknown order Colour"},
        {"export --format xml ROCK", 2, "unknown format xml"},
        {"export -o", 2, "-o needs a value"},
        {"import ROCK", 2, "import takes DATABASE and FILE"},
        {"import ROCK albums.txt", 2, "give --format csv or --format jsonl"},
        {"stats MISSING", 1, "spintool: MISSING: cannot open: File not found"},
        {"stats /no/such/directory/that/is/much/too/long/for/a/database/name/anywhere/at/all/x", 1,
         "cannot be used as a database name"},
        {"import --help", 0, "Usage: spintool import"},
        {"--help", 0, "Usage: spintool COMMAND"},
        {"--version", 0, "spintool (Opaltune)"},
    };
    for (const auto& c : cases) {
        const Ran r = run(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        // Cases ending with status 0 are looked for on standard output, all others on standard
        // error.
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.said), std::string::npos)
            << c.args << "\n"
            << r.out << r.err;
    }
}

} // namespace
