/*
 * Builds one album at a time in the catalogue's shared fields (catfields). begin clears the fields
 * and the per-album state. text, year, date and total then store values or record problems. finish
 * accepts or rejects the album and fills in the totals and the date. A refusal rejects the whole
 * album, while notes only report.
 */
#include "spintool/albumbuilder.h"

#include "catalogue/record/album.h"
#include "spintool/albumvalues.h"

#include <cctype>
#include <cstring>

namespace {

// An empty string counts as a number.
bool isnumber(std::string_view s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool istime(int field) {
    // Song columns come in threes from FLD_SONG1 up to FLD_SIDES. The first of each three is text
    // and the other two are times.
    return field >= FLD_SONG1 && field < FLD_SIDES && (field - FLD_SONG1) % 3 != 0;
}

void store(int field, std::string_view bytes) {
    // Writes without checking the size, so the bytes plus the terminator must fit catsizes of the
    // field.
    std::memcpy(catfields[field], bytes.data(), bytes.size());
    catfields[field][bytes.size()] = '\0';
}

// Expects digits only; leading zeros do not change the value, so "0042" equals "42".
long value(std::string_view s) {
    long v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

bool plain(std::string_view s) {
    // Every byte looked at, without a branch each: the loop runs many bytes at a time.
    unsigned char all = 0;
    for (char c : s)
        all |= static_cast<unsigned char>(c);
    return all < 0x80;
}

} // namespace

// The transliterated and truncated counts and the date stamp are not reset, so they carry across
// the albums of one import.
void AlbumBuilder::begin() {
    catclear();
    refused_ = false;
    dated_ = false;
    problems_.clear();
    notes_.clear();
    totals_.clear();
    totalwhere_.clear();
}

void AlbumBuilder::refuse(const std::string& what) {
    refused_ = true;
    problems_.push_back(what);
}

void AlbumBuilder::text(int field, std::string_view utf8, const std::string& where) {
    // Most columns of a row are empty (songs an album does not have).
    if (utf8.empty()) {
        catfields[field][0] = '\0';
        return;
    }
    // Most texts are plain ASCII and fit: stored as they are.
    const size_t room = size_t(catsizes[size_t(field)] - 1);
    if (utf8.size() <= room && plain(utf8) && (!istime(field) || isnumber(utf8))) {
        store(field, utf8);
        return;
    }
    // The conversion buffer is a member, reused for every field.
    ToolText& converted = converted_;
    toolcp437(utf8, transliterate_, converted);
    if (converted.unmapped) {
        refuse(where + ": \"" + converted.firstbad +
               "\" has no code page 437 form (--transliterate writes its nearest letters)");
        return;
    }
    if (converted.changed) ++transliterated_;
    // Times are checked after conversion, so digits that come from other scripts can still pass.
    if (istime(field) && !isnumber(converted.bytes)) {
        refuse(where + ": \"" + std::string(utf8) + "\" is no number");
        return;
    }
    if (converted.bytes.size() > room) {
        if (!truncate_) {
            refuse(where + ": longer than its " + std::to_string(room) +
                   " characters (--truncate cuts it)");
            return;
        }
        // --truncate cuts to exactly the room of the field and counts the cut.
        converted.bytes.resize(room);
        ++truncated_;
    }
    store(field, converted.bytes);
}

void AlbumBuilder::year(std::string_view text, const std::string& where) {
    std::string stored;
    std::string problem;
    if (!toolyearin(text, stored, &problem)) {
        refuse(where + ": " + problem);
        return;
    }
    store(FLD_YEAR, stored);
}

void AlbumBuilder::date(std::string_view text, const std::string& where) {
    // An empty date leaves the field as begin cleared it, and dated_ stays false.
    if (text.empty()) return;
    std::string stored;
    if (!tooldatein(text, stored)) {
        refuse(where + ": \"" + std::string(text) + "\" is no date");
        return;
    }
    store(FLD_DATEMODIFIED, stored);
    dated_ = true;
}

void AlbumBuilder::total(int field, std::string_view text, const std::string& where) {
    if (text.empty()) return;
    // A bad total only adds a note and the album is still accepted; totals of more than six digits
    // count as bad.
    if (!isnumber(text) || text.size() > 6) {
        notes_.push_back(where + ": \"" + std::string(text) + "\" is no number");
        return;
    }
    totals_.emplace_back(field, std::string(text));
    totalwhere_.push_back(where);
}

bool AlbumBuilder::finish(long now) {
    if (refused_) return false;
    if (catisblank()) {
        refuse("the album has no text");
        return false;
    }
    // The date is copied before cattotals and written back afterwards, so a date given in the row
    // is the one kept.
    std::string date(catrecord.datemodified);
    cattotals();
    if (dated_) {
        store(FLD_DATEMODIFIED, date);
    } else {
        // One import stores one moment for all its undated albums: its text is made once.
        if (now != stampsecs_ || stamp_.empty()) {
            stamp_ = tooldatestored(now);
            stampsecs_ = now;
        }
        store(FLD_DATEMODIFIED, stamp_);
    }
    for (size_t i = 0; i < totals_.size(); ++i) {
        const auto& [field, given] = totals_[i];
        const char* computed = catfields[field];
        // Totals are compared by numeric value; a difference is only a note and the computed total
        // stays in the field.
        if (value(given) != value(computed))
            notes_.push_back(totalwhere_[i] + ": " + given +
                             " differs from the songs' times, which give " + computed +
                             " (the songs' times are kept)");
    }
    return true;
}
