// The album database's fields and indexes, as the catalogue defines them, for the record
// layer's tests and benchmarks: 169 text fields (largest record 1937 bytes) and 13 indexes.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace albumschema {

// Holds a field's name and its size; randomalbum writes at most size minus one characters into
// each field.
struct Field {
    std::string name;
    int size; // buffer size with the terminating zero
};

// Builds the fields in record order, so a field's position is its number: the six album fields
// (0–5), three fields for each of 48 songs (6–149), minutes and seconds for four sides (150–157),
// the totals (158, 159), Comments (160), DateModified (161), and seven one-byte fields from r6
// down to r0 (162–168), 169 in all.
inline std::vector<Field> fields() {
    std::vector<Field> f = {{"Title", 28}, {"Artist", 28}, {"Category", 28},
                            {"Year", 3},   {"Label", 26},  {"Format", 26}};
    for (int k = 1; k <= 48; ++k) {
        f.push_back({"Song " + std::to_string(k), 29});
        f.push_back({"Minutes " + std::to_string(k), 3});
        f.push_back({"Seconds " + std::to_string(k), 3});
    }
    for (int s = 1; s <= 4; ++s) {
        f.push_back({"Minutes Side " + std::to_string(s), 4});
        f.push_back({"Seconds Side " + std::to_string(s), 3});
    }
    f.push_back({"Total Minutes", 5});
    f.push_back({"Total Seconds", 4});
    f.push_back({"Comments", 63});
    f.push_back({"DateModified", 11});
    for (int r = 6; r >= 0; --r)
        f.push_back({"r" + std::to_string(r), 1});
    return f;
}

// Each number is that field's position in the fields() list, and FIELD_COUNT is that list's
// length.
enum {
    FLD_TITLE = 0,
    FLD_ARTIST = 1,
    FLD_CATEGORY = 2,
    FLD_YEAR = 3,
    FLD_LABEL = 4,
    FLD_FORMAT = 5,
    FLD_COMMENTS = 160,
    FLD_DATEMODIFIED = 161,
    FIELD_COUNT = 169
};
// Gives the number of a song's title field: song(1) is 6 and song(48) is 147, whose seconds field
// is 149, just before the side fields at 150.
inline int song(int k) {
    return 6 + 3 * (k - 1);
} // k = 1..48; minutes and seconds follow

// Pairs each index name with the fields of its key, in key order; the list is built on the first
// call and the same object is returned every time.
inline const std::vector<std::pair<std::string, std::vector<std::string>>>& indexes() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> list = {
        {"Artist_Title_Label", {"Artist", "Title", "Label"}},
        {"Artist", {"Artist"}},
        {"Title", {"Title"}},
        {"Label", {"Label"}},
        {"Title_Artist", {"Title", "Artist"}},
        {"Title_Label", {"Title", "Label"}},
        {"Artist_Label", {"Artist", "Label"}},
        {"DateModified", {"DateModified"}},
        {"Artist_Year", {"Artist", "Year"}},
        {"Label_Artist_Year", {"Label", "Artist", "Year"}},
        {"Category_Artist_Year", {"Category", "Artist", "Year"}},
        {"Year_Artist", {"Year", "Artist"}},
        {"Format_Artist_Year", {"Format", "Artist", "Year"}},
    };
    return list;
}

// A plausible album: a few words per text, 8 to 20 songs with times and side totals.
inline std::vector<std::string> randomalbum(std::mt19937& rng, int songs) {
    static const char* words[] = {"Blue",  "night", "Road", "of",   "the",  "Love", "river",
                                  "Dance", "Stone", "fire", "GOLD", "Moon", "city", "Heart"};
    // Both bounds are inclusive, and draws come from the caller's generator, so a fixed seed gives
    // the same album again.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Joins one to four words with single spaces and cuts the result to max characters, where max
    // is the field's size less one, e.g. 27 for Title's 28.
    auto text = [&](size_t max) {
        std::string s;
        int n = pick(1, 4);
        for (int i = 0; i < n; ++i) {
            if (!s.empty()) s += ' ';
            s += words[pick(0, 13)];
        }
        return s.substr(0, max);
    };
    std::vector<std::string> r(FIELD_COUNT);
    r[FLD_TITLE] = text(27);
    r[FLD_ARTIST] = text(27);
    r[FLD_CATEGORY] = pick(0, 1) ? "Rock" : "Jazz";
    r[FLD_YEAR] = std::to_string(pick(50, 99));
    r[FLD_LABEL] = text(25);
    r[FLD_FORMAT] = pick(0, 1) ? "CD" : "LP";
    int total = 0;
    // Songs past 48 are dropped, and each song's time is added to the total; e.g. 3:05 and 4:58
    // give 483 seconds.
    for (int k = 1; k <= songs && k <= 48; ++k) {
        r[static_cast<size_t>(song(k))] = text(28);
        int m = pick(1, 9), s = pick(0, 59);
        r[static_cast<size_t>(song(k) + 1)] = std::to_string(m);
        r[static_cast<size_t>(song(k) + 2)] = std::to_string(s);
        total += m * 60 + s;
    }
    // Side one carries the whole running time and sides two to four are "0". With 483 seconds,
    // side one gets "8" and "3", while the album totals at 158 and 159 get "8" and "03", the
    // seconds zero-padded.
    r[150] = std::to_string(total / 60);
    r[151] = std::to_string(total % 60);
    for (int i = 152; i < 158; i += 2)
        r[static_cast<size_t>(i)] = "0", r[static_cast<size_t>(i + 1)] = "0";
    r[158] = std::to_string(total / 60);
    char sec[8];
    std::snprintf(sec, sizeof sec, "%02d", total % 60);
    r[159] = sec;
    r[FLD_COMMENTS] = text(62);
    char date[16];
    // Writes a nine-digit number right-aligned in ten columns with a leading space, filling
    // DateModified's 11-byte buffer; fields 162 to 168 stay empty.
    std::snprintf(date, sizeof date, "%10ld", 700000000L + pick(0, 100000000));
    r[FLD_DATEMODIFIED] = date;
    return r;
}

} // namespace albumschema
