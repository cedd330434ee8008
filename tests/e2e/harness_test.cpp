// The harness itself, driven by small shell scripts: colours come back as PC attributes,
// queries are answered, standard error and the exit code are collected.
#include "harness.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(Harness, ColoursComeBackAsPcAttributes) {
    e2e::Session s;
    // Bright yellow on blue, red on cyan blinking, bold white (intensity) on the default.
    ASSERT_TRUE(s.start("/bin/sh", {"-c", "printf '\\033[93;44mA\\033[0;31;46;5mB\\033[0;1;37mC"
                                          "\\033[0m\\342\\226\\221'; exec sleep 5"}));
    ASSERT_TRUE(s.waitfortext("ABC░"));
    EXPECT_EQ(s.cell(0, 0).attr, 0x1E);
    EXPECT_EQ(s.cell(0, 1).attr, 0xB4);
    EXPECT_EQ(s.cell(0, 2).attr, 0x0F);
    EXPECT_EQ(s.cell(0, 3).ch, U'\u2591');
    EXPECT_EQ(s.cell(0, 3).attr, 0x07);
    s.signal(SIGKILL);
    EXPECT_EQ(s.waitexit(), 128 + SIGKILL);
}

TEST(Harness, AnswersQueriesAndCollectsErrorsAndExitCode) {
    e2e::Session s;
    ASSERT_TRUE(
        s.start("/bin/bash", {"-c", "stty -icanon -echo; printf '\\033[5;10H\\033[6n'; "
                                    "IFS= read -r -d R reply; printf '%s|' \"${reply#?}\" >&2; "
                                    "IFS= read -r -n 2 keys; printf '%s' \"$keys\" >&2; exit 3"}));
    ASSERT_TRUE(s.waitfor([&] { return s.errors().find('|') != std::string::npos; }));
    s.send("ok");
    EXPECT_EQ(s.waitexit(), 3);
    EXPECT_EQ(s.errors(), "[5;10|ok");
}

TEST(Harness, AlternateScreenGivesTheUserScreenBack) {
    e2e::Session s;
    e2e::SessionOptions opt;
    opt.before = "user$ prompt\r\n";
    ASSERT_TRUE(s.start("/bin/sh",
                        {"-c", "printf '\\033[?1049h\\033[2J\\033[HINSIDE'; sleep 1; "
                               "printf '\\033[?1049l'"},
                        opt));
    ASSERT_TRUE(s.waitfortext("INSIDE"));
    EXPECT_TRUE(s.altscreen());
    EXPECT_FALSE(s.contains("user$"));
    EXPECT_EQ(s.waitexit(), 0);
    EXPECT_FALSE(s.altscreen());
    EXPECT_TRUE(s.contains("user$ prompt"));
    EXPECT_FALSE(s.contains("INSIDE"));
}

} // namespace
