// Clearing, trimming and the blank test of the current album, and format classes.
#include "catalogue/album.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Writes text into one of the record's buffers, cut to its size.
void set(char* field, const char* text) {
    // The field must be one of the pointers in catfields; its position there gives its size in
    // catsizes.
    int i = 0;
    while (catfields[i] != field)
        ++i;
    std::snprintf(field, static_cast<size_t>(catsizes[static_cast<size_t>(i)]), "%s", text);
}

// Every byte is set to 'x' first, so any byte catclear misses shows up.
TEST(AlbumRecord, ClearZeroesEveryByte) {
    std::memset(&catrecord, 'x', sizeof catrecord);
    catclear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(&catrecord);
    for (size_t i = 0; i < sizeof catrecord; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

// Leading and trailing spaces and tabs go from each typed field, inner spaces stay ("a  b"), and
// the derived times and stamp are not touched.
TEST(AlbumRecord, TrimTypedFields) {
    catclear();
    set(catrecord.title, "  Blue Train \t");
    set(catrecord.artist, "\tJohn");
    set(catrecord.category, "Jazz   ");
    set(catrecord.year, " 7");
    set(catrecord.label, " ");
    set(catrecord.format, "  LP  ");
    set(catrecord.songs[0].title, " Moment's Notice ");
    set(catrecord.songs[0].minutes, " 9");
    set(catrecord.songs[0].seconds, "1 ");
    set(catrecord.songs[47].title, "  Last");
    set(catrecord.comments, "  a  b  ");
    // Derived fields are left as they are.
    set(catrecord.sides[0].minutes, " 1 ");
    set(catrecord.totalseconds, " 5 ");
    set(catrecord.datemodified, "        42");

    cattrim();
    EXPECT_STREQ(catrecord.title, "Blue Train");
    EXPECT_STREQ(catrecord.artist, "John");
    EXPECT_STREQ(catrecord.category, "Jazz");
    EXPECT_STREQ(catrecord.year, "7");
    EXPECT_STREQ(catrecord.label, "");
    EXPECT_STREQ(catrecord.format, "LP");
    EXPECT_STREQ(catrecord.songs[0].title, "Moment's Notice");
    EXPECT_STREQ(catrecord.songs[0].minutes, "9");
    EXPECT_STREQ(catrecord.songs[0].seconds, "1");
    EXPECT_STREQ(catrecord.songs[47].title, "Last");
    EXPECT_STREQ(catrecord.comments, "a  b");
    EXPECT_STREQ(catrecord.sides[0].minutes, " 1 ");
    EXPECT_STREQ(catrecord.totalseconds, " 5 ");
    EXPECT_STREQ(catrecord.datemodified, "        42");
}

// The title fills its buffer to the last byte before the terminator, and all-space comments trim
// to nothing; neither loses its terminator.
TEST(AlbumRecord, TrimKeepsFullFieldsTerminated) {
    catclear();
    std::memset(catrecord.title, 'T', sizeof catrecord.title - 1);
    std::memset(catrecord.comments, ' ', sizeof catrecord.comments - 1);
    cattrim();
    EXPECT_EQ(std::string(catrecord.title), std::string(27, 'T'));
    EXPECT_STREQ(catrecord.comments, "");
    EXPECT_STREQ(catrecord.artist, "");
}

// Only typed text makes an album: white space, song times, totals and the stamp leave it blank.
TEST(AlbumRecord, BlankLooksOnlyAtTypedText) {
    catclear();
    EXPECT_EQ(catisblank(), 1);

    // White space and times do not make an album.
    set(catrecord.title, "  \t ");
    set(catrecord.songs[3].minutes, " 3");
    set(catrecord.songs[3].seconds, "45");
    set(catrecord.totalminutes, "3");
    set(catrecord.datemodified, "1700000000");
    EXPECT_EQ(catisblank(), 1);

    char* visible[] = {catrecord.title,          catrecord.artist,          catrecord.category,
                       catrecord.year,           catrecord.label,           catrecord.format,
                       catrecord.songs[0].title, catrecord.songs[47].title, catrecord.comments};
    // Each visible field on its own, even behind a leading space, makes the album not blank.
    for (char* field : visible) {
        catclear();
        set(field, " x");
        // On failure the field's offset in the record names it.
        EXPECT_EQ(catisblank(), 0) << field - reinterpret_cast<char*>(&catrecord);
    }
}

// The class follows from how the format begins, ignoring letter case: "CD" gives a disk, "tape",
// "dat" and "video" give numbered songs, and anything else, including a leading space or a text
// shorter than these, gives sides.
TEST(AlbumRecord, FormatClasses) {
    struct Case {
        const char* format;
        CatFormatClass cls;
    } cases[] = {
        {"CD", CAT_DISK},          {"cd-rom", CAT_DISK},
        {"Cd Single", CAT_DISK},   {"Tape", CAT_NUMBERED},
        {"TAPE 90", CAT_NUMBERED}, {"dat", CAT_NUMBERED},
        {"Video", CAT_NUMBERED},   {"videodisc", CAT_NUMBERED},
        {"", CAT_SIDES},           {"LP", CAT_SIDES},
        {"C", CAT_SIDES},          {"Tap", CAT_SIDES},
        {" CD", CAT_SIDES},        {"Cassette", CAT_SIDES},
        {"DA", CAT_SIDES},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catformatclass(c.format), c.cls) << '"' << c.format << '"';
}

} // namespace
