/*
 * makedatabase builds a database in dir from the catalogue's own field names and index
 * definitions, fills the album record for each NewAlbum and adds it through the Title index, then
 * closes it. storedalbums reopens the files, runs isamcheck on them and walks the Title index,
 * turning each record into its strings, and storedbytitle files those strings under their title.
 * Both move the working directory into dir only for the call and end with isamexit.
 */
#include "tests/support/albums.h"

#include "catalogue/album.h"
#include "engine/isam/isam.h"
#include "engine/isam/isamcheck.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace support {

namespace {

// Copies at most size - 1 bytes and always terminates, so a longer text is cut: size 5 and
// "Beatles" store "Beat". size must be at least 1.
void put(char* field, size_t size, const std::string& text) {
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

} // namespace

void makedatabase(const std::string& dir, const std::vector<NewAlbum>& albums,
                  const std::string& name) {
    // The database name is a plain file name, so the files land in dir.
    WorkingDir in(dir);
    IsamDb* db = isamcreate(name.c_str(), 512, catfieldnames);
    // An ASSERT in a void function returns from it, so on failure no album is added.
    ASSERT_NE(db, nullptr) << isamerrstr(isamerror);
    ASSERT_EQ(catbuildindexes(db), ISAM_OK) << isamerrstr(isamerror);
    IsamIndex* index = isamindex(db, "Title");
    for (const NewAlbum& a : albums) {
        // Each album starts from a cleared record, so fields of the one before never carry over.
        catclear();
        AlbumRecord& r = catrecord;
        put(r.title, sizeof r.title, a.title);
        put(r.artist, sizeof r.artist, a.artist);
        put(r.category, sizeof r.category, a.category);
        put(r.year, sizeof r.year, a.year);
        put(r.label, sizeof r.label, a.label);
        put(r.format, sizeof r.format, a.format);
        put(r.comments, sizeof r.comments, a.comments);
        for (int k = 0; k < a.songs; ++k) {
            put(r.songs[k].title, sizeof r.songs[k].title, "Song " + std::to_string(k + 1));
            put(r.songs[k].minutes, sizeof r.songs[k].minutes, "3");
            put(r.songs[k].seconds, sizeof r.songs[k].seconds, "05");
        }
        // Runs after the songs are filled in and before the record is added.
        cattotals();
        if (a.date) {
            char date[32];
            // Right-aligned to ten characters, so 999999999 becomes " 999999999" and an older date
            // sorts before a newer one.
            std::snprintf(date, sizeof date, "%10ld", a.date);
            put(r.datemodified, sizeof r.datemodified, date);
        }
        ASSERT_EQ(isamadd(db, index, catfields), ISAM_OK) << isamerrstr(isamerror);
    }
    ASSERT_EQ(isamclose(db), ISAM_OK);
    isamexit();
}

std::vector<StoredAlbum> storedalbums(const std::string& dir, const std::string& name) {
    std::vector<StoredAlbum> albums;
    WorkingDir in(dir);
    IsamDb* db = isamopen(name.c_str());
    EXPECT_NE(db, nullptr) << isamerrstr(isamerror);
    if (db) {
        EXPECT_EQ(isamcheck(db), "");
        IsamIndex* index = isamindex(db, "Title");
        EXPECT_NE(index, nullptr);
        for (int r = isamfirst(db, index); index && r == ISAM_OK; r = isamnext(db, index)) {
            // One pointer more than there are fields, all null at first, so a field that isamread
            // does not set reads back as "".
            char* fields[catfieldcount + 1] = {};
            char buffer[catmaxrecord + 1];
            EXPECT_EQ(isamread(db, index, fields, buffer, sizeof buffer), ISAM_OK);
            StoredAlbum album;
            for (int f = 0; f < catfieldcount; ++f)
                album.emplace_back(fields[f] ? fields[f] : "");
            albums.push_back(album);
        }
    }
    isamexit();
    return albums;
}

std::map<std::string, StoredAlbum> storedbytitle(const std::string& dir, const std::string& name) {
    std::map<std::string, StoredAlbum> bytitle;
    for (StoredAlbum& album : storedalbums(dir, name))
        bytitle[album[FLD_TITLE]] = std::move(album);
    return bytitle;
}

} // namespace support
