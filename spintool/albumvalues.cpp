#include "spintool/albumvalues.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

void toolyearout(std::string& out, std::string_view stored) {
    if (stored.size() == 2 && digits(stored)) out += "19";
    out += stored;
}

bool toolyearin(std::string_view text, std::string& stored, std::string* problem) {
    stored.clear();
    if (text.empty()) return true;
    if (text.size() <= 2 && digits(text)) {
        stored = text;
        return true;
    }
    // A full date keeps only its year.
    std::string_view year = text.substr(0, 4);
    if (digits(year) && (text.size() == 4 || text[4] == '-')) {
        if (year.substr(0, 2) != "19") {
            if (problem)
                *problem =
                    "year " + std::string(year) + " does not fit (the database keeps 1900-1999)";
            return false;
        }
        stored = year.substr(2);
        return true;
    }
    if (problem) *problem = "\"" + std::string(text) + "\" is no year";
    return false;
}

void tooldateout(std::string& out, std::string_view stored) {
    size_t at = 0;
    while (at < stored.size() && stored[at] == ' ')
        ++at;
    const std::string_view number = stored.substr(at);
    if (!digits(number) || number.size() > 12) {
        out += stored;
        return;
    }
    const std::time_t t = static_cast<std::time_t>(std::stoll(std::string(number)));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    out += text;
}

std::string tooldatestored(long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%10ld", seconds);
    return text;
}

bool tooldatein(std::string_view text, std::string& stored) {
    if (digits(text) && text.size() <= 10) {
        stored = tooldatestored(std::stol(std::string(text)));
        return true;
    }
    const std::string s(text);
    std::tm tm{};
    char sep = 0;
    char zone[4] = {};
    int n = std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%3s", &tm.tm_year, &tm.tm_mon,
                        &tm.tm_mday, &sep, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, zone);
    const bool dateonly = n == 3 && s.size() == 10;
    const bool full =
        (n == 7 || (n == 8 && std::string_view(zone) == "Z")) && (sep == 'T' || sep == ' ');
    if (!dateonly && !full) return false;
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const std::time_t t = timegm(&tm);
    if (t < 0 || t > 9999999999L) return false;
    stored = tooldatestored(static_cast<long>(t));
    return true;
}
