// The stored forms of the year and the change date, and the forms files hold them in.
#pragma once

#include <string>
#include <string_view>

// The year as files show it: two stored digits with the implied 19 before them ("75" is
// "1975"); any other stored text as it is.
void toolyearout(std::string& out, std::string_view stored);
// The stored form of a year from a file: "1975", "1975-03-01" and "75" all give "75", an
// empty text gives an empty one. False (with what is wrong in *problem) for a year the
// database cannot keep.
bool toolyearin(std::string_view text, std::string& stored, std::string* problem);

// The change date (seconds since 1970, as stored) as ISO 8601 in UTC, "2024-05-01T12:00:00Z";
// an empty text stays empty and a text that is no number is written as it is.
void tooldateout(std::string& out, std::string_view stored);
// The stored form of a date from a file: "2024-05-01T12:00:00Z", "2024-05-01 12:00:00"
// (taken as UTC), "2024-05-01", or seconds. False for anything else.
bool tooldatein(std::string_view text, std::string& stored);
// The stored form of a time in seconds since 1970.
std::string tooldatestored(long seconds);
