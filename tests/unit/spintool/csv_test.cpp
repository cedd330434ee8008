// The CSV writer's quoting and the reader's handling of quoted fields, line ends and the
// byte order mark.
#include "spintool/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Collects every record the reader yields. The flag, when asked for, is read only after next has
// returned false, so it reports the state at the end of the input.
Rows readall(std::string_view text, bool* unterminated = nullptr) {
    CsvReader reader(text);
    Rows rows;
    std::vector<std::string> fields;
    while (reader.next(fields))
        rows.push_back(fields);
    if (unterminated) *unterminated = reader.unterminated();
    return rows;
}

// In these cases only a comma, a double quote, CR or LF brings quotes. Quotes inside a field are
// doubled, while leading spaces and UTF-8 bytes pass unquoted.
TEST(CsvWriter, QuotesOnlyFieldsThatNeedIt) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" spaced ", " spaced "},
        {"Bj\xc3\xb6rk", "Bj\xc3\xb6rk"},
    };
    for (const auto& c : cases) {
        std::string out;
        toolcsvfield(out, c.text, true);
        EXPECT_EQ(out, c.written) << c.text;
    }
    // A record built field by field. The first call passes true and writes no separator, and each
    // later call writes a comma before its field. The empty last field leaves a trailing comma,
    // and toolcsvend closes with CR LF.
    std::string record;
    toolcsvfield(record, "a", true);
    toolcsvfield(record, "b,c", false);
    toolcsvfield(record, "", false);
    toolcsvend(record);
    EXPECT_EQ(record, "a,\"b,c\",\r\n");
}

// Round trip of one record holding a quoted comma, doubled quotes, a CR LF inside a field, an
// empty field, a lone quote and a lone comma; all come back unchanged.
TEST(CsvReader, ReadsWhatTheWriterWrites) {
    const std::vector<std::string> fields = {"a,b", "say \"hi\"", "two\r\nlines", "", "\"", ","};
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i)
        toolcsvfield(text, fields[i], i == 0);
    toolcsvend(text);
    EXPECT_EQ(readall(text), Rows{fields});
}

TEST(CsvReader, RecordsAndFields) {
    const struct {
        const char* what;
        std::string text;
        Rows rows;
    } cases[] = {
        {"CR LF ends", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"LF ends", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"no end on the last", "a,b\nc", {{"a", "b"}, {"c"}}},
        {"empty fields", ",,\n", {{"", "", ""}}},
        {"blank line", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"quoted comma", "\"x,y\",z\n", {{"x,y", "z"}}},
        {"doubled quotes", "\"a \"\"b\"\" c\"\n", {{"a \"b\" c"}}},
        {"line break in quotes", "\"one\ntwo\",3\n4\n", {{"one\ntwo", "3"}, {"4"}}},
        {"quoted empty", "\"\",a\n", {{"", "a"}}},
        {"byte order mark", "\xef\xbb\xbfTitle,Artist\n", {{"Title", "Artist"}}},
        {"no input", "", {}},
    };
    for (const auto& c : cases) {
        // Starts true so the check below fails unless readall overwrites it with false.
        bool unterminated = true;
        EXPECT_EQ(readall(c.text, &unterminated), c.rows) << c.what;
        EXPECT_FALSE(unterminated) << c.what;
    }
}

TEST(CsvReader, ANumberForEachRecordAndAnUnterminatedQuoteSaid) {
    // Four records: the second spans two lines inside quotes, and the last opens a quote that
    // never closes. record() counts records, not lines, so the numbers run 1 to 4. The unclosed
    // field still comes back with its text.
    CsvReader reader(std::string_view("h\n\"a\nb\"\nc\n\"open"));
    std::vector<std::string> fields;
    std::vector<long> numbers;
    std::vector<std::string> last;
    while (reader.next(fields)) {
        numbers.push_back(reader.record());
        last = fields;
    }
    EXPECT_EQ(numbers, (std::vector<long>{1, 2, 3, 4}));
    EXPECT_EQ(last, std::vector<std::string>{"open"});
    EXPECT_TRUE(reader.unterminated());
}

} // namespace
