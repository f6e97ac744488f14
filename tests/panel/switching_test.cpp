// Start, Quit, the sound-card dialog and the window box as the panel shows them: the stop ->
// resize -> reopen sequence with both of its outcomes, followed through the test's stream
// operations, with the display's own scales and readouts attached. The sequences
// themselves, and the playback modes, are the core's tests (tests/receiver).
#include "receiver/switching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "dsp/rebuild_filter.h"
#include "panel/card_dialog.h"
#include "panel/card_list.h"
#include "panel/control_events.h"
#include "panel/refresh.h"
#include "receiver/tuning.h"
#include "settings/settings_store.h"
#include "tests/panel/receiver_panel.h"

namespace {

class SwitchingTest : public ReceiverPanel {
  protected:
    void SetUp() override {
        panel_handlers h;
        h.main = main_event_handler;
        h.card = card_event_handler;
        build(h, 4);
        rx.card_list = {{"card A", 0}, {"card B", 1}, {"card C", 2}};
        fill_card_combo(p, rx.card_list, 0);
        apply_mode(rx);  // start-up's mode application: no stream
        refresh(pc);
        calls.clear();
    }
    void card_event(int id) { card_event_handler(0, id, p.card_dialog.get_control(id), &pc); }
    void press(int id) { main_event_handler(0, id, p.main_dialog.get_control(id), &pc); }
    bool shut_down() const { return rx.core.phase == receiver_phase::shut_down; }
    gui::GuiRadioButton* card_radio(int id) { return p.card_dialog.get_radio_button(id); }
    // The user's choices in the dialog, as clicks make them (each click sends its event).
    void pick(int id) { card_radio(id)->set_checked(true, true, true); }
    void pick_card(int index) {
        gui::GuiComboBox* combo = p.card_dialog.get_combo_box(id_card_combo);
        combo->select_item(index);
        card_event(id_card_combo);
    }
    // Receiving in mode m at its own rate, the stream open, the panel showing it.
    void receive_in(int32_t m) {
        core_rig::receive_in(m);
        refresh(pc);
    }
    std::string card_label() { return p.main_dialog.get_static(id_card_name)->text(); }
};

TEST_F(SwitchingTest, ApplyModeStopsThenSetsUpTheNewRateThenOpens) {
    values.iq_gain_setting[0] = 9000;
    values.iq_phase_setting[0] = 100;
    receive_in(0);  // LSB at 48 kHz
    ASSERT_EQ(signal.sample_rate, 48000);
    signal.sampling_high = 1;
    modes.selected_mode = 5;
    open_results = {0};
    apply_mode(rx);
    refresh(pc);
    // Stopped while still at 48 kHz, opened once everything was made for 96 kHz.
    ASSERT_EQ(calls_text(), "s o96000 ");
    EXPECT_EQ(calls[0].sample_rate, 48000);
    EXPECT_EQ(calls[1].sample_rate, 96000);
    EXPECT_EQ(calls[1].card, 0);
    EXPECT_EQ(calls[1].passband_high_hz, 2700);
    EXPECT_EQ(sound.stream_open, 1);
    EXPECT_FALSE(p.card_dialog.is_visible());
    EXPECT_EQ(signal.passband_bin_count, 142);
    EXPECT_EQ(signal.tuned_bin, 2048);
    EXPECT_TRUE(p.main_dialog.get_radio_button(id_usb)->checked());
    EXPECT_EQ(p.main_dialog.get_combo_box(id_window_combo)->selected_index(), 1);
    EXPECT_EQ(p.iq_dialog.get_slider(id_iq_gain_slider)->value(), 9000);
    EXPECT_EQ(audio.iq.iq_gain_slider_value, 9000);  // what the audio callback reads
    EXPECT_NEAR(audio.iq.iq_phase_sin, std::sin(0.01), 1e-12);
    EXPECT_EQ(p.main_dialog.get_slider(id_rf_gain_slider)->value(), 10);
    // An SSB upper-sideband pass band starts low_cutoff to the right of the tuning column.
    EXPECT_EQ(tuning.passband_start_px, 512 + 50 * 1024 / 96000);
    EXPECT_EQ(tuning.passband_width_px, 2700 * 1024 / 96000);
    expect_family_kept("USB at 96 kHz");
}

TEST_F(SwitchingTest, AFailedOpenShowsTheCardDialogAndTheNextStartTriesAgain) {
    press(id_start);
    EXPECT_EQ(calls_text(), "s o96000 ");
    EXPECT_EQ(p.main_dialog.get_button(id_start)->text(), "Quit");
    EXPECT_TRUE(p.main_dialog.get_control(id_lsb)->get_enabled());
    EXPECT_FALSE(p.main_dialog.get_control(id_dx_cluster)->get_enabled());
    EXPECT_EQ(sound.stream_open, 0);  // no card could be opened
    EXPECT_TRUE(p.card_dialog.is_visible());
    open_results = {0};
    press(id_start);  // still captioned "Quit", but it starts again
    EXPECT_EQ(calls_text(), "s o96000 s o96000 ");
    EXPECT_EQ(sound.stream_open, 1);
    EXPECT_FALSE(p.card_dialog.is_visible());
    EXPECT_FALSE(shut_down());
    EXPECT_FALSE(quit_posted);
}

TEST_F(SwitchingTest, QuitShutsDownAndAsksToEndWithCodeZero) {
    receive_in(4);
    press(id_start);
    EXPECT_TRUE(shut_down());
    EXPECT_TRUE(quit_posted);
    EXPECT_EQ(quit_code, 0);
    EXPECT_EQ(sound.stream_open, 0);
}

TEST_F(SwitchingTest, AFailedStopEndsTheSwitchWithoutOpeningAgain) {
    receive_in(4);
    stop_fails = true;
    open_results = {0};
    modes.selected_mode = 5;
    apply_mode(rx);
    EXPECT_EQ(calls_text(), "s ");
    EXPECT_TRUE(quit_posted);
    // The window box reopens after its mode application: not while the program ends.
    calls.clear();
    gui::GuiComboBox* w = p.main_dialog.get_combo_box(id_window_combo);
    w->select_item(2);
    main_event_handler(0, id_window_combo, w, &pc);
    EXPECT_EQ(calls_text(), "s ");
}

TEST_F(SwitchingTest, WindowChoiceReopensAndAFailedReopenShowsTheCardDialog) {
    receive_in(4);
    gui::GuiComboBox* w = p.main_dialog.get_combo_box(id_window_combo);
    w->select_item(3);
    open_results = {0, 1};  // the mode application opens; the reopen after it fails
    main_event_handler(0, id_window_combo, w, &pc);
    EXPECT_EQ(modes.mode_table[4].func, 3);
    EXPECT_EQ(calls_text(), "s o96000 o96000 ");
    EXPECT_TRUE(p.card_dialog.is_visible());
}

TEST_F(SwitchingTest, StartPutsTheCwPitchOnTheRightSide) {
    for (int32_t m : {2, 3}) {
        signal.sampling_high = 1;
        signal.cw_mode = 1;
        modes.selected_mode = m;
        modes.mode_table[m].slider_pos = 500;
        sound.stream_open = 0;
        press(id_start);
        // 800 Hz at 96 kHz is 34 bins: CWL listens above the tuning, CWU below it.
        EXPECT_EQ(tuning.cw_offset_bins, m == 2 ? 34.0 : -34.0) << m;
        EXPECT_EQ(signal.tuned_bin, m == 2 ? 534 : 466) << m;
        EXPECT_EQ(tuning.passband_start_px, m == 2 ? 500 - 5 : 500 + 5) << m;
    }
}

TEST_F(SwitchingTest, TheCardDialogChangesNothingBeforeOk) {
    receive_in(5);  // USB at 96 kHz on card A
    ASSERT_EQ(card_label(), "card A");
    show_card_dialog(pc);
    pick_card(1);
    pick(id_rate_48k);
    EXPECT_TRUE(card_radio(id_family_ssb)->checked());
    EXPECT_FALSE(p.card_dialog.get_control(id_family_cw)->get_visible());
    pick(id_rate_96k);
    EXPECT_TRUE(p.card_dialog.get_control(id_family_cw)->get_visible());
    pick(id_family_cw);
    pick(id_rate_48k);
    EXPECT_EQ(modes.selected_mode, 5);
    EXPECT_EQ(values.selected_card, 0);
    EXPECT_EQ(card_label(), "card A");
    EXPECT_EQ(calls_text(), "");
    expect_family_kept("dialog open");

    open_results = {0};
    card_event(id_card_ok);
    EXPECT_EQ(modes.selected_mode, 0);
    EXPECT_EQ(values.selected_card, 1);
    EXPECT_EQ(card_label(), "card B");
    ASSERT_EQ(calls_text(), "s o48000 ");
    EXPECT_EQ(calls[1].card, 1);
    EXPECT_EQ(calls[1].selected_mode, 0);
    EXPECT_FALSE(p.card_dialog.is_visible());
    EXPECT_EQ(sound.stream_open, 1);
    expect_family_kept("48KHz OK");
}

TEST_F(SwitchingTest, SelectSoundCardAgainClosesTheDialogWithoutAChange) {
    receive_in(3);  // CWU
    press(id_select_card);
    ASSERT_TRUE(p.card_dialog.is_visible());
    EXPECT_TRUE(card_radio(id_rate_96k)->checked());
    EXPECT_TRUE(card_radio(id_family_cw)->checked());
    pick_card(2);
    pick(id_rate_48k);
    press(id_select_card);
    EXPECT_FALSE(p.card_dialog.is_visible());
    EXPECT_EQ(modes.selected_mode, 3);
    EXPECT_EQ(values.selected_card, 0);
    EXPECT_EQ(calls_text(), "");
    // Opened again, it shows the receiver as it is, not the choices given up.
    press(id_select_card);
    EXPECT_TRUE(card_radio(id_rate_96k)->checked());
    EXPECT_TRUE(card_radio(id_family_cw)->checked());
    EXPECT_TRUE(p.card_dialog.get_control(id_family_cw)->get_visible());
    EXPECT_EQ(p.card_dialog.get_combo_box(id_card_combo)->selected_index(), 0);
}

TEST_F(SwitchingTest, CwFromTheCardDialogListensAtThePitch) {
    modes.mode_table[2].slider_pos = 500;
    show_card_dialog(pc);
    pick(id_rate_96k);
    pick(id_family_cw);
    open_results = {0};
    card_event(id_card_ok);
    EXPECT_EQ(modes.selected_mode, 2);
    EXPECT_EQ(signal.cw_mode, 1);
    EXPECT_DOUBLE_EQ(tuning.cw_offset_bins, 800 * 1024 / 24000.0);
    EXPECT_EQ(signal.tuned_bin, 534);  // a carrier under the marker is heard at the pitch
    EXPECT_EQ(p.tuning_slider->max(), 1023);
    ASSERT_EQ(calls_text(), "s o96000 ");
    EXPECT_TRUE(calls[1].cw_mode);
    EXPECT_EQ(p.main_dialog.get_button(id_start)->text(), "Quit");
    expect_family_kept("96KHz CW OK");
}

TEST_F(SwitchingTest, AFailedOpenAfterOkLeavesTheReceiverReadyToRetry) {
    show_card_dialog(pc);
    pick(id_rate_48k);
    card_event(id_card_ok);  // every open fails
    EXPECT_EQ(calls_text(), "s o48000 ");
    EXPECT_EQ(sound.stream_open, 0);
    EXPECT_FALSE(p.card_dialog.is_visible());
    EXPECT_EQ(p.main_dialog.get_button(id_start)->text(), "Quit");
    EXPECT_EQ(signal.sample_rate, 48000);
    expect_family_kept("failed OK");
}

}  // namespace

// The latency preference is picked in the card dialog with the rest and taken only by "OK":
// the stream gets it at the reopen that OK makes, and tolvan.conf keeps it. The dialog
// shows the preference in force when it opens again.
TEST_F(SwitchingTest, TheLatencyPreferenceIsTakenByOkAndKept) {
    receive_in(5);
    show_card_dialog(pc);
    EXPECT_TRUE(card_radio(id_latency_balanced)->checked());
    pick(id_latency_safest);
    EXPECT_EQ(sound.latency.load(), latency_preference::balanced);  // nothing before OK
    open_results = {0};
    card_event(id_card_ok);
    EXPECT_EQ(sound.latency.load(), latency_preference::safest);
    EXPECT_EQ(calls_text(), "s o96000 ");
    std::string text;
    ASSERT_TRUE(read_text_file(folder + "/tolvan.conf", text, 4096));
    EXPECT_NE(text.find("\nlatency = safest\n"), std::string::npos) << text;
    show_card_dialog(pc);
    EXPECT_TRUE(card_radio(id_latency_safest)->checked());
    pick(id_latency_lowest);
    press(id_select_card);  // closed without OK: nothing changes
    show_card_dialog(pc);
    EXPECT_TRUE(card_radio(id_latency_safest)->checked());
    EXPECT_EQ(sound.latency.load(), latency_preference::safest);
}
