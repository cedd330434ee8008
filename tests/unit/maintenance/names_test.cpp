// Typed database names completed, and the temporary names of Compress.
#include "dbmfixture.h"

#include <fstream>

namespace {

using dbmtest::Maintenance;
namespace fs = std::filesystem;

TEST_F(Maintenance, TypedNamesAreCompletedFromTheCurrentDirectory) {
    fs::create_directory("sub");
    const std::string parent = pcdir.substr(0, pcdir.rfind('\\'));
    const struct {
        std::string typed, full;
    } cases[] = {
        {"jazz.dat", pcdir + "\\JAZZ"},
        {"Jazz", pcdir + "\\JAZZ"},
        {"sub\\rock", pcdir + "\\SUB\\ROCK"},
        {"sub/rock.trx", pcdir + "\\SUB\\ROCK"},
        {"..\\rock", parent + "\\ROCK"},
        {"c:\\data\\rock.trx", "C:\\DATA\\ROCK"},
        {"my rock", pcdir + "\\MY ROCK"},
        // No base name: drive and directory only, left for the command to refuse.
        {"..", pcdir + "\\"},
        {"sub\\", "SUB\\"},
        // Too long for a PC name: kept, so that creating it fails with the engine's error.
        {"ninechars", pcdir + "\\NINECHARS"},
    };
    for (const auto& c : cases) {
        std::string full;
        ASSERT_TRUE(dbmcompletename(c.typed.c_str(), full)) << c.typed;
        EXPECT_EQ(full, c.full) << c.typed;
    }
    std::string full;
    EXPECT_FALSE(dbmcompletename(("c:\\" + std::string(76, 'x') + "\\rock").c_str(), full));
}

TEST_F(Maintenance, TemporaryNamesCountOnSkippingTakenNumbers) {
    fs::create_directory("data");
    std::ofstream("TMP3.$$$") << "";
    std::ofstream("data/TMP4.IDX") << "";
    std::ofstream("TMP5.TRX") << ""; // beside another database, not this one
    const std::string db = pcdir + "\\DATA\\ROCK";
    EXPECT_EQ(dbmtempname(db), pcdir + "\\DATA\\TMP1");
    EXPECT_EQ(dbmtempname(db), pcdir + "\\DATA\\TMP2");
    EXPECT_EQ(dbmtempname(db), pcdir + "\\DATA\\TMP5");
    EXPECT_EQ(dbmtempname("ROCK"), "TMP6");
    EXPECT_EQ(dbmtempcounter, 7);
}

} // namespace
