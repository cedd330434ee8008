// What the locate tests share: album databases with songs of their own titles, made with the
// catalogue's own calls before spinfile runs over them, and the steps of a session.
#pragma once

#include "catalogue/album.h"
#include "engine/isam/isam.h"
#include "harness.h"
#include "tests/support/albums.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace locatetest {

using namespace e2e::keys;
using support::storedalbums;

struct Album {
    std::string title, artist, year, label, format, comments;
    std::vector<std::string> songs; // each 3:05
};

inline void put(char* field, size_t size, const std::string& text) {
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// A database named SPINFILE in dir holding albums in the order given; the indexes are built
// once all are stored, which keeps large databases quick to make.
inline void makedatabase(const std::string& dir, const std::vector<Album>& albums) {
    support::WorkingDir in(dir);
    IsamDb* db = isamcreate("SPINFILE", 512, catfieldnames);
    ASSERT_NE(db, nullptr) << isamerrstr(isamerror);
    for (const Album& a : albums) {
        catclear();
        AlbumRecord& r = catrecord;
        put(r.title, sizeof r.title, a.title);
        put(r.artist, sizeof r.artist, a.artist);
        put(r.year, sizeof r.year, a.year);
        put(r.label, sizeof r.label, a.label);
        put(r.format, sizeof r.format, a.format);
        put(r.comments, sizeof r.comments, a.comments);
        for (size_t k = 0; k < a.songs.size() && k < catsongcount; ++k) {
            put(r.songs[k].title, sizeof r.songs[k].title, a.songs[k]);
            put(r.songs[k].minutes, sizeof r.songs[k].minutes, "3");
            put(r.songs[k].seconds, sizeof r.songs[k].seconds, "05");
        }
        cattotals();
        ASSERT_EQ(isamadd(db, nullptr, catfields), ISAM_OK) << isamerrstr(isamerror);
    }
    ASSERT_EQ(catbuildindexes(db), ISAM_OK) << isamerrstr(isamerror);
    ASSERT_EQ(isamclose(db), ISAM_OK);
    isamexit();
}

// The program up with the About box of the start taken away.
inline void startmenu(e2e::Session& s) {
    ASSERT_TRUE(s.start(SPINFILE_PATH, {}));
    ASSERT_TRUE(s.waitfortext("Opaltune Version 1.1")) << s.text();
    ASSERT_TRUE(s.waitfortext("Database and System Functions")) << s.text();
    s.settle();
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains("Opaltune Version 1.1"); })) << s.text();
}

inline void quit(e2e::Session& s) {
    s.send(altx);
    ASSERT_TRUE(s.waitfortext("Exit Opaltune? N")) << s.text();
    s.send("y");
    ASSERT_EQ(s.waitexit(), 0);
    EXPECT_EQ(s.errors(), "") << "nothing on standard error, sanitizer reports included";
}

// A message box, then a key to take it away.
inline void expectmessage(e2e::Session& s, const std::string& text) {
    ASSERT_TRUE(s.waitfortext(text)) << s.text();
    s.settle();
    s.send(enter);
    ASSERT_TRUE(s.waitfor([&] { return !s.contains(text); })) << s.text();
}

} // namespace locatetest
