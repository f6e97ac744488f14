// The mode, rate and card switches through the receiver core alone, no dialog built: the
// stop -> resize -> reopen sequence with both of its outcomes, followed through the test's
// stream operations, the refusals while recording, and the playback modes.
#include "receiver/switching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "receiver/parameters.h"
#include "receiver/playback.h"
#include "receiver/tuning.h"
#include "settings/settings_store.h"
#include "tests/receiver/core_rig.h"

namespace {

class Switching : public ::testing::Test, public core_rig {
  protected:
    void SetUp() override {
        reset_mode_table(modes);
        modes.selected_mode = mode_lsb96;
        signal.sampling_high = 1;
        apply_mode(rx);  // start-up's mode application: no stream
        calls.clear();
    }
    // A recording runs (the request is on; the recorder itself is the panel tests' part).
    void record() { rx.core.record_button_on = 1; }
    const mode_entry& entry(int m) { return modes.mode_table[m]; }
};

TEST_F(Switching, ApplyModeStopsThenSetsUpTheNewRateThenOpens) {
    values.iq_gain_setting[0] = 9000;
    values.iq_phase_setting[0] = 100;
    receive_in(mode_lsb48);
    ASSERT_EQ(signal.sample_rate, 48000);
    signal.sampling_high = 1;
    modes.selected_mode = mode_usb96;
    open_results = {0};
    apply_mode(rx);
    // Stopped while still at 48 kHz, opened once everything was made for 96 kHz.
    ASSERT_EQ(calls_text(), "s o96000 ");
    EXPECT_EQ(calls[0].sample_rate, 48000);
    EXPECT_EQ(calls[1].sample_rate, 96000);
    EXPECT_EQ(calls[1].card, 0);
    EXPECT_EQ(calls[1].passband_high_hz, 2700);
    EXPECT_EQ(sound.stream_open, 1);
    EXPECT_FALSE(rx.open_failed);
    EXPECT_EQ(signal.passband_bin_count, 142);
    EXPECT_EQ(signal.tuned_bin, 2048);
    EXPECT_EQ(audio.iq.iq_gain_slider_value, 9000);  // what the audio callback reads
    EXPECT_NEAR(audio.iq.iq_phase_sin, std::sin(0.01), 1e-12);
    // An SSB upper-sideband pass band starts low_cutoff to the right of the tuning column.
    EXPECT_EQ(tuning.passband_start_px, 512 + 50 * 1024 / 96000);
    EXPECT_EQ(tuning.passband_width_px, 2700 * 1024 / 96000);
    expect_family_kept("USB at 96 kHz");
}

TEST_F(Switching, AFailedOpenLeavesTheReceiverNotStartedAndTheNextStartTriesAgain) {
    start(rx);
    EXPECT_EQ(calls_text(), "s o96000 ");
    EXPECT_EQ(sound.stream_open, 0);
    EXPECT_TRUE(rx.open_failed);
    EXPECT_FALSE(started(rx));
    open_results = {0};
    start(rx);
    EXPECT_EQ(calls_text(), "s o96000 s o96000 ");
    EXPECT_TRUE(started(rx));
    EXPECT_FALSE(rx.open_failed);
    EXPECT_EQ(rx.opens, 2u);
    EXPECT_FALSE(quit_posted);
}

TEST_F(Switching, AFailedStopEndsTheSwitchWithoutOpeningAgain) {
    receive_in(mode_lsb96);
    stop_fails = true;
    open_results = {0, 0};
    modes.selected_mode = mode_usb96;
    apply_mode(rx);
    EXPECT_EQ(calls_text(), "s ");
    EXPECT_TRUE(quit_posted);
    // Nothing that reopens does so while the program ends.
    calls.clear();
    EXPECT_TRUE(set_window(rx, 2).ok());
    EXPECT_EQ(calls_text(), "s ");
}

TEST_F(Switching, TheWindowIsStoredAndReopensAndAFailedReopenIsTold) {
    receive_in(mode_lsb96);
    open_results = {0, 1};  // the mode application opens; the reopen after it fails
    EXPECT_TRUE(set_window(rx, 3).ok());
    EXPECT_EQ(entry(mode_lsb96).func, 3);
    EXPECT_EQ(calls_text(), "s o96000 o96000 ");
    EXPECT_TRUE(rx.open_failed);
    EXPECT_EQ(set_window(rx, 5).kind, outcome_kind::refused);
    EXPECT_EQ(entry(mode_lsb96).func, 3);
    // Not started: the window is made, no stream opened.
    sound.stream_open = 0;
    calls.clear();
    EXPECT_TRUE(set_window(rx, 0).ok());
    EXPECT_EQ(calls_text(), "s ");
}

TEST_F(Switching, StartPutsTheCwPitchOnTheRightSide) {
    for (int32_t m : {mode_cwl, mode_cwu}) {
        signal.sampling_high = 1;
        signal.cw_mode = 1;
        modes.selected_mode = m;
        modes.mode_table[m].slider_pos = 500;
        sound.stream_open = 0;
        start(rx);
        // 800 Hz at 96 kHz is 34 bins: CWL listens above the tuning, CWU below it.
        EXPECT_EQ(tuning.cw_offset_bins, m == mode_cwl ? 34.0 : -34.0) << m;
        EXPECT_EQ(signal.tuned_bin, m == mode_cwl ? 534 : 466) << m;
        EXPECT_EQ(tuning.passband_start_px, m == mode_cwl ? 500 - 5 : 500 + 5) << m;
    }
}

TEST_F(Switching, ModeChoicesCarryTheTuningWithinOneKindAndRebuildTheFilter) {
    modes.mode_table[mode_lsb96].slider_pos = 1234;
    modes.mode_table[mode_cwl].slider_pos = 300;
    ASSERT_TRUE(select_mode(rx, mode_choice::usb).ok());
    EXPECT_EQ(modes.selected_mode, mode_usb96);
    EXPECT_EQ(entry(mode_usb96).slider_pos, 1234);  // LSB -> USB keeps the position
    EXPECT_EQ(signal.passband_high_hz - signal.passband_low_hz, 2700 - 50);
    // LSB -> CWL makes CWL's narrow filter (its edges differ from the sidebands').
    ASSERT_TRUE(select_mode(rx, mode_choice::lsb).ok());
    ASSERT_TRUE(select_mode(rx, mode_choice::cwl).ok());
    EXPECT_EQ(modes.selected_mode, mode_cwl);
    EXPECT_EQ(tuning.previous_mode, mode_lsb96);
    EXPECT_EQ(entry(mode_cwl).slider_pos, 300);  // CW starts from its own position
    EXPECT_EQ(signal.passband_high_hz - signal.passband_low_hz, entry(mode_cwl).band_width);
    EXPECT_NE(signal.passband_high_hz, 2700);
    EXPECT_TRUE(signal.cw_mode);
    EXPECT_EQ(values.show_average, 0);
    EXPECT_DOUBLE_EQ(tuning.cw_offset_bins, entry(mode_cwl).offset * 1024 / 24000.0);
    ASSERT_TRUE(select_mode(rx, mode_choice::cwu).ok());
    EXPECT_EQ(entry(mode_cwu).slider_pos, 300);  // CWL -> CWU keeps it
    EXPECT_DOUBLE_EQ(tuning.cw_offset_bins, entry(mode_cwu).offset * -1024 / 24000.0);
    EXPECT_EQ(entry(mode_cwu).usb, 1);
    EXPECT_EQ(tuning_max(rx), 1023);  // the CW range
    expect_family_kept("CWU");
    // No mode choice touches the stream: the rate stays, and so does the family's stream.
    EXPECT_EQ(calls_text(), "");
}

TEST_F(Switching, CwIsRefusedAt48kHzAndNothingChanges) {
    signal.sampling_high = 0;
    modes.selected_mode = mode_usb48;
    apply_mode(rx);
    const int32_t high = signal.passband_high_hz;
    for (mode_choice c : {mode_choice::cwl, mode_choice::cwu}) {
        const outcome o = select_mode(rx, c);
        EXPECT_EQ(o.kind, outcome_kind::refused);
        EXPECT_FALSE(o.text().empty());
    }
    EXPECT_EQ(modes.selected_mode, mode_usb48);
    EXPECT_EQ(signal.cw_mode, 0);
    EXPECT_EQ(signal.passband_high_hz, high);
}

// A recording's blocks must keep fitting its file's header: while recording, a change of
// rate, of family or of card is refused with the card dialog's message, and nothing moves.
TEST_F(Switching, WhileRecordingTheRateTheFamilyAndTheCardStay) {
    receive_in(mode_lsb96);
    record();
    const outcome cw = select_mode(rx, mode_choice::cwl);
    EXPECT_EQ(cw.kind, outcome_kind::refused);
    ASSERT_EQ(cw.messages.size(), 1u);
    EXPECT_EQ(cw.messages[0].text,
              "stop the recording before changing the sample rate or the mode");
    EXPECT_EQ(cw.messages[0].caption, "rec error");
    EXPECT_EQ(modes.selected_mode, mode_lsb96);
    EXPECT_EQ(signal.cw_mode, 0);
    EXPECT_EQ(tuning.cw_offset_bins, 0.0);
    // Within the family the sideband may change.
    EXPECT_TRUE(select_mode(rx, mode_choice::usb).ok());
    EXPECT_EQ(modes.selected_mode, mode_usb96);

    EXPECT_EQ(switch_card(rx, {0, false, false}).kind, outcome_kind::refused);  // 48 kHz
    EXPECT_EQ(switch_card(rx, {0, true, true}).kind, outcome_kind::refused);    // CW
    const outcome card = switch_card(rx, {1, true, false});
    EXPECT_EQ(card.kind, outcome_kind::refused);
    EXPECT_EQ(card.text(), "stop the recording before changing the sound card");
    EXPECT_EQ(values.selected_card, 0);
    // The same card, rate and family: the stream runs on, not stopped for nothing.
    EXPECT_TRUE(switch_card(rx, {0, true, false}).ok());
    EXPECT_EQ(modes.selected_mode, mode_usb96);
    EXPECT_EQ(calls_text(), "");
    expect_family_kept("recording");

    rx.core.record_button_on = 0;
    open_results = {0};
    EXPECT_TRUE(select_mode(rx, mode_choice::cwl).ok());
    EXPECT_TRUE(switch_card(rx, {1, false, false}).ok());
    EXPECT_EQ(values.selected_card, 1);
    ASSERT_EQ(calls_text(), "s o48000 ");
    EXPECT_EQ(calls[1].card, 1);
}

TEST_F(Switching, TheCardChoiceReceivesWithItsCardRateAndFamily) {
    receive_in(mode_usb96);
    modes.mode_table[mode_cwl].slider_pos = 500;
    open_results = {0};
    ASSERT_TRUE(switch_card(rx, {2, true, true}).ok());
    EXPECT_EQ(modes.selected_mode, mode_cwl);
    EXPECT_EQ(values.selected_card, 2);
    EXPECT_DOUBLE_EQ(tuning.cw_offset_bins, 800 * 1024 / 24000.0);
    EXPECT_EQ(signal.tuned_bin, 534);  // a carrier under the marker is heard at the pitch
    ASSERT_EQ(calls_text(), "s o96000 ");
    EXPECT_EQ(calls[1].card, 2);
    EXPECT_TRUE(calls[1].cw_mode);
    expect_family_kept("96 kHz CW");
    // 48 kHz asks for CW in vain: LSB at 48 kHz.
    open_results = {0};
    ASSERT_TRUE(switch_card(rx, {2, false, true}).ok());
    EXPECT_EQ(modes.selected_mode, mode_lsb48);
    expect_family_kept("48 kHz");
    // A card that will not open: the receiver waits for the next start.
    EXPECT_TRUE(switch_card(rx, {1, true, false}).ok());
    EXPECT_TRUE(rx.open_failed);
    EXPECT_FALSE(started(rx));
    expect_family_kept("failed open");
}

TEST_F(Switching, TheLatencyPreferenceIsTakenByTheNextOpenAndKept) {
    receive_in(mode_lsb96);
    open_results = {0};
    ASSERT_TRUE(switch_card(rx, {0, true, false, latency_preference::lowest}).ok());
    EXPECT_EQ(sound.latency.load(), latency_preference::lowest);
    std::string text;
    ASSERT_TRUE(read_text_file(folder + "/tolvan.conf", text, 4096));
    EXPECT_NE(text.find("\nlatency = lowest\n"), std::string::npos) << text;
    // A folder that cannot be written: taken all the same, and said so.
    rx.more.folder = folder + "/missing";
    const outcome o = set_latency(rx, latency_preference::safest);
    EXPECT_EQ(o.kind, outcome_kind::failed);
    EXPECT_EQ(sound.latency.load(), latency_preference::safest);
}

TEST_F(Switching, ACwFilePlaysAsCwlWithItsPitchAndCwuComesBack) {
    receive_in(mode_cwu);
    modes.mode_table[mode_cwu].slider_pos = 700;
    open_results = {0, 0};
    enter_playback_mode(rx, mode_cwu, 96000);
    EXPECT_EQ(modes.selected_mode, mode_cwl);
    EXPECT_EQ(tuning.live_mode, mode_cwu);
    EXPECT_DOUBLE_EQ(tuning.cw_offset_bins, 800 * 1024 / 24000.0);  // CWL's, not CWU's
    EXPECT_EQ(modes.mode_table[mode_cwl].slider_pos, tuning.playback_slider_pos);
    expect_family_kept("CW file");
    modes.mode_table[mode_cwl].slider_pos = 333;  // tuned while the file plays
    restore_live_mode(rx, tuning.live_mode);
    EXPECT_EQ(modes.selected_mode, mode_cwu);
    EXPECT_EQ(modes.mode_table[mode_cwu].slider_pos, 700);
    EXPECT_DOUBLE_EQ(tuning.cw_offset_bins, 800 * -1024 / 24000.0);
    EXPECT_EQ(signal.tuned_bin, 666);
    EXPECT_EQ(tuning.playback_slider_pos, 333);  // the file's position is kept for next time
    expect_family_kept("back to CWU");
    EXPECT_EQ(calls_text(), "s o96000 s o96000 ");
}

TEST_F(Switching, Files48kAnd96kAndAMissingOneKeepModeAndRateTogether) {
    // A 48 kHz file while at 96 kHz USB: LSB at 48 kHz, also afterwards.
    receive_in(mode_usb96);
    open_results = {0, 0};
    enter_playback_mode(rx, mode_usb96, 48000);
    EXPECT_EQ(modes.selected_mode, mode_lsb48);
    expect_family_kept("48 kHz file");
    restore_live_mode(rx, tuning.live_mode);
    EXPECT_EQ(modes.selected_mode, mode_lsb48);
    EXPECT_EQ(modes.mode_table[mode_lsb48].slider_pos, tuning.live_slider_pos);
    expect_family_kept("after the 48 kHz file");

    // USB at 48 kHz: a 96 kHz file plays in USB at 96 kHz, and USB at 48 kHz comes back.
    receive_in(mode_usb48);
    open_results = {0, 0, 0, 0};
    enter_playback_mode(rx, mode_usb48, 96000);
    EXPECT_EQ(modes.selected_mode, mode_usb96);
    expect_family_kept("96 kHz file from 48 kHz USB");
    restore_live_mode(rx, tuning.live_mode);
    EXPECT_EQ(modes.selected_mode, mode_usb48);
    expect_family_kept("back to 48 kHz USB");
    EXPECT_EQ(calls.back().rate, 48000);

    // A file that did not open (no rate) from USB at 48 kHz: nothing moves.
    calls.clear();
    enter_playback_mode(rx, mode_usb48, 0);
    restore_live_mode(rx, tuning.live_mode);
    EXPECT_EQ(modes.selected_mode, mode_usb48);
    expect_family_kept("no file");
    EXPECT_EQ(calls_text(), "s o48000 s o48000 ");
}

TEST_F(Switching, ACwPlaybackLeftFor48kGivesUpThePitch) {
    receive_in(mode_cwl);
    enter_playback_mode(rx, mode_cwl, 48000);
    EXPECT_EQ(tuning.cw_offset_bins, 0.0);
    restore_live_mode(rx, tuning.live_mode);  // the live mode is LSB at 48 kHz now
    EXPECT_EQ(modes.selected_mode, mode_lsb48);
    EXPECT_EQ(tuning.cw_offset_bins, 0.0);
    EXPECT_EQ(signal.tuned_bin, 2048);
}

}  // namespace
