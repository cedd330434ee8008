/*
 * Converts the year and the change date between their stored forms and the texts files hold. A
 * year is stored as the last two digits of a year from 1900 to 1999, and a date as seconds since
 * 1970, right-aligned in ten characters. The out functions append to the caller's string and copy
 * unrecognised stored text as it is. The in functions check the text and return false for anything
 * they cannot store.
 */
#include "spintool/albumvalues.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

// An empty text is not a number here, so "" is never taken as a year or a count of seconds.
bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

void toolyearout(std::string& out, std::string_view stored) {
    // "75" becomes "1975"; "7" or any longer text gets no prefix.
    if (stored.size() == 2 && digits(stored)) out += "19";
    out += stored;
}

bool toolyearin(std::string_view text, std::string& stored, std::string* problem) {
    stored.clear();
    if (text.empty()) return true;
    // One or two digits count as already stored: "75" stays "75" and "5" stays "5".
    if (text.size() <= 2 && digits(text)) {
        stored = text;
        return true;
    }
    // A full date keeps only its year.
    std::string_view year = text.substr(0, 4);
    // Four digits alone or followed by '-' are a year: "1975-03-01" gives "75".
    if (digits(year) && (text.size() == 4 || text[4] == '-')) {
        // Only 19xx fits two stored digits, so "2001" is refused with the reason in *problem.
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
    // tooldatestored pads with leading blanks, so those are skipped first; a text that is not all
    // digits, or has more than 12, is copied as it is.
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
    // 1714564800 fills all ten places; smaller values get leading blanks.
    std::snprintf(text, sizeof text, "%10ld", seconds);
    return text;
}

namespace {

// The number of n digits at s[at], or -1.
int digitsat(std::string_view s, size_t at, size_t n) {
    if (at + n > s.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

bool tooldatein(std::string_view text, std::string& stored) {
    // A plain number of up to ten digits is taken as seconds.
    if (digits(text) && text.size() <= 10) {
        stored = tooldatestored(std::stol(std::string(text)));
        return true;
    }
    // YYYY-MM-DD, then optionally T or a blank, HH:MM:SS and optionally Z.
    std::tm tm{};
    // On a short text these give -1, but the size check below rejects it anyway. A date alone
    // leaves the hour, minute and second at 0, which is midnight UTC.
    tm.tm_year = digitsat(text, 0, 4);
    tm.tm_mon = digitsat(text, 5, 2);
    tm.tm_mday = digitsat(text, 8, 2);
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
    if (text.size() > 10) {
        const bool zone = text.size() == 20 && text[19] == 'Z';
        if ((text.size() != 19 && !zone) || (text[10] != 'T' && text[10] != ' ') ||
            text[13] != ':' || text[16] != ':')
            return false;
        tm.tm_hour = digitsat(text, 11, 2);
        tm.tm_min = digitsat(text, 14, 2);
        tm.tm_sec = digitsat(text, 17, 2);
    }
    if (tm.tm_year < 0 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 ||
        tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 ||
        tm.tm_sec > 60)
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const std::time_t t = timegm(&tm);
    // Keeps the result to at most ten digits, the width tooldatestored writes.
    if (t < 0 || t > 9999999999L) return false;
    stored = tooldatestored(static_cast<long>(t));
    return true;
}
