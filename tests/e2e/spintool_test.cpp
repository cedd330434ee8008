// spintool run as a user runs it, in a directory of its own per test: exports and imports
// that give back the same bytes, a collection export written by hand, damaged databases
// found by check, and the exit statuses scripts rely on.
#include "catalogue/record/album.h"
#include "engine/isam/isam.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::string spintool = SPINTOOL_PATH;

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writefile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs spintool with args (shell words) in dir; standard input from input when given.
Ran run(const support::TempDir& dir, const std::string& args, const std::string& input = "") {
    std::string command = "cd '" + dir.path() + "' && '" + spintool + "' " + args + " >.out 2>.err";
    if (!input.empty()) {
        writefile(dir / ".in", input);
        command += " <.in";
    }
    Ran r;
    const int status = std::system(command.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readfile(dir / ".out");
    r.err = readfile(dir / ".err");
    return r;
}

// A stored text of up to room bytes: letters, digits, punctuation a CSV file must quote,
// and bytes above 127 (accented letters, box drawing, 0xFF).
std::string storedtext(std::mt19937& rng, int room, bool full) {
    static const std::string pool = std::string("abcXYZ 0189,\"';:!") +
                                    "\x80\x82\x94\x99\xa0\xa5\xb3\xc4"
                                    "\xdb\xe1\xe9\xfb\xfd\xff";
    const int length = full ? room : int(rng() % unsigned(room + 1));
    std::string s;
    for (int i = 0; i < length; ++i)
        s += pool[rng() % pool.size()];
    // A text the entry form keeps has no blank at either end.
    if (!s.empty() && s.front() == ' ') s.front() = 'a';
    if (!s.empty() && s.back() == ' ') s.back() = 'z';
    return s;
}

void put(int field, const std::string& text) {
    std::memcpy(catfields[field], text.data(), text.size());
    catfields[field][text.size()] = '\0';
}

// A database NAME in dir of count albums with every field used, made with the record
// library's own calls.
void makealbums(const support::TempDir& dir, const std::string& name, int count, unsigned seed) {
    support::WorkingDir in(dir.path());
    IsamDb* db = isamcreate(name.c_str(), 512, catfieldnames);
    ASSERT_NE(db, nullptr) << isamerrstr(isamerror);
    IsamIndex* physical = isamindex(db, "Physical Index");
    std::mt19937 rng(seed);
    for (int a = 0; a < count; ++a) {
        catclear();
        const bool full = a % 7 == 0;
        for (int f : {int(FLD_TITLE), int(FLD_ARTIST), int(FLD_CATEGORY), int(FLD_LABEL),
                      int(FLD_FORMAT), int(FLD_COMMENTS)})
            put(f, storedtext(rng, catsizes[size_t(f)] - 1, full));
        put(FLD_YEAR, std::to_string(10 + rng() % 90));
        const int songs = full ? catsongcount : 1 + int(rng() % catsongcount);
        for (int k = 1; k <= songs; ++k) {
            put(catsongfield(k), storedtext(rng, 28, full));
            put(catminutesfield(k), std::to_string(rng() % 60));
            char seconds[3];
            std::snprintf(seconds, sizeof seconds, "%02u", unsigned(rng() % 60));
            put(catsecondsfield(k), seconds);
        }
        cattotals();
        char date[16];
        std::snprintf(date, sizeof date, "%10ld", 600000000L + long(rng() % 400000000));
        put(FLD_DATEMODIFIED, date);
        ASSERT_EQ(isamadd(db, physical, catfields), ISAM_OK) << isamerrstr(isamerror);
    }
    ASSERT_EQ(catbuildindexes(db), ISAM_OK) << isamerrstr(isamerror);
    ASSERT_EQ(isamclose(db), ISAM_OK);
    isamexit();
}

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
    const std::string copy = "copy" + format.substr(0, 1) + order.substr(0, 1);
    Ran r =
        run(dir, "export --format " + format + " --order " + order + " -o " + first + " ALBUMS");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(dir, "import " + copy + " " + first);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(std::to_string(albums) + " albums imported"), std::string::npos) << r.err;
    r = run(dir, "export --order " + order + " -o " + second + " " + copy + ".TRX");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string a = readfile(dir / first);
    EXPECT_EQ(lines(a), albums + (format == "csv" ? 1 : 0)) << "one line an album";
    EXPECT_TRUE(a == readfile(dir / second)) << "the exports differ";
    r = run(dir, "check " + copy);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("sound"), std::string::npos) << r.out;
}

TEST(SpintoolRoundTrip, TwentyThousandAlbumsComeBackByteForByte) {
    support::TempDir dir("st");
    makealbums(dir, "ALBUMS", 20000, 1);
    for (const char* format : {"csv", "jsonl"})
        roundtrip(dir, format, "Artist", 20000);
    // The text is UTF-8: 0x94 is ö, 0xFF a no-break space, 0xC4 a box line.
    const std::string csv = readfile(dir / "first.csv");
    EXPECT_NE(csv.find("\xc3\xb6"), std::string::npos);
    EXPECT_NE(csv.find("\xc2\xa0"), std::string::npos);
    EXPECT_NE(csv.find("\xe2\x94\x80"), std::string::npos);
    EXPECT_EQ(csv.find('\xff'), std::string::npos) << "a stored byte written as it is";
}

TEST(SpintoolRoundTrip, EveryOrder) {
    support::TempDir dir("st");
    makealbums(dir, "ALBUMS", 600, 2);
    for (const char* order : {"Artist", "Title", "Category", "Year", "Label", "Format", "Date"})
        for (const char* format : {"csv", "jsonl"})
            roundtrip(dir, format, order, 600);
}

} // namespace
