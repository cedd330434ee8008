// The album's field tables and the start-up check of them.
#include "catalogue/album.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AlbumFields, NamesInStoredOrder) {
    struct Case {
        int field;
        const char* name;
    } cases[] = {
        {0, "Title"},
        {1, "Artist"},
        {2, "Category"},
        {3, "Year"},
        {4, "Label"},
        {5, "Format"},
        {6, "Song 1"},
        {7, "Minutes 1"},
        {8, "Seconds 1"},
        {147, "Song 48"},
        {148, "Minutes 48"},
        {149, "Seconds 48"},
        {150, "Minutes Side 1"},
        {151, "Seconds Side 1"},
        {156, "Minutes Side 4"},
        {157, "Seconds Side 4"},
        {158, "Total Minutes"},
        {159, "Total Seconds"},
        {160, "Comments"},
        {161, "DateModified"},
        {162, "r6"},
        {168, "r0"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(catfieldnames[c.field], c.name) << c.field;
    EXPECT_EQ(catfieldnames[169], nullptr);
    for (int k = 1; k <= 48; ++k) {
        EXPECT_EQ(catfieldnames[catsongfield(k)], "Song " + std::to_string(k));
        EXPECT_EQ(catfieldnames[catminutesfield(k)], "Minutes " + std::to_string(k));
        EXPECT_EQ(catfieldnames[catsecondsfield(k)], "Seconds " + std::to_string(k));
    }
}

TEST(AlbumFields, SizesFillTheTableAndMatchTheBuffers) {
    CatSizeError error{7, 7};
    catsizes.fill(-1);
    ASSERT_EQ(catfieldsizes(&error), 1);
    EXPECT_EQ(error.first, 7); // untouched on success

    const std::vector<int> head = {28, 28, 28, 3, 26, 26, 29, 3, 3};
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(catsizes[i], head[i]) << i;
    const std::vector<int> tail = {4, 3, 4, 3, 4, 3, 4, 3, 5, 4, 63, 11, 1, 1, 1, 1, 1, 1, 1, 0};
    for (size_t i = 0; i < tail.size(); ++i)
        EXPECT_EQ(catsizes[150 + i], tail[i]) << 150 + i;

    // Every buffer is exactly its size, back to back, and together they make the largest
    // record the engine is ever handed.
    int total = 0;
    for (int i = 0; i < catfieldcount; ++i) {
        EXPECT_EQ(catfields[i], reinterpret_cast<char*>(&catrecord) + total) << i;
        total += catsizes[i];
    }
    EXPECT_EQ(total, 1937);
    EXPECT_EQ(catfields[169], nullptr);
}

TEST(AlbumFields, SelfCheckReportsWhereTheNameTableEnds) {
    // A name table that stops short of, or runs past, field 169 is refused with the
    // numbers the start-up message shows.
    struct Case {
        int names;
        int first;
    } cases[] = {{169, 0}, {168, 1}, {100, 69}, {170, -1}, {0, 169}};
    for (const Case& c : cases) {
        std::vector<const char*> names(static_cast<size_t>(c.names), "x");
        names.push_back(nullptr);
        std::vector<int> sizes(170, -1);
        CatSizeError error;
        const int ok = catfillsizes(names.data(), sizes.data(), 170, &error);
        EXPECT_EQ(ok, c.names == 169 ? 1 : 0) << c.names;
        if (!ok) {
            EXPECT_EQ(error.first, c.first) << c.names;
            EXPECT_EQ(error.second, 0);
        }
        // The size table is always terminated and never written past.
        const int end = c.names < 170 ? c.names : 169;
        EXPECT_EQ(sizes[static_cast<size_t>(end)], 0) << c.names;
    }
    EXPECT_EQ(catsizeerrortext({1, 0}), "Error in findsize function [1][0]");
    EXPECT_EQ(catsizeerrortext({-1, 0}), "Error in findsize function [-1][0]");
}

} // namespace
