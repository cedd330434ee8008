// Album databases for the tests: made beforehand with the catalogue's own calls, and read
// back afterwards from the files a program left behind.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace support {

// An album to store: the fields named here, every other field empty.
struct NewAlbum {
    std::string title, artist, category, year, label, format, comments;
    long date = 0; // "DateModified" in seconds; 0 keeps the time of storing
    int songs = 0; // songs 1..songs get the title "Song k" and the time 3:05
};

// A database named name in dir holding albums, with the thirteen album indexes.
void makedatabase(const std::string& dir, const std::vector<NewAlbum>& albums,
                  const std::string& name = "SPINFILE");

using StoredAlbum = std::vector<std::string>; // every field, in order

// The albums of the database name in dir in title order, after a structural check of its
// files (a fault found fails the test).
std::vector<StoredAlbum> storedalbums(const std::string& dir, const std::string& name = "SPINFILE");
// The same by title; of albums with one title, the last in title order.
std::map<std::string, StoredAlbum> storedbytitle(const std::string& dir,
                                                 const std::string& name = "SPINFILE");

} // namespace support
