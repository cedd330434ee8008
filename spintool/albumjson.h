// The JSON form of an album, one object a line: its texts by name, the songs as a list of
// {title, minutes, seconds} (empty songs after the last one left out), the four sides and
// the total as {minutes, seconds}, and the change date as ISO 8601.
#pragma once

// The key names, shared by the writer and the reader.
namespace albumjson {
constexpr const char* title = "title";
constexpr const char* artist = "artist";
constexpr const char* category = "category";
constexpr const char* year = "year";
constexpr const char* label = "label";
constexpr const char* format = "format";
constexpr const char* songs = "songs";
constexpr const char* minutes = "minutes";
constexpr const char* seconds = "seconds";
constexpr const char* sides = "sides";
constexpr const char* total = "total";
constexpr const char* comments = "comments";
constexpr const char* modified = "modified";
} // namespace albumjson
