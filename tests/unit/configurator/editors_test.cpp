// The Category and Format editors and the two default-name prompts.
#include "configurator/editlist.h"
#include "configurator/menutree.h"
#include "configurator/settings.h"
#include "fixture.h"

#include <cstring>

namespace {

using Editors = Configurator;

// Every byte of a text field after its terminating NUL is zero.
bool cleantail(const char* field, size_t width) {
    // strnlen stops at width, so a field with no NUL inside it gives len equal to width, the loop
    // is skipped and the final check returns false.
    size_t len = strnlen(field, width);
    for (size_t i = len; i < width; ++i)
        if (field[i] != 0) return false;
    // The field must hold its NUL inside its width: for width 4, "abc" followed by zero gives len
    // 3 and true, while "abcd" gives len 4 and false.
    return len < width;
}

// Each pass sets mixedCase just before typing, so the stored form shows the setting in force at
// that moment: 1 capitalizes each word, 0 keeps the lowercase text as typed.
TEST_F(Editors, TypingFollowsTheMixedCaseSettingAsItIsNow) {
    struct Case {
        uint16_t mixed;
        const char* stored;
    };
    const Case cases[] = {{1, "Blues Rock/Soul"}, {0, "blues rock/soul"}};
    for (const Case& c : cases) {
        cfgblock.mixedCase = c.mixed;
        // Tab moves to the second entry and Ctrl-U empties it, so the typed text replaces the old
        // entry.
        type({KC_TAB, KC_CTRL_U});
        typetext("blues rock/soul");
        type({KC_CTRL_ENTER});
        cfgeditlist(TAG_CATEGORY);
        EXPECT_STREQ(cfgblock.categories[1], c.stored);
        // Rewriting an entry must also zero the rest of its field.
        EXPECT_TRUE(cleantail(cfgblock.categories[1], cfgcategorywidth));
        // The first entry, which was not edited, keeps its value.
        EXPECT_STREQ(cfgblock.categories[0], "Rock");
    }
}

// A blank entry is stored as an empty string with a zeroed tail, and the slot after the last entry
// keeps its end marker.
TEST_F(Editors, BlankEntriesAndTrimmedOnes) {
    type({KC_CTRL_U});
    then(
        [&] {
            // Formats: rows 12-23, columns 8-34, a field on each interior row.
            EXPECT_EQ(text(13, 9, 25), std::string(25, ' '));
            // The second format still reads "CD", padded with blanks to the field.
            EXPECT_EQ(text(14, 9, 5), "CD   ");
            EXPECT_EQ(con->ch(13, 8), 0xB3);
            // The top border is unbroken rule characters, so the box has no title.
            EXPECT_EQ(text(12, 9, 25), std::string(25, '\xC4')); // no title
        },
        KC_DOWN);
    // Home and Ins, then two blanks over the first entry leave it holding only spaces.
    type({KC_HOME, KC_INS, ' ', ' ', KC_CTRL_ENTER});
    cfgeditlist(TAG_FORMAT);
    // An entry of only blanks is trimmed to an empty string.
    EXPECT_EQ(cfgblock.formats[0][0], '\0');
    EXPECT_TRUE(cleantail(cfgblock.formats[0], cfgformatwidth));
    EXPECT_STREQ(cfgblock.formats[1], "CD");
    // The marker byte must be followed by zeros across the whole width.
    EXPECT_EQ(static_cast<unsigned char>(cfgblock.formats[10][0]), cfglistend);
    for (size_t i = 1; i < cfgformatwidth; ++i)
        ASSERT_EQ(cfgblock.formats[10][i], 0);
}

TEST_F(Editors, EscLeavesEveryByteAsItWas) {
    // The text fills every byte but the last, so the NUL sits in the final byte and nothing spare
    // follows it.
    std::memset(cfgblock.categories[2], 'x', cfgcategorywidth - 1); // full width, no spare
    cfgblock.categories[2][cfgcategorywidth - 1] = '\0';
    // A plain copy gives the bytes that memcmp compares after the editor closes.
    ConfigBlock before = cfgblock;
    type({KC_CTRL_U, KC_TAB, KC_CTRL_Y, KC_ESC});
    cfgeditlist(TAG_CATEGORY);
    // The whole block is compared byte for byte, tails included, so Esc may not rewrite even
    // untouched entries.
    EXPECT_EQ(std::memcmp(&cfgblock, &before, sizeof before), 0);
}

TEST_F(Editors, DefaultNamesAreUpperCaseAndTrimmed) {
    then(
        [&] {
            EXPECT_EQ(text(7, 10, 23), "Enter Default Database:");
            EXPECT_EQ(attr(7, 10), 0x1F);
            EXPECT_EQ(text(8, 10, 9), "SPINFILE ");
            // The prompt box spans rows 7 to 9 and columns 8 to 76, so its top-right corner is at
            // column 76.
            EXPECT_EQ(con->ch(7, 76), 0xBF); // rows 7-9, columns 8-76
        },
        KC_CTRL_U);
    // Leading and trailing blanks and lowercase letters go in; the name is stored in uppercase and
    // trimmed.
    typetext("  c:\\music\\rock ");
    type({KC_ENTER});
    cfgdatabase(TAG_DBNAME);
    EXPECT_STREQ(cfgblock.defaultDatabase, "C:\\MUSIC\\ROCK");
    EXPECT_TRUE(cleantail(cfgblock.defaultDatabase, sizeof cfgblock.defaultDatabase));

    // End moves to the last item, and that item asks for the file save name.
    then([&] { EXPECT_EQ(text(9, 10, 29), "Enter Default File Save Name:"); }, KC_END);
    typetext("x");
    type({KC_ENTER});
    cfgprinter(TAG_FILENAME);
    // The typed "x" is added after the default text already in the field and is stored in
    // uppercase.
    EXPECT_STREQ(cfgblock.defaultFileName, "SPINFILE.FILX");
}

TEST_F(Editors, EscKeepsANameLongerThanTheField) {
    // Seventy characters, with the NUL placed straight after them.
    std::memset(cfgblock.defaultFileName, 'N', 70);
    cfgblock.defaultFileName[70] = '\0';
    ConfigBlock before = cfgblock;
    type({KC_CTRL_U, KC_ESC});
    cfgprinter(TAG_FILENAME);
    // Esc must leave this long name, and every other byte of the block, as they were.
    EXPECT_EQ(std::memcmp(&cfgblock, &before, sizeof before), 0);
}

} // namespace
