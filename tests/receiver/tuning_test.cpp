// Tuning through the receiver core alone: the position held to the family's range and
// stored in the selected mode's entry, columns and frequencies turned into positions, the
// tuned bin and the pass band's columns that follow from it.
#include "receiver/tuning.h"

#include <gtest/gtest.h>

#include "dsp/rebuild_filter.h"
#include "receiver/parameters.h"
#include "receiver/switching.h"
#include "tests/receiver/core_rig.h"

namespace {

class Tuning : public ::testing::Test, public core_rig {
  protected:
    void SetUp() override {
        reset_mode_table(modes);
        modes.selected_mode = mode_lsb96;
        signal.sampling_high = 1;
        apply_mode(rx);
    }
    void switch_to(int32_t m) { receive_in(m, false); }
    int32_t position() { return selected_entry(modes).slider_pos; }
};

TEST_F(Tuning, PositionsAreHeldToTheFamilysRangeAndStoredInTheSelectedEntry) {
    EXPECT_EQ(tune(rx, 400), 400);
    EXPECT_EQ(position(), 400);
    EXPECT_EQ(signal.tuned_bin, 400);
    EXPECT_EQ(tune(rx, 5000), 4095);
    EXPECT_EQ(signal.tuned_bin, 4096);  // odd positions tune the even bin above
    EXPECT_EQ(tune(rx, -3), 0);
    EXPECT_EQ(tune_to_column(rx, 850), 3400);  // four positions a column in SSB
    EXPECT_EQ(tune_to_column(rx, 1023), 4092);
    EXPECT_EQ(modes.mode_table[mode_usb96].slider_pos, 2048);  // only the selected entry
    switch_to(mode_cwl);
    EXPECT_EQ(tuning_max(rx), 1023);
    EXPECT_EQ(tune_to_column(rx, 200), 200);  // one a column in CW
    EXPECT_EQ(tune(rx, 4095), 1023);
    EXPECT_EQ(modes.mode_table[mode_lsb96].slider_pos, 4092);  // kept for SSB
}

TEST_F(Tuning, InCwThePitchOffsetsTheTunedBinToAnEvenOne) {
    switch_to(mode_cwl);
    selected_entry(modes).slider_pos = 500;
    tuning.cw_offset_bins = 34.13;
    compute_tuning(rx);
    EXPECT_EQ(signal.tuned_bin, 534);
    tuning.cw_offset_bins = -34.13;
    compute_tuning(rx);
    EXPECT_EQ(signal.tuned_bin, 466);
    selected_entry(modes).slider_pos = 501;  // odd sums become even
    tuning.cw_offset_bins = 0;
    compute_tuning(rx);
    EXPECT_EQ(signal.tuned_bin, 502);
}

TEST_F(Tuning, PassBandColumnsLieOnTheSidebandsSide) {
    // LSB at 96 kHz, position 2048 (column 512): 2700 Hz is 28 columns wide and ends
    // low_cutoff below the tuning.
    tune(rx, 2048);
    EXPECT_EQ(tuning.passband_width_px, 28);
    EXPECT_EQ(tuning.passband_start_px, 512 - 0 - 28);
    set_low_cut(rx, 300);
    EXPECT_EQ(tuning.passband_start_px, 512 - 3 - 28);
    // CW, 500 Hz wide (10 columns) at the pitch, around the position itself.
    switch_to(mode_cwl);
    tune(rx, 500);
    EXPECT_EQ(tuning.passband_width_px, 10);
    EXPECT_EQ(tuning.passband_start_px, 500 - 5);
    switch_to(mode_cwu);
    tune(rx, 500);
    EXPECT_EQ(tuning.passband_start_px, 500 + 5);
}

TEST_F(Tuning, AFrequencyInsideTheSliceTunesToItsNearestPosition) {
    set_center_frequency(rx, 7056212);
    ASSERT_TRUE(tune_to_frequency(rx, 7056212.0).ok());
    EXPECT_EQ(position(), 2048);
    EXPECT_NEAR(tuned_frequency(rx), 2048 * 23.4432 + 7008212, 1e-6);
    ASSERT_TRUE(tune_to_frequency(rx, 7010000.0).ok());
    EXPECT_EQ(position(), 76);  // 1788 Hz above the slice's edge, 23.4432 Hz a step
    // The corrections shift the readout, and the tuning follows them.
    set_correction(rx, correction::ssb96, 100);
    ASSERT_TRUE(tune_to_frequency(rx, 7010000.0).ok());
    EXPECT_EQ(position(), 72);
    // Outside the slice: refused, the tuning stays.
    const outcome o = tune_to_frequency(rx, 7200000.0);
    EXPECT_EQ(o.kind, outcome_kind::refused);
    EXPECT_NE(o.text().find("outside the slice"), std::string::npos) << o.text();
    EXPECT_EQ(position(), 72);
    EXPECT_EQ(tune_to_frequency(rx, -1.0).kind, outcome_kind::refused);
    // At 48 kHz a step is half as wide.
    switch_to(mode_usb48);
    ASSERT_TRUE(tune_to_frequency(rx, 7056212.0).ok());
    EXPECT_EQ(position(), 2048);
}

TEST_F(Tuning, TheCentreFrequencyAndTheCorrectionsAreHeldToTheirRanges) {
    EXPECT_EQ(set_center_frequency(rx, -5), 0);
    EXPECT_EQ(set_center_frequency(rx, 2100000000), 2000000000);
    EXPECT_EQ(values.center_frequency_Hz, 2000000000);
    EXPECT_EQ(set_correction(rx, correction::cw96, 2000000), 1000000);
    EXPECT_EQ(set_correction(rx, correction::ssb48, -2000000), -1000000);
    EXPECT_EQ(values.cw96_adjust_freq_Hz, 1000000);
    EXPECT_EQ(values.ssb48_adjust_freq_Hz, -1000000);
    EXPECT_EQ(values.ssb96_adjust_freq_Hz, 0);
}

}  // namespace
