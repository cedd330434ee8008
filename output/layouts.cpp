// The text of one album as a report: the detail page and the summary line, each in a
// printer and a file variant, and the Rolodex card. The printer gets its text in pieces,
// each followed by a NUL byte; the file gets the same kind of text with LF line breaks
// (written as CR LF), indented one column less and always with the line characters.
#include "catalogue/album.h"
#include "output/output_internal.h"
#include "output/report.h"
#include "platform/appendfile.h"
#include "shell/app.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int16_t rptcount = 0;

namespace {

constexpr char single = '\xC4';
constexpr char doubled = '\xCD';

// One piece of a report as it is built. The layout's own text comes through lit(), where a
// file's "\n" becomes CR LF; the album's texts come through the others, which pass their
// bytes unchanged whatever they are.
class Piece {
  public:
    explicit Piece(bool file) : file_(file) {}

    Piece& lit(std::string_view s) {
        if (!file_) return text(s);
        for (char c : s) {
            if (c == '\n') out_ += '\r';
            out_ += c;
        }
        return *this;
    }
    Piece& text(std::string_view s) {
        out_ += s;
        return *this;
    }
    // n times c; nothing for n of 0 or less (a text already wider than its column).
    Piece& ch(char c, int n = 1) {
        if (n > 0) out_.append(static_cast<size_t>(n), c);
        return *this;
    }
    // "%-Ns": padded on the right, never cut.
    Piece& left(std::string_view s, int width) {
        text(s);
        return ch(' ', width - static_cast<int>(s.size()));
    }
    // "%Ns": padded on the left, never cut.
    Piece& right(std::string_view s, int width) {
        ch(' ', width - static_cast<int>(s.size()));
        return text(s);
    }
    // "%3d:%02d"
    Piece& time(int minutes, int seconds) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%3d:%02d", minutes, seconds);
        return text(buf);
    }
    const std::string& str() const { return out_; }

  private:
    bool file_;
    std::string out_;
};

// Where the pieces go: the printer through rptputs, or the report file.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual bool put(const Piece& piece) = 0;
    virtual bool file() const = 0;
};

class PrinterSink : public Sink {
  public:
    bool put(const Piece& piece) override { return rptputs(piece.str(), rptport()) == 1; }
    bool file() const override { return false; }
};

class FileSink : public Sink {
  public:
    explicit FileSink(platform::AppendFile& f) : f_(f) {}
    // A write's failure shows when the page is flushed.
    bool put(const Piece& piece) override {
        f_.write(piece.str());
        return true;
    }
    bool file() const override { return true; }

  private:
    platform::AppendFile& f_;
};

// n printer line breaks as one piece.
Piece breaks(int n) {
    Piece p(false);
    for (int i = 0; i < n; ++i)
        p.lit("\r\n");
    return p;
}

const AlbumRecord& album() {
    return catrecord;
}

const char* by() {
    return album().artist[0] ? "by" : "";
}

const char* on() {
    return album().label[0] ? "on" : "";
}

const char* year() {
    return album().year[0] ? album().year : "??";
}

bool hassong(int song) {
    return album().songs[song - 1].title[0] != 0;
}

// Block 1 is songs 1-24, block 2 songs 25-48.
bool hasblock(int block) {
    const int first = block == 1 ? 1 : 25;
    for (int song = first; song < first + 24; ++song)
        if (hassong(song)) return true;
    return false;
}

// The heading of a block, or nothing: numbered and disk formats head block 1 only when
// block 2 follows.
std::string_view heading(int block, bool file) {
    static constexpr std::string_view printer[3][2] = {
        {"\r\n                                     Disk 1                                 ",
         "\r\n                                     Disk 2                                 "},
        {"\r\n                                      One                                   ",
         "\r\n                                      Two                                   "},
        {"\r\n                 Side 1                                Side 2",
         "\r\n                 Side 3                                Side 4"},
    };
    static constexpr std::string_view files[3][2] = {
        {"\n                                    Disk 1                                 ",
         "\n                                    Disk 2                                 "},
        {"\n                                     One                                   ",
         "\n                                     Two                                   "},
        {"\n                 Side 1                                Side 2",
         "\n                 Side 3                                Side 4"},
    };
    const CatFormatClass cls = catformatclass(album().format);
    if (block == 1 && cls != CAT_SIDES && !hasblock(2)) return {};
    return (file ? files : printer)[cls][block - 1];
}

// A side's time as a number; an empty or non-numeric text counts as 0.
int value(const char* text) {
    return std::atoi(text);
}

bool songblock(Sink& out, int block, char rule1, char rule2) {
    const bool file = out.file();
    const std::string_view indent = file ? "\n   " : "\r\n    ";
    const std::string_view totals =
        file ? "\n                               " : "\r\n                                ";
    if (const std::string_view h = heading(block, file); !h.empty())
        if (!out.put(Piece(file).lit(h))) return false;
    if (!out.put(Piece(file).lit(indent).ch(rule1, 34).ch(' ', 4).ch(rule1, 34))) return false;
    const int first = block == 1 ? 1 : 25;
    for (int k = 0; k < catsongsperside; ++k) {
        const int l = first + k;
        const int r = l + catsongsperside;
        if (!hassong(l) && !hassong(r)) continue;
        Piece row(file);
        row.lit(indent);
        for (int song : {l, r}) {
            const AlbumRecord::Song& s = album().songs[song - 1];
            if (song == r) row.ch(' ', 4);
            row.left(s.title, 28).right(s.minutes, 3).ch(hassong(song) ? ':' : ' ');
            row.right(s.seconds, 2);
        }
        if (!out.put(row)) return false;
    }
    const AlbumRecord::Side& lside = album().sides[2 * (block - 1)];
    const AlbumRecord::Side& rside = album().sides[2 * (block - 1) + 1];
    if (!out.put(Piece(file).lit(totals).ch(rule1, 6).ch(' ', 32).ch(rule1, 6))) return false;
    Piece sums(file);
    sums.lit(totals).time(value(lside.minutes), value(lside.seconds)).ch(' ', 32);
    sums.time(value(rside.minutes), value(rside.seconds));
    if (!out.put(sums)) return false;
    if (!out.put(Piece(file).lit(totals).ch(rule2, 6).ch(' ', 32).ch(rule2, 6))) return false;
    if (file) return block == 2 || out.put(Piece(file).lit("\n\n"));
    return out.put(Piece(file).lit("\r\n\r\n"));
}

bool songblocks(Sink& out, char rule1, char rule2) {
    for (int block : {1, 2})
        if (hasblock(block) && !songblock(out, block, rule1, rule2)) return false;
    return true;
}

// "[Category Format; Total Time: m:ss]" after its line break.
Piece timeline(bool file, std::string_view start) {
    const AlbumRecord& a = album();
    Piece p(file);
    p.lit(start).text(a.category).lit(" ").text(a.format).lit("; Total Time: ");
    p.text(a.totalminutes).lit(":").right(a.totalseconds, 2).lit("]");
    return p;
}

bool printerdetail() {
    PrinterSink out;
    const AlbumRecord& a = album();
    const bool ibm = appconfig.ibmGraphics != 0;
    const char rule1 = ibm ? single : '-';
    const char rule2 = ibm ? doubled : '=';
    Piece name(false);
    name.lit("\r\n    \"").text(a.title).lit("\" ").text(by()).lit(" ").text(a.artist);
    Piece recorded(false);
    recorded.lit("\r\n    Recorded in 19").text(year()).lit(" ").text(on()).lit(" ");
    recorded.text(a.label);
    if (!out.put(breaks(6)) || !out.put(Piece(false).lit("   ")) ||
        !out.put(Piece(false).ch(rule1, 74)) || !out.put(name) || !out.put(recorded) ||
        !out.put(timeline(false, "\r\n    [")))
        return false;
    if (a.comments[0] && !out.put(Piece(false).lit("\r\n    Comments: ").text(a.comments)))
        return false;
    if (!out.put(Piece(false).lit("\r\n   ").ch(rule2, 74)) || !out.put(breaks(4)) ||
        !songblocks(out, rule1, rule2))
        return false;
    return out.put(Piece(false).lit("\r\n\r\n   ").ch(rule2, 74));
}

void filedetail(platform::AppendFile& f) {
    FileSink out(f);
    const AlbumRecord& a = album();
    Piece page(true);
    page.lit("  ").ch(single, 74);
    page.lit("\n   \"").text(a.title).lit("\" ").text(by()).lit(" ").text(a.artist);
    page.lit("\n   Recorded in 19").text(year()).lit(" ").text(on()).lit(" ").text(a.label);
    page.text(timeline(true, "\n   [").str());
    if (a.comments[0])
        page.lit("\n   Comments: ").text(a.comments).lit("\n");
    else
        page.lit("\n");
    page.lit("  ").ch(doubled, 74).lit("\n\n");
    out.put(page);
    songblocks(out, single, doubled);
    out.put(Piece(true).lit("\n\n  ").ch(doubled, 74));
}

// The line of a summary: the printer's names the label with "on", the file's does not.
Piece summary(bool file) {
    const AlbumRecord& a = album();
    ++rptcount;
    char number[16];
    std::snprintf(number, sizeof number, "%4d", rptcount);
    Piece p(file);
    p.lit(file ? "\n" : "\r\n").text(number).lit(": \"").text(a.title).lit("\" ").text(by());
    p.lit(" ").text(a.artist).lit("; 19").text(year()).lit(" ");
    if (!file) p.text(on()).lit(" ");
    p.text(a.label).lit(" [").text(a.category).lit(" ").text(a.format).lit(", ");
    p.text(a.totalminutes).lit(":").right(a.totalseconds, 2).lit("]");
    return p;
}

} // namespace

int rptprinterdetail(int layout) {
    if (layout == 's') return PrinterSink().put(summary(false)) ? 1 : 0;
    return printerdetail() ? 1 : 0;
}

int rptfiledetail(platform::AppendFile& file, int layout) {
    if (layout == 's') {
        file.write(summary(true).str());
        return 1;
    }
    filedetail(file);
    if (!file.flush()) {
        rptdiskfull(file);
        return 0;
    }
    return 1;
}

int rptcard() {
    PrinterSink out;
    const AlbumRecord& a = album();
    if (!out.put(Piece(false).lit("\r\n\"").text(a.title).lit("\"")) ||
        !out.put(Piece(false).lit("\r\n  by ").text(a.artist)) ||
        !out.put(Piece(false).lit("\r\n19").text(year()).lit(", ").text(a.label)) ||
        !out.put(timeline(false, "\r\n[")))
        return 0;
    // Either way the card takes 13 lines; the comment is printed condensed, so that a long
    // one still fits the card's width.
    if (!a.comments[0]) return out.put(breaks(9)) ? 1 : 0;
    const bool sent = out.put(Piece(false).lit("\x1b\x0f")) &&
                      out.put(Piece(false).lit("\r\n").text(a.comments)) &&
                      out.put(Piece(false).lit("\x1b\x12")) && out.put(breaks(8));
    return sent ? 1 : 0;
}
