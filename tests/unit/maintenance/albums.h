// Album databases for the maintenance tests: made with the catalogue's own calls, and read
// back (after the structural check) as lists of records.
#pragma once

#include "catalogue/album.h"
#include "engine/isam/isam.h"
#include "engine/isam/isamcheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace dbmtest {

using Album = std::vector<std::string>; // every field, in field order

// n albums that differ in title, spread over a few artists and years, each with two songs;
// the total time is as the entry form computes it.
inline std::vector<Album> numberedalbums(int n, int first = 0) {
    static const char* artists[] = {"Abba", "beatles", "Cream", "Doors", "ABBA"};
    std::vector<Album> out;
    for (int i = first; i < first + n; ++i) {
        catclear();
        AlbumRecord& r = catrecord;
        std::snprintf(r.title, sizeof r.title, "Album %05d", i);
        std::snprintf(r.artist, sizeof r.artist, "%s", artists[i % 5]);
        std::snprintf(r.year, sizeof r.year, "%02u", 60u + static_cast<unsigned>(i) % 30u);
        std::snprintf(r.label, sizeof r.label, "Label %d", i % 7);
        std::snprintf(r.format, sizeof r.format, "%s", i % 2 ? "CD" : "LP");
        std::snprintf(r.category, sizeof r.category, "%s", i % 3 ? "Rock" : "Jazz");
        for (int k = 0; k < 2; ++k) {
            std::snprintf(r.songs[k].title, sizeof r.songs[k].title, "Song %d of %d", k + 1, i);
            std::snprintf(r.songs[k].minutes, sizeof r.songs[k].minutes, "%d", 3 + k);
            std::snprintf(r.songs[k].seconds, sizeof r.songs[k].seconds, "%02u",
                          static_cast<unsigned>(i * 7 + k) % 60u);
        }
        cattotals();
        Album a;
        for (int f = 0; f < catfieldcount; ++f)
            a.emplace_back(catfields[f]);
        out.push_back(a);
    }
    return out;
}

// A new album database NAME (any name isamcreate takes) holding albums, closed again.
inline void makedatabase(const std::string& name, const std::vector<Album>& albums) {
    IsamDb* db = isamcreate(name.c_str(), 512, catfieldnames);
    ASSERT_NE(db, nullptr) << name << ": " << isamerrstr(isamerror);
    ASSERT_EQ(catbuildindexes(db), 1) << isamerrstr(isamerror);
    for (const Album& a : albums) {
        std::vector<const char*> p;
        for (const std::string& f : a)
            p.push_back(f.c_str());
        p.push_back(nullptr);
        ASSERT_EQ(isamadd(db, nullptr, p.data()), 1) << isamerrstr(isamerror);
    }
    ASSERT_EQ(isamclose(db), 1);
}

// The albums of the open database db in the order of index (record order for
// "Physical Index").
inline std::vector<Album> albumsof(IsamDb* db, const char* index) {
    std::vector<Album> out;
    IsamIndex* ix = isamindex(db, index);
    EXPECT_NE(ix, nullptr) << index;
    if (!ix) return out;
    const int count = isamfieldcount(db);
    for (int s = isamfirst(db, ix); s == 1; s = isamnext(db, ix)) {
        std::vector<char*> fields(static_cast<size_t>(count) + 1, nullptr);
        char buffer[catmaxrecord + 1];
        EXPECT_EQ(isamread(db, ix, fields.data(), buffer, sizeof buffer), 1);
        Album a;
        for (int f = 0; f < count; ++f)
            a.emplace_back(fields[static_cast<size_t>(f)] ? fields[static_cast<size_t>(f)] : "");
        out.push_back(a);
    }
    return out;
}

// The albums of database NAME in "Artist_Year" order, after the structural check of its
// files (with allfree, every free slot must be in the bookkeeping). Empty when it does not
// open; the database is closed again.
inline std::vector<Album> storedalbums(const std::string& name, const char* index = "Artist_Year",
                                       bool allfree = true) {
    IsamDb* db = isamopen(name.c_str());
    EXPECT_NE(db, nullptr) << name << ": " << isamerrstr(isamerror);
    if (!db) return {};
    EXPECT_EQ(isamcheck(db, allfree), "") << name;
    std::vector<Album> out = albumsof(db, index);
    isamclose(db);
    return out;
}

inline std::vector<std::string> titles(const std::vector<Album>& albums) {
    std::vector<std::string> out;
    for (const Album& a : albums)
        out.push_back(a[FLD_TITLE]);
    return out;
}

} // namespace dbmtest
