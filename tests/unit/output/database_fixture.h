// The report tests that walk a real album database: a fresh one in the test's directory,
// with albums added through the catalogue's own calls.
#pragma once

#include "engine/isam/isam.h"
#include "output_fixture.h"

#include <ctime>
#include <string>
#include <vector>

namespace outputtest {

class DatabaseTest : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        SETFIELD(appconfig.defaultDatabase, "RPT");
        curdb = isamcreate("RPT", 512, catfieldnames);
        ASSERT_NE(curdb, nullptr) << isamerrstr(isamerror);
    }
    void TearDown() override {
        isamexit();
        curdb = nullptr;
        curindex = nullptr;
        OutputTest::TearDown();
    }
    void indexes() { ASSERT_EQ(catbuildindexes(curdb), ISAM_OK) << isamerrstr(isamerror); }
    // Adds albums by artist, each titled "<artist> album", changed a day apart in the order
    // given.
    void add(const std::vector<std::string>& artists) {
        curindex = isamindex(curdb, "Title");
        ASSERT_NE(curindex, nullptr);
        for (const std::string& artist : artists) {
            catclear();
            SETFIELD(catrecord.artist, artist);
            SETFIELD(catrecord.title, artist + " album");
            cattotals();
            char date[32];
            std::snprintf(date, sizeof date, "%10ld", 800000000L + 86400L * ++added);
            SETFIELD(catrecord.datemodified, date);
            ASSERT_TRUE(catadd());
        }
    }
    // The titles the printer got, in order: detail pages and cards quote them after a line
    // break.
    std::vector<std::string> printed() const {
        std::vector<std::string> titles;
        const std::string& b = printer.bytes;
        for (size_t at = b.find("\r\n"); at != std::string::npos; at = b.find("\r\n", at + 1)) {
            size_t open = at + 2;
            while (open < b.size() && b[open] == ' ')
                ++open;
            if (open >= b.size() || b[open] != '"') continue;
            const size_t close = b.find('"', open + 1);
            titles.push_back(b.substr(open + 1, close - open - 1));
        }
        return titles;
    }

    long added = 0;
};

} // namespace outputtest
