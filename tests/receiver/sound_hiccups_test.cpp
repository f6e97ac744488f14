// The sound's hiccups reach the terminal once, with what rose since they were last told.
#include "receiver/sound_hiccups.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SoundHiccups, TheReportNamesWhatRoseSinceItWasLastTold) {
    EXPECT_EQ(hiccup_report({}, {}), "");
    EXPECT_EQ(hiccup_report({2, 5, 1}, {2, 5, 1}), "");
    EXPECT_EQ(hiccup_report({0, 0, 0}, {1, 0, 0}), "the sound output ran dry 1 time (1 in all)");
    // Only counters that rose are named: the late count went from 2 to 16, so 14 times with 16 in
    // all, and card input lost from 0 to 3; ran dry stayed at 1 and is left out, and the two parts
    // are joined by a semicolon.
    EXPECT_EQ(hiccup_report({1, 2, 0}, {1, 16, 3}),
              "a late block was replaced by the last one 14 times (16 in all); "
              "card input was lost 3 times (3 in all)");
}

TEST(SoundHiccups, EachIsToldOnceAndNotMoreThanOnceASecond) {
    // The receiver lives on the heap.
    auto owner = std::make_unique<receiver>();
    receiver& c = *owner;
    audio_context& audio = c.audio;
    receiver& controls = c;
    report_sound_hiccups(c);
    EXPECT_EQ(controls.hiccups_told_ms, 0);  // nothing to tell

    // One underflow is told at once and stamps the time of telling, which is above zero.
    ++audio.counters.output_underflows;
    report_sound_hiccups(c);
    EXPECT_EQ(controls.hiccups_told.ran_dry, 1u);
    const int64_t told_at = controls.hiccups_told_ms;
    EXPECT_GT(told_at, 0);

    ++audio.counters.output_repeats;  // within the second: kept for the next report
    report_sound_hiccups(c);
    EXPECT_EQ(controls.hiccups_told.late, 0u);
    EXPECT_EQ(controls.hiccups_told_ms, told_at);

    // Moving the stamp back by a whole interval makes the second pass, so the kept repeat is told
    // now and the stamp renewed.
    controls.hiccups_told_ms -= hiccup_report_interval_ms;
    report_sound_hiccups(c);
    EXPECT_EQ(controls.hiccups_told.late, 1u);
    EXPECT_GT(controls.hiccups_told_ms, told_at - hiccup_report_interval_ms);
}

}  // namespace
