// One imported album put together in the current record from the texts of a file, with
// every problem it meets noted for the user.
#pragma once

#include "spintool/cp437text.h"

#include <string>
#include <string_view>
#include <vector>

class AlbumBuilder {
  public:
    AlbumBuilder(bool truncate, bool transliterate)
        : truncate_(truncate), transliterate_(transliterate) {}

    // Starts a new album in the current record.
    void begin();
    // The texts of a file for one field; where names the column or key for messages.
    void text(int field, std::string_view utf8, const std::string& where);
    void year(std::string_view text, const std::string& where);
    void date(std::string_view text, const std::string& where);
    // A side or total time the file gives: compared with the computed one by finish.
    void total(int field, std::string_view text, const std::string& where);
    // A problem that keeps the album out.
    void refuse(const std::string& what);
    // Computes the side and total times as the entry form does and sets the change date
    // (the file's, else now). False when the album must be skipped.
    bool finish(long now);

    // What the album met, each "where: what"; refused says whether it is skipped.
    const std::vector<std::string>& problems() const { return problems_; }
    const std::vector<std::string>& notes() const { return notes_; }
    long truncated() const { return truncated_; }
    long transliterated() const { return transliterated_; }

  private:
    bool truncate_;
    bool transliterate_;
    bool refused_ = false;
    bool dated_ = false;
    std::vector<std::string> problems_; // the album is skipped
    std::vector<std::string> notes_;    // reported, the album is imported
    std::vector<std::pair<int, std::string>> totals_;
    std::vector<std::string> totalwhere_;
    ToolText converted_; // the last text converted, its memory used again
    long stampsecs_ = 0; // the moment stamp_ shows
    std::string stamp_;
    long truncated_ = 0;
    long transliterated_ = 0;
};
