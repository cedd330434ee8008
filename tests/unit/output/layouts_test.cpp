// The report layouts, byte for byte: detail pages on the printer (piece by piece, each
// followed by its NUL) and in the report file (CR LF line ends), summary lines and Rolodex
// cards, over albums chosen for their edge cases.
#include "output/report.h"
#include "output_fixture.h"
#include "platform/appendfile.h"

#include <tuple>

namespace {

using namespace outputtest;

// number counts from 1, so song 30 goes into catrecord.songs[29].
struct Song {
    int number;
    std::string title, minutes, seconds;
};

// Each field is the text as typed into the form. The year has two digits, so "71" prints as 1971.
struct Album {
    std::string title, artist, category, year, label, format, comments;
    std::vector<Song> songs;
};

// Puts an album into the shared catrecord. The record is cleared first so that no song from an
// earlier case remains. cattotals then derives the totals the layouts print, for example 7:35 from
// songs of 1:30, 4:00 and 2:05.
void load(const Album& a) {
    catclear();
    SETFIELD(catrecord.title, a.title);
    SETFIELD(catrecord.artist, a.artist);
    SETFIELD(catrecord.category, a.category);
    SETFIELD(catrecord.year, a.year);
    SETFIELD(catrecord.label, a.label);
    SETFIELD(catrecord.format, a.format);
    SETFIELD(catrecord.comments, a.comments);
    for (const Song& s : a.songs) {
        AlbumRecord::Song& to = catrecord.songs[s.number - 1];
        SETFIELD(to.title, s.title);
        SETFIELD(to.minutes, s.minutes);
        SETFIELD(to.seconds, s.seconds);
    }
    cattotals();
}

// Rule lengths: 34 for a song column, 6 for a time total, and 74 across the page.
const std::string single34 = rep('\xC4', 34), single6 = rep('\xC4', 6), single74 = rep('\xC4', 74);
const std::string double6 = rep('\xCD', 6), double74 = rep('\xCD', 74);

// The rule under a song block's heading, and the rules and totals under its songs, on the
// printer (indent 4, totals at 32) and in the file (indent 3, totals at 31).
std::string prule() {
    // Two 34-wide rules with 4 spaces between them, 78 characters after the line break. frule is
    // the same rule one column further left.
    return "\r\n    " + single34 + sp(4) + single34;
}
std::string frule() {
    return "\r\n   " + single34 + sp(4) + single34;
}
// On the printer each footer line is its own piece, hence three strings; the file gets them as one
// text. In the file only the left total moves to column 31, and the gap before the right total
// stays 32.
std::vector<std::string> pfoot(const std::string& left, const std::string& right) {
    return {"\r\n" + sp(32) + single6 + sp(32) + single6, "\r\n" + sp(32) + left + sp(32) + right,
            "\r\n" + sp(32) + double6 + sp(32) + double6};
}
std::string ffoot(const std::string& left, const std::string& right) {
    return "\r\n" + sp(31) + single6 + sp(32) + single6 + "\r\n" + sp(31) + left + sp(32) + right +
           "\r\n" + sp(31) + double6 + sp(32) + double6;
}

// Flattens lists of pieces in order, so a case can mix the shared footers with its own pieces.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// printerhead and printerblocks are lists of printer pieces, each sent with its own NUL. filehead
// and fileblocks hold the same layout as one text, mostly one column further left.
struct DetailCase {
    const char* what;
    Album album;
    std::vector<std::string> printerhead;   // title, recorded, time and comment lines
    std::vector<std::string> printerblocks; // everything between the heading's rules and the end
    std::string filehead;                   // between the first rule and the double rule
    std::string fileblocks;                 // between the heading part and the end
};

// Songs 1-24 make the first block and 25-48 the second, and each row pairs 1-12 with 13-24 or
// 25-36 with 37-48. Rows and blocks without songs are left out. LPs and cassettes head their
// blocks with side numbers, CDs and cd-roms with disk numbers, and Tape with One and Two; a CD
// whose songs all fall in 1-12 gets no heading. Row times keep the stored digits, so seconds of 5
// print as 10: 5 while the total reads 10:05.
const DetailCase detailcases[] = {
    {"no songs at all",
     {"Quiet Album", "Nobody", "Rock", "71", "Polar", "LP", "", {}},
     {"\r\n    \"Quiet Album\" by Nobody", "\r\n    Recorded in 1971 on Polar",
      "\r\n    [Rock LP; Total Time: 0:00]"},
     {},
     "\r\n   \"Quiet Album\" by Nobody\r\n   Recorded in 1971 on Polar\r\n"
     "   [Rock LP; Total Time: 0:00]\r\n",
     ""},
    {"only song 30 on an LP: block 2 with sides 3 and 4",
     {"Lone", "Solo", "Jazz", "80", "Blue", "LP", "", {{30, "Song 30", "3", "05"}}},
     {"\r\n    \"Lone\" by Solo", "\r\n    Recorded in 1980 on Blue",
      "\r\n    [Jazz LP; Total Time: 3:05]"},
     join({{"\r\n" + sp(17) + "Side 3" + sp(32) + "Side 4", prule(),
            "\r\n    Song 30" + sp(21) + "  3:05" + sp(4) + sp(34)},
           pfoot("  3:05", "  0:00"),
           {"\r\n\r\n"}}),
     "\r\n   \"Lone\" by Solo\r\n   Recorded in 1980 on Blue\r\n   [Jazz LP; Total Time: 3:05]\r\n",
     "\r\n" + sp(17) + "Side 3" + sp(32) + "Side 4" + frule() + "\r\n   Song 30" + sp(21) +
         "  3:05" + sp(38) + ffoot("  3:05", "  0:00")},
    {"a CD with songs in both halves",
     {"Two Discs",
      "Band",
      "Pop",
      "92",
      "Sony",
      "CD",
      "",
      {{1, "Intro", "1", "30"}, {13, "Middle", "4", "00"}, {25, "Encore", "2", "05"}}},
     {"\r\n    \"Two Discs\" by Band", "\r\n    Recorded in 1992 on Sony",
      "\r\n    [Pop CD; Total Time: 7:35]"},
     join({{"\r\n" + sp(37) + "Disk 1" + sp(33), prule(),
            "\r\n    Intro" + sp(23) + "  1:30" + sp(4) + "Middle" + sp(22) + "  4:00"},
           pfoot("  1:30", "  4:00"),
           {"\r\n\r\n", "\r\n" + sp(37) + "Disk 2" + sp(33), prule(),
            "\r\n    Encore" + sp(22) + "  2:05" + sp(38)},
           pfoot("  2:05", "  0:00"),
           {"\r\n\r\n"}}),
     "\r\n   \"Two Discs\" by Band\r\n   Recorded in 1992 on Sony\r\n"
     "   [Pop CD; Total Time: 7:35]\r\n",
     "\r\n" + sp(36) + "Disk 1" + sp(33) + frule() + "\r\n   Intro" + sp(23) + "  1:30" + sp(4) +
         "Middle" + sp(22) + "  4:00" + ffoot("  1:30", "  4:00") + "\r\n\r\n" + "\r\n" + sp(36) +
         "Disk 2" + sp(33) + frule() + "\r\n   Encore" + sp(22) + "  2:05" + sp(38) +
         ffoot("  2:05", "  0:00")},
    {"a CD with songs in 1-12 only: no heading",
     {"Short", "Duo", "Folk", "88", "Rough", "CD", "", {{2, "Track Two", "3", "45"}}},
     {"\r\n    \"Short\" by Duo", "\r\n    Recorded in 1988 on Rough",
      "\r\n    [Folk CD; Total Time: 3:45]"},
     join({{prule(), "\r\n    Track Two" + sp(19) + "  3:45" + sp(38)},
           pfoot("  3:45", "  0:00"),
           {"\r\n\r\n"}}),
     "\r\n   \"Short\" by Duo\r\n   Recorded in 1988 on Rough\r\n   [Folk CD; Total Time: "
     "3:45]\r\n",
     frule() + "\r\n   Track Two" + sp(19) + "  3:45" + sp(38) + ffoot("  3:45", "  0:00") +
         "\r\n\r\n"},
    {"cd-rom counts as a CD; a row whose left song has no title",
     {"Data",
      "Coder",
      "Misc",
      "95",
      "Disc",
      "cd-rom",
      "",
      {{12, "Twelve", "1", "00"}, {36, "", "2", "10"}, {48, "Last One", "3", "20"}}},
     {"\r\n    \"Data\" by Coder", "\r\n    Recorded in 1995 on Disc",
      "\r\n    [Misc cd-rom; Total Time: 6:30]"},
     join({{"\r\n" + sp(37) + "Disk 1" + sp(33), prule(),
            "\r\n    Twelve" + sp(22) + "  1:00" + sp(38)},
           pfoot("  1:00", "  0:00"),
           {"\r\n\r\n", "\r\n" + sp(37) + "Disk 2" + sp(33), prule(),
            "\r\n    " + sp(28) + "  2 10" + sp(4) + "Last One" + sp(20) + "  3:20"},
           pfoot("  2:10", "  3:20"),
           {"\r\n\r\n"}}),
     "\r\n   \"Data\" by Coder\r\n   Recorded in 1995 on Disc\r\n"
     "   [Misc cd-rom; Total Time: 6:30]\r\n",
     "\r\n" + sp(36) + "Disk 1" + sp(33) + frule() + "\r\n   Twelve" + sp(22) + "  1:00" + sp(38) +
         ffoot("  1:00", "  0:00") + "\r\n\r\n" + "\r\n" + sp(36) + "Disk 2" + sp(33) + frule() +
         "\r\n   " + sp(28) + "  2 10" + sp(4) + "Last One" + sp(20) + "  3:20" +
         ffoot("  2:10", "  3:20")},
    {"Cassette gets side headings; a title fills its column",
     {"Mixtape",
      "Various",
      "Rock",
      "84",
      "Home",
      "Cassette",
      "",
      {{1, "A Title Of Exactly 28 Chars!", "10", "5"}, {13, "B", "", ""}}},
     {"\r\n    \"Mixtape\" by Various", "\r\n    Recorded in 1984 on Home",
      "\r\n    [Rock Cassette; Total Time: 10:05]"},
     join({{"\r\n" + sp(17) + "Side 1" + sp(32) + "Side 2", prule(),
            "\r\n    A Title Of Exactly 28 Chars! 10: 5" + sp(4) + "B" + sp(27) + "   :  "},
           pfoot(" 10:05", "  0:00"),
           {"\r\n\r\n"}}),
     "\r\n   \"Mixtape\" by Various\r\n   Recorded in 1984 on Home\r\n"
     "   [Rock Cassette; Total Time: 10:05]\r\n",
     "\r\n" + sp(17) + "Side 1" + sp(32) + "Side 2" + frule() +
         "\r\n   A Title Of Exactly 28 Chars! 10: 5" + sp(4) + "B" + sp(27) + "   :  " +
         ffoot(" 10:05", "  0:00") + "\r\n\r\n"},
    {"Tape with both halves: One and Two; no year, label or artist; a comment",
     {"Bare",
      "",
      "Talk",
      "",
      "",
      "Tape",
      "Found in a drawer",
      {{1, "Side A", "20", "00"}, {25, "Side B", "19", "59"}}},
     {"\r\n    \"Bare\"  ", "\r\n    Recorded in 19??  ", "\r\n    [Talk Tape; Total Time: 39:59]",
      "\r\n    Comments: Found in a drawer"},
     join({{"\r\n" + sp(38) + "One" + sp(35), prule(),
            "\r\n    Side A" + sp(22) + " 20:00" + sp(38)},
           pfoot(" 20:00", "  0:00"),
           {"\r\n\r\n", "\r\n" + sp(38) + "Two" + sp(35), prule(),
            "\r\n    Side B" + sp(22) + " 19:59" + sp(38)},
           pfoot(" 19:59", "  0:00"),
           {"\r\n\r\n"}}),
     "\r\n   \"Bare\"  \r\n   Recorded in 19??  \r\n   [Talk Tape; Total Time: 39:59]\r\n"
     "   Comments: Found in a drawer\r\n",
     "\r\n" + sp(37) + "One" + sp(35) + frule() + "\r\n   Side A" + sp(22) + " 20:00" + sp(38) +
         ffoot(" 20:00", "  0:00") + "\r\n\r\n" + "\r\n" + sp(37) + "Two" + sp(35) + frule() +
         "\r\n   Side B" + sp(22) + " 19:59" + sp(38) + ffoot(" 19:59", "  0:00")},
};

class Layouts : public OutputTest {};

// Each case is printed twice: to the printer, whose output pieces splits at the NULs, and to the
// report file. The printer page opens with six line breaks and then the rule, set at indent 3 as
// two pieces. The file has neither the breaks nor the split, and indents the rule by 2.
TEST_F(Layouts, DetailPagesOnThePrinterAndInTheFile) {
    for (const DetailCase& c : detailcases) {
        SCOPED_TRACE(c.what);
        load(c.album);
        printer.bytes.clear();
        ASSERT_EQ(rptprinterdetail('d'), 1);
        const std::vector<std::string> want = join({{"\r\n\r\n\r\n\r\n\r\n\r\n", "   ", single74},
                                                    c.printerhead,
                                                    {"\r\n   " + double74, "\r\n\r\n\r\n\r\n"},
                                                    c.printerblocks,
                                                    {"\r\n\r\n   " + double74}});
        EXPECT_EQ(pieces(printer.bytes), want);
        EXPECT_EQ(printer.bytes.back(), '\0') << "every piece ends with its NUL";

        // Removed first so that the file holds only this case's output.
        std::filesystem::remove(dir / "OUT.FIL");
        platform::AppendFile file;
        ASSERT_TRUE(file.open("OUT.FIL"));
        ASSERT_EQ(rptfiledetail(file, 'd'), 1);
        file.close();
        EXPECT_EQ(readfile(dir / "OUT.FIL"), "  " + single74 + c.filehead + "  " + double74 +
                                                 "\r\n\r\n" + c.fileblocks + "\r\n\r\n  " +
                                                 double74);
    }
}

TEST_F(Layouts, PlainRulesOnThePrinterOnlyWhenGraphicsAreOff) {
    // The CD case has two disk blocks and so every kind of rule. Its 23 pieces are three opening
    // pieces, three head lines, the double rule, the break after it, six pieces per block, a break
    // between the blocks, one after the last, and the closing rule.
    const Album cd = detailcases[2].album;
    load(cd);
    appconfig.ibmGraphics = 0;
    ASSERT_EQ(rptprinterdetail('d'), 1);
    const std::vector<std::string> got = pieces(printer.bytes);
    ASSERT_EQ(got.size(), 23u);
    // These indexes pick out the page rule, the double rule, the song-column rule and the two
    // footer rules, each now drawn with hyphens or equals signs.
    EXPECT_EQ(got[2], rep('-', 74));
    EXPECT_EQ(got[6], "\r\n   " + rep('=', 74));
    EXPECT_EQ(got[9], "\r\n    " + rep('-', 34) + sp(4) + rep('-', 34));
    EXPECT_EQ(got[11], "\r\n" + sp(32) + "------" + sp(32) + "------");
    EXPECT_EQ(got[13], "\r\n" + sp(32) + "======" + sp(32) + "======");
    EXPECT_EQ(got[22], "\r\n\r\n   " + rep('=', 74));
    // No printer byte is above 0x7F, so no line character is left.
    for (unsigned char c : printer.bytes)
        EXPECT_LT(c, 0x80);

    // The file keeps the line characters whatever the setting says.
    platform::AppendFile file;
    ASSERT_TRUE(file.open("OUT.FIL"));
    ASSERT_EQ(rptfiledetail(file, 'd'), 1);
    file.close();
    const std::string text = readfile(dir / "OUT.FIL");
    EXPECT_EQ(text.find('-'), std::string::npos);
    // rfind from position 0 can only match at the start, so this checks that the file opens with
    // the indented 74-wide rule.
    EXPECT_EQ(text.rfind("  " + single74, 0), 0u);
    EXPECT_NE(text.find(double74), std::string::npos);
}

TEST_F(Layouts, SummaryLinesNumberedThroughTheRun) {
    struct Case {
        Album album;
        int count; // rptcount before the line
        std::string printer, file;
    };
    const Case cases[] = {
        {{"Abbey Road", "Beatles", "Rock", "69", "Apple", "LP", "", {{1, "Come", "4", "20"}}},
         0,
         "\r\n   1: \"Abbey Road\" by Beatles; 1969 on Apple [Rock LP, 4:20]",
         "\r\n   1: \"Abbey Road\" by Beatles; 1969 Apple [Rock LP, 4:20]"},
        {{"Nameless", "", "", "", "", "", "", {}},
         9,
         "\r\n  10: \"Nameless\"  ; 19??   [ , 0:00]",
         "\r\n  10: \"Nameless\"  ; 19??  [ , 0:00]"},
        {{"Long", "Band", "Jazz", "77", "ECM", "CD", "", {{1, "Side", "12", "7"}}},
         9998,
         "\r\n9999: \"Long\" by Band; 1977 on ECM [Jazz CD, 12:07]",
         "\r\n9999: \"Long\" by Band; 1977 ECM [Jazz CD, 12:07]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        load(c.album);
        printer.bytes.clear();
        rptcount = static_cast<int16_t>(c.count);
        ASSERT_EQ(rptprinterdetail('s'), 1);
        // The printer gets the whole summary line as a single piece with its NUL.
        EXPECT_EQ(printer.bytes, c.printer + '\0');
        EXPECT_EQ(rptcount, c.count + 1);

        std::filesystem::remove(dir / "OUT.FIL");
        platform::AppendFile file;
        ASSERT_TRUE(file.open("OUT.FIL"));
        rptcount = static_cast<int16_t>(c.count);
        ASSERT_EQ(rptfiledetail(file, 's'), 1);
        file.close();
        EXPECT_EQ(readfile(dir / "OUT.FIL"), c.file);
    }
}

// Each card must come to 13 line feeds. The first case has four text lines and nine padding
// breaks. The second spends one line on its comment, sent between two escape-sequence pieces, and
// pads with eight.
TEST_F(Layouts, RolodexCardsTakeThirteenLines) {
    struct Case {
        Album album;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {{"Kind of Blue", "Miles", "Jazz", "59", "Columbia", "LP", "", {{1, "So What", "9", "22"}}},
         {"\r\n\"Kind of Blue\"", "\r\n  by Miles", "\r\n1959, Columbia",
          "\r\n[Jazz LP; Total Time: 9:22]", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"}},
        {{"Untitled", "", "", "", "", "", "Signed copy", {}},
         {"\r\n\"Untitled\"", "\r\n  by ", "\r\n19??, ", "\r\n[ ; Total Time: 0:00]", "\x1b\x0f",
          "\r\nSigned copy", "\x1b\x12", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces[0]);
        load(c.album);
        printer.bytes.clear();
        appconfig.ibmGraphics = 0; // not looked at
        ASSERT_EQ(rptcard(), 1);
        EXPECT_EQ(pieces(printer.bytes), c.pieces);
        int lines = 0;
        for (char ch : printer.bytes)
            lines += ch == '\n';
        EXPECT_EQ(lines, 13);
    }
}

TEST_F(Layouts, TextsWiderThanTheirColumnsAreNotCut) {
    // What a database may hold beyond what the form lets one type: three-digit seconds, a
    // side of three-digit minutes.
    load({"T", "A", "C", "99", "L", "LP", "", {{1, "Song", "99", "59"}}});
    // Set after load, so the cattotals call inside load cannot replace them.
    SETFIELD(catrecord.totalseconds, "123");
    SETFIELD(catrecord.sides[0].minutes, "999");
    // With rptcount at 0, the summary line is numbered 1.
    rptcount = 0;
    ASSERT_EQ(rptprinterdetail('s'), 1);
    EXPECT_EQ(printer.bytes, std::string("\r\n   1: \"T\" by A; 1999 on L [C LP, 99:123]") + '\0');
    printer.bytes.clear();
    ASSERT_EQ(rptprinterdetail('d'), 1);
    const std::vector<std::string> got = pieces(printer.bytes);
    // Piece 5 is the time line. Piece 12 is the first block's totals line: it follows the three
    // opening pieces, the title, recorded and time lines, the double rule, the break, and the side
    // heading, rule, song row and single rule.
    EXPECT_EQ(got[5], "\r\n    [C LP; Total Time: 99:123]");
    EXPECT_EQ(got[12], "\r\n" + sp(32) + "999:59" + sp(32) + "  0:00");
}

TEST_F(Layouts, AlbumTextsReachTheFileUnchanged) {
    // Every byte a text field can hold, LF and CR included: only the layout's own line
    // breaks become CR LF.
    std::string all;
    // Bytes 1 to 255, with no zero byte because the fields are read back as zero-terminated text.
    // The nine slices below use each byte exactly once.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    catclear();
    SETFIELD(catrecord.comments, all.substr(0, 62));
    SETFIELD(catrecord.title, all.substr(62, 27));
    SETFIELD(catrecord.artist, all.substr(89, 27));
    SETFIELD(catrecord.label, all.substr(116, 25));
    SETFIELD(catrecord.format, all.substr(141, 25));
    SETFIELD(catrecord.category, all.substr(166, 27));
    SETFIELD(catrecord.songs[0].title, all.substr(193, 28));
    SETFIELD(catrecord.songs[1].title, all.substr(221, 28));
    SETFIELD(catrecord.songs[2].title, all.substr(249));
    platform::AppendFile file;
    ASSERT_TRUE(file.open("OUT.FIL"));
    ASSERT_EQ(rptfiledetail(file, 'd'), 1);
    file.close();
    const std::string text = readfile(dir / "OUT.FIL");
    // Each field must appear inside its layout text exactly as it was set, bytes 10 and 13
    // included.
    EXPECT_NE(text.find("   Comments: " + all.substr(0, 62) + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n   \"" + all.substr(62, 27) + "\" by " + all.substr(89, 27)),
              std::string::npos);
    EXPECT_NE(text.find(" on " + all.substr(116, 25) + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("[" + all.substr(166, 27) + " " + all.substr(141, 25) + "; Total"),
              std::string::npos);
    // The song titles are searched for as catrecord holds them, so the check follows whatever each
    // field kept of its slice.
    for (int song : {0, 1, 2})
        EXPECT_NE(text.find(std::string(catrecord.songs[song].title)), std::string::npos) << song;
}

} // namespace
