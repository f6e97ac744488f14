// tolvan.conf: what it keeps, what it reports, and that it never loses what it did not write.
#include "settings/more_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "settings/settings_store.h"
#include "settings/waterfall_settings.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder from mkdtemp and TearDown removes it, so no test sees another's
// tolvan.conf.
class MoreSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvan-more-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so pattern names the new folder afterwards; if it
        // fails, the ASSERT ends SetUp before dir is set.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path() const { return dir + "/tolvan.conf"; }
    // Binary mode writes the text byte for byte, so a "\r\n" given by a test reaches the file as
    // it is.
    void put(const std::string& text) const { std::ofstream(path(), std::ios::binary) << text; }
    std::string slurp() const {
        std::string t;
        // Reads back through the same reader the settings use, capped at 1 << 20 bytes; a failed
        // read fails the test rather than returning silently.
        EXPECT_TRUE(read_text_file(path(), t, 1 << 20));
        return t;
    }
    // Clears error first and keeps load_more_settings' result in loaded, so each test can check
    // both after every load.
    more_settings load() {
        more_settings s;
        error.clear();
        loaded = load_more_settings(dir, s, error);
        return s;
    }
    std::string dir, error;
    bool loaded = false;
};

}  // namespace

TEST_F(MoreSettings, WithoutTheFileEverySettingHasItsDefaultAndTheFirstChangeMakesIt) {
    more_settings s = load();
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(s.read_failed);
    settings_problem problem;
    // A missing file is a successful load, and latency then reads as balanced.
    EXPECT_EQ(read_latency(s, problem), latency_preference::balanced);
    write_latency(s, latency_preference::safest);
    ASSERT_TRUE(save_more_settings(s));
    // The first save starts the file with a header comment above the key it writes.
    EXPECT_EQ(slurp(),
              "# Tolvan's own settings (README, \"Settings files\"): key = value\n"
              "latency = safest\n");
    more_settings again = load();
    EXPECT_EQ(read_latency(again, problem), latency_preference::safest);
}

// Comments, blank lines, keys of a newer version and lines it cannot read all stay as they
// were; the changed key's line is replaced where it stood.
TEST_F(MoreSettings, WhatItDoesNotKnowIsKeptAsItWas) {
    // "latency=lowest" is read without spaces around '='; the "\r\n" after the comment comes back
    // as "\n"; the indented "latency_extra" line is not counted as malformed.
    put("# mine\r\n\nrig_model = 2\nlatency=lowest\ngarbage line\n  latency_extra = 1\n");
    more_settings s = load();
    ASSERT_TRUE(loaded);
    settings_problem problem;
    EXPECT_EQ(read_latency(s, problem), latency_preference::lowest);
    const auto bad = malformed_lines(s);
    ASSERT_EQ(bad.size(), 1u);
    // Lines count from 1, and blank and comment lines count too: "# mine" is 1, the blank line is
    // 2, rig_model is 3, latency is 4 and "garbage line" is 5.
    EXPECT_EQ(bad[0].line, 5);
    EXPECT_EQ(more_value(s, "rig_model"), "2");
    write_latency(s, latency_preference::balanced);
    ASSERT_TRUE(save_more_settings(s));
    EXPECT_EQ(slurp(),
              "# mine\n\nrig_model = 2\nlatency = balanced\ngarbage line\n"
              "  latency_extra = 1\n");
}

TEST_F(MoreSettings, ABadLatencyIsReportedWithItsLineAndTheDefaultHolds) {
    put("\nlatency = fastest\n");
    more_settings s = load();
    settings_problem problem;
    EXPECT_EQ(read_latency(s, problem), std::nullopt);
    EXPECT_EQ(problem.line, 2);
    EXPECT_EQ(problem.what, "latency must be lowest, balanced or safest, not \"fastest\"");
}

// A file it cannot read (a folder in its place, or one far longer than it writes) is
// reported and never written over.
TEST_F(MoreSettings, AFileItCouldNotReadIsNeverWrittenOver) {
    // A directory where the file should be makes the read fail.
    ASSERT_TRUE(fs::create_directory(path()));
    more_settings s = load();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(s.read_failed);
    EXPECT_EQ(error, "tolvan.conf: cannot be read; it is left as it is");
    write_latency(s, latency_preference::safest);
    EXPECT_FALSE(save_more_settings(s));
    EXPECT_TRUE(fs::is_directory(path()));
    fs::remove(path());

    // 70 KiB of '#' is nothing but a comment, yet it is longer than the loader accepts, so the
    // load still fails.
    put(std::string(70 * 1024, '#'));
    s = load();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(s.read_failed);
    write_latency(s, latency_preference::safest);
    EXPECT_FALSE(save_more_settings(s));
    // The size is unchanged, which shows the refused save left the file untouched.
    EXPECT_EQ(fs::file_size(path()), 70u * 1024);
}

// The waterfall's keys: each read as written; a bad one is reported with its line and
// keeps its default while the others are taken.
TEST_F(MoreSettings, TheWaterfallsKeys) {
    // waterfall_range takes two numbers, low then high in dBm, and a fractional value such as
    // -125.5 is accepted.
    put("waterfall = on\nwaterfall_colours = grey\nwaterfall_range = -125.5 -70\n"
        "waterfall_line_ms = 250\nwaterfall_line = average\n");
    more_settings s = load();
    std::vector<settings_problem> problems;
    waterfall_settings w = read_waterfall(s, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(w.on);
    EXPECT_EQ(w.colours, waterfall_colours::grey);
    // An explicit range in the file turns auto_range off.
    EXPECT_FALSE(w.auto_range);
    EXPECT_EQ(w.low_dbm, -125.5);
    EXPECT_EQ(w.high_dbm, -70);
    EXPECT_EQ(w.line_ms, 250);
    EXPECT_EQ(w.hold, waterfall_hold::average);
    // Both changes are then saved and read back, which shows that auto_range and a line_ms of 0
    // survive a round trip.
    w.auto_range = true;
    w.line_ms = 0;
    write_waterfall(s, w);
    ASSERT_TRUE(save_more_settings(s));
    s = load();
    const waterfall_settings again = read_waterfall(s, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(again.on && again.auto_range && again.line_ms == 0);
    EXPECT_EQ(again.colours, waterfall_colours::grey);

    // Each of these is refused: an unknown word, a reversed range, one number or three, a low end
    // out of range, a line_ms above 10000, a fraction or a negative, and an unknown hold name.
    for (const char* bad :
         {"waterfall = yes", "waterfall_colours = jet", "waterfall_range = -60 -120",
          "waterfall_range = -120", "waterfall_range = -120 -60 x", "waterfall_range = -300 -60",
          "waterfall_line_ms = 10001", "waterfall_line_ms = 2.5", "waterfall_line_ms = -1",
          "waterfall_line = max"}) {
        SCOPED_TRACE(bad);
        put(std::string("# a comment\nlatency = safest\n") + bad + "\n");
        s = load();
        problems.clear();
        const waterfall_settings r = read_waterfall(s, problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].line, 3);
        // A default-constructed waterfall_settings is the reference for the values a bad key must
        // leave alone.
        const waterfall_settings d;
        EXPECT_EQ(r.on, d.on);
        EXPECT_EQ(r.colours, d.colours);
        EXPECT_EQ(r.auto_range, d.auto_range);
        EXPECT_EQ(r.line_ms, d.line_ms);
        EXPECT_EQ(r.hold, d.hold);
    }
}
