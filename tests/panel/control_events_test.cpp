// The actions of the main, I/Q and calibration dialogs' controls, driven through the
// toolkit where a control sends its own event (radios, check boxes) and through the
// handler otherwise; no sound card (every stream open fails).
#include "panel/control_events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "display/readouts.h"
#include "panel/card_dialog.h"
#include "panel/readouts.h"
#include "platform/message_box.h"
#include "receiver/parameters.h"
#include "receiver/switching.h"
#include "tests/panel/receiver_panel.h"

namespace fs = std::filesystem;

namespace {

// Fixture that drives the panel's controls the way a user would, then reads back both the receiver
// state and the controls' look.
class ControlEvents : public ReceiverPanel {
  protected:
    // The main, calibration and card dialogs each get their own handler, and mode 4 is selected;
    // the tests below treat mode 4 as LSB. The mode is applied to the receiver first, then the
    // panel is refreshed, so every test starts with the controls matching the receiver.
    void SetUp() override {
        panel_handlers h;
        h.main = main_event_handler;
        h.adjust = adjust_event_handler;
        h.card = card_event_handler;
        build(h, 4);
        apply_mode(rx);
        refresh(pc);
    }
    // Calls the main handler directly with event code 0, as a click would arrive, without going
    // through the toolkit.
    void press(int id) { main_event_handler(0, id, p.main_dialog.get_control(id), &pc); }
    // `set_value` on its own raises no event, so after moving the slider in code this stores its
    // position in the selected mode's entry, as a real slider move would.
    void tuning_moved() { selected_entry(modes).slider_pos = p.tuning_slider->value(); }
    // What the next frame shows in the readouts.
    void show_frame() {
        // The frequency readout text is computed into the screen state first; only then are the
        // readouts copied onto the panel's statics.
        update_frequency_readout(dc, screen());
        show_readouts(p, screen().readouts);
    }
    // The third argument makes the radio send its own event to the main handler; with false, as in
    // the bandwidth test, nothing is reported.
    void click_radio(int id) { p.main_dialog.get_radio_button(id)->set_checked(true, true, true); }
    // Sets the slider's value, then delivers the event the main handler expects for that slider
    // id.
    void slide(int id, int value) {
        gui::GuiSlider* s = p.main_dialog.get_slider(id);
        s->set_value(value);
        main_event_handler(0, id, s, &pc);
    }
    // Reads a mode's entry straight from the mode table, so tests can check the entry that was
    // stored rather than what the panel shows.
    const mode_entry& entry(int m) { return modes.mode_table[m]; }
    std::string caption(int id) {  // buttons and check boxes are statics with a caption
        return static_cast<gui::GuiStatic*>(p.main_dialog.get_control(id))->text();
    }
    // Element 1's texture colour in the normal state is the button's fill, compared below with
    // `fill_active`, `fill_idle` or a fixed colour.
    gui::Colour fill(int id) {
        return p.main_dialog.get_button(id)->element(1).texture_colour.colour[gui::state_normal];
    }
    // Sends `event_edit_box_string`, which is what takes a calibration value; a plain change event
    // is ignored, as `CalibrationTakesAValueOnlyOnEnter` shows.
    void enter(int id, const char* text) {
        gui::GuiEditBox* e = p.adjust_dialog.get_edit_box(id);
        e->set_text(text);
        adjust_event_handler(gui::event_edit_box_string, id, e, &pc);
    }

    // The core's record button flag; the tests both read it and set it, to make the play button
    // act as if a recording were running.
    relaxed<uint8_t>& record_on = rx.core.record_button_on;
};

// Slider positions are stored per mode. Switching between LSB (4) and USB (5) carries the current
// position across, while entering CW takes CW's own stored position. USB's passband is 2700 - 50 =
// 2650 Hz wide.
TEST_F(ControlEvents, ModeRadiosCarryTheTuningWithinOneKindOnly) {
    modes.mode_table[4].slider_pos = 1234;
    modes.mode_table[2].slider_pos = 300;
    click_radio(id_usb);
    EXPECT_EQ(modes.selected_mode, 5);
    EXPECT_EQ(entry(5).slider_pos, 1234);  // LSB -> USB keeps the position
    EXPECT_EQ(signal.passband_high_hz - signal.passband_low_hz, 2700 - 50);
    EXPECT_EQ(p.tuning_slider->value(), 1234);
    click_radio(id_cwl);
    EXPECT_EQ(modes.selected_mode, 2);
    EXPECT_EQ(tuning.previous_mode, 5);
    EXPECT_EQ(p.tuning_slider->value(), 300);  // CW starts from its own position
    EXPECT_TRUE(signal.cw_mode);
    EXPECT_EQ(values.show_average, 0);
    // The CW offset is converted from Hz to bins at 1024 bins per 24000 Hz; an offset of 600 Hz
    // would give 25.6 bins.
    EXPECT_DOUBLE_EQ(tuning.cw_offset_bins, entry(2).offset * 1024 / 24000.0);
    EXPECT_EQ(caption(id_average), "peak");
    click_radio(id_cwu);
    EXPECT_EQ(entry(3).slider_pos, 300);  // CWL -> CWU keeps it
    // CWU uses the same conversion with the sign reversed, placing the offset on the other side of
    // the tuned bin.
    EXPECT_DOUBLE_EQ(tuning.cw_offset_bins, entry(3).offset * -1024 / 24000.0);
    EXPECT_EQ(entry(3).usb, 1);
    // In CW the tuning slider spans 0 to 1023.
    EXPECT_EQ(p.tuning_slider->max(), 1023);  // the CW range
    expect_family_kept("CWU");

    // USB -> LSB at 96 kHz carries the position back.
    click_radio(id_usb);
    EXPECT_EQ(modes.selected_mode, 5);
    // Leaving CW sets the offset back to exactly zero.
    EXPECT_EQ(tuning.cw_offset_bins, 0.0);
    // `set_value` raises no event, so `tuning_moved` stores 2222 in USB's entry before the switch
    // carries it to LSB.
    p.tuning_slider->set_value(2222);
    tuning_moved();
    click_radio(id_lsb);
    EXPECT_EQ(modes.selected_mode, 4);
    EXPECT_EQ(entry(4).slider_pos, 2222);
    // The tuned bin follows the slider position directly: 2222 becomes bin 2222.
    EXPECT_EQ(signal.tuned_bin, 2222);
    expect_family_kept("LSB");
}

// Radio 14 is a bandwidth radio, and its id is what gets stored as the mode's `bandwidth_pos`.
TEST_F(ControlEvents, EveryEventEndsWithTheSelectedModesBandwidthRadioAndFocusedTuning) {
    click_radio(14);  // "1,100"
    ASSERT_EQ(entry(4).bandwidth_pos, 14);
    // Something checked another bandwidth radio without an event, and took the focus.
    p.main_dialog.get_radio_button(11)->set_checked(true, true, false);
    gui::GuiDialog::clear_focus();
    // Any main event, here the dBm toggle, checks the radio named by the selected mode's
    // `bandwidth_pos` again and gives the tuning slider back its focus.
    press(id_dbm);
    EXPECT_TRUE(p.main_dialog.get_radio_button(14)->checked());
    EXPECT_FALSE(p.main_dialog.get_radio_button(11)->checked());
    EXPECT_TRUE(p.tuning_slider->has_focus());
    EXPECT_TRUE(p.tuning_slider->get_enabled());
}

// At 48 kHz (`sampling_high` 0) the CW radios change neither the mode nor the filter. The same SSB
// radios select entries 0 and 1 there instead of 4 and 5.
TEST_F(ControlEvents, CwRadiosDoNothingAt48kHz) {
    signal.sampling_high = 0;
    modes.selected_mode = 0;
    apply_mode(rx);
    refresh(pc);
    const int32_t high = signal.passband_high_hz;
    click_radio(id_cwl);
    EXPECT_EQ(modes.selected_mode, 0);
    EXPECT_FALSE(signal.cw_mode);
    EXPECT_EQ(signal.passband_high_hz, high);
    click_radio(id_usb);
    EXPECT_EQ(modes.selected_mode, 1);  // the 48 kHz USB entry
}

// The first bandwidth radio stores 80 Hz as the width and sets the passband's high edge to 80 Hz.
// The low-cut buttons set the low edge of the passband.
TEST_F(ControlEvents, BandwidthAndLowCutoffRebuildTheFilter) {
    click_radio(id_bandwidth_first);  // "120"
    EXPECT_EQ(entry(4).band_width, 80);
    EXPECT_EQ(entry(4).bandwidth_pos, id_bandwidth_first);
    EXPECT_EQ(signal.passband_high_hz, 80);
    click_radio(16);  // "2,700"
    press(id_low_cut_300);
    EXPECT_EQ(signal.low_cutoff_hz, 300);
    EXPECT_EQ(signal.passband_low_hz, 300);
    // The button with id `id_low_cut_50` stores 50 Hz although its caption reads "100Hz".
    press(id_low_cut_50);  // the "100Hz" button
    EXPECT_EQ(signal.low_cutoff_hz, 50);
    // `bandwidth_of_radio` gives -1 for an id outside the bandwidth radios and the width in Hz for
    // one inside, here 3100 for radio 18.
    EXPECT_EQ(bandwidth_of_radio(10), -1);
    EXPECT_EQ(bandwidth_of_radio(18), 3100);
}

// A device reset may leave the tuning dialog and its slider disturbed; the refresh after it
// puts them back from the receiver's state, with the rate button's caption.
TEST_F(ControlEvents, RefreshPutsBackTheTuningSliderAndTheRateButton) {
    // The refresh rebuilds the tuning slider from the receiver: the CW range, the selected entry's
    // position of 700, the enabled state, and the tuning dialog's place at y 270.
    signal.cw_mode = 1;
    modes.selected_mode = mode_cwl;
    selected_entry(modes).slider_pos = 700;
    p.tuning_slider->set_range(0, 10);  // something else changed the range meanwhile
    p.tuning_slider->set_enabled(false);
    p.tuning_dialog.set_location(0, 0);
    refresh(pc);
    EXPECT_EQ(p.tuning_slider->max(), 1023);
    EXPECT_EQ(p.tuning_slider->value(), 700);
    EXPECT_TRUE(p.tuning_slider->get_enabled());
    EXPECT_EQ(p.tuning_dialog.y(), 270);
    // The rate button's caption follows `sampling_high` and is rewritten by each refresh.
    EXPECT_EQ(p.main_dialog.get_button(id_sampling_button)->text(), "96KHz sampling");
    signal.sampling_high = 0;
    refresh(pc);
    EXPECT_EQ(p.main_dialog.get_button(id_sampling_button)->text(), "48KHz sampling");
}

// The RF gain slider stores a tenth of its value rounded down, so 19 gives 1 and 100 gives 10. The
// AGC limit and notch span sliders store their values unchanged.
TEST_F(ControlEvents, SlidersSetTheirValues) {
    slide(id_rf_gain_slider, 19);
    EXPECT_EQ(modes.rf_gain, 1);
    slide(id_rf_gain_slider, 100);
    EXPECT_EQ(modes.rf_gain, 10);
    slide(id_display_speed_slider, 90);
    EXPECT_EQ(values.display_speed, 10);
    slide(id_agc_limit_slider, 55);
    EXPECT_FLOAT_EQ(signal.agc_gain_limit, 55.0f);
    slide(id_notch_span_slider, 30);
    EXPECT_EQ(signal.notch_span, 30);
}

// Each press flips a toggle and rewrites its caption. The reverse-input button also switches
// between the active and idle fill, so two presses bring it back to `fill_idle`. The caption text
// "noromal input" is compared exactly as written.
TEST_F(ControlEvents, TogglesShowTheirStateInCaptionAndColour) {
    press(id_reverse_input);
    EXPECT_EQ(modes.reverse_input, 1);
    EXPECT_EQ(caption(id_reverse_input), "reverse input");
    EXPECT_EQ(fill(id_reverse_input), fill_active);
    press(id_reverse_input);
    EXPECT_EQ(caption(id_reverse_input), "noromal input");
    EXPECT_EQ(fill(id_reverse_input), fill_idle);
    press(id_dbm);
    EXPECT_EQ(values.show_dBm, 0);
    EXPECT_EQ(caption(id_dbm), "dBuEMF");
    press(id_average);
    EXPECT_EQ(caption(id_average), "peak");

    // A check box sends its own event when `set_checked`'s second argument is true, so no press is
    // needed. The AGC readout static repeats the AGC state in its own words.
    p.main_dialog.get_check_box(id_agc_check)->set_checked(false, true);
    EXPECT_EQ(modes.agc_on, 0);
    EXPECT_EQ(caption(id_agc_check), "AGC Off");
    EXPECT_EQ(caption(id_agc_readout), "AGC off");
    p.main_dialog.get_check_box(id_agc_check)->set_checked(true, true);
    EXPECT_EQ(modes.agc_on, 1);
    EXPECT_EQ(caption(id_agc_readout), "AGC on");

    p.main_dialog.get_check_box(id_notch_check)->set_checked(true, true);
    EXPECT_EQ(signal.notch_on, 1);
    EXPECT_EQ(caption(id_notch_check), "Notch On");
    // Turning the notch on also recolours the check box's text.
    EXPECT_EQ(p.main_dialog.get_control(id_notch_check)->element(0).font_colour.colour[0],
              0xFFFFFF00u);
}

// While the I/Q dialog is open the tuning slider stays disabled, and every event keeps it that
// way. The gain slider value is divided by 10000, so 9500 gives 0.95. The phase value is treated
// as radians times 10000, so 200 gives 0.02 rad, and the value kept is 1/cos(0.02). Both settings
// go into slot 0, the selected card's slot.
TEST_F(ControlEvents, IqDialogHoldsTheTuningSliderAndStoresTheCardsSlot) {
    press(id_iq_adjust);
    EXPECT_EQ(ui.iq_adjust_open, 1);
    EXPECT_FALSE(p.tuning_slider->get_enabled());
    gui::GuiSlider* gain = p.iq_dialog.get_slider(id_iq_gain_slider);
    gain->set_value(9500);
    main_event_handler(0, id_iq_gain_slider, gain, &pc);
    EXPECT_EQ(audio.iq.iq_gain_slider_value, 9500);
    EXPECT_DOUBLE_EQ(audio.iq.iq_gain_factor, 0.95);
    EXPECT_EQ(values.iq_gain_setting[0], 9500);
    gui::GuiSlider* phase = p.iq_dialog.get_slider(id_iq_phase_slider);
    phase->set_value(200);
    main_event_handler(0, id_iq_phase_slider, phase, &pc);
    EXPECT_NEAR(audio.iq.iq_phase_sec, 1 / std::cos(0.02), 1e-12);
    EXPECT_FALSE(p.tuning_slider->get_enabled());  // every event keeps it disabled
    // Closing the dialog enables the tuning slider again and gives it the focus.
    press(id_iq_adjust);
    EXPECT_TRUE(p.tuning_slider->get_enabled());
    EXPECT_TRUE(p.tuning_slider->has_focus());
    EXPECT_EQ(values.iq_phase_setting[0], 200);

    values.selected_card = 12;  // no slot: the balance changes, nothing is stored
    gain->set_value(8000);
    main_event_handler(0, id_iq_gain_slider, gain, &pc);
    EXPECT_EQ(audio.iq.iq_gain_slider_value, 8000);
    EXPECT_EQ(values.iq_gain_setting[0], 9500);
}

// Only an Enter-style string event takes a value. The text is read as a leading number, with
// leading spaces skipped and trailing text dropped: "-12x" gives -12 and "none" gives 0. The dBm
// value of -3.45 is shown with one decimal, as "-3.5".
TEST_F(ControlEvents, CalibrationTakesAValueOnlyOnEnter) {
    values.dBm_adjust_value = -3.45;
    press(id_freq_adjust);
    EXPECT_TRUE(p.adjust_dialog.is_visible());
    EXPECT_EQ(caption(id_freq_adjust), "adjust end");
    EXPECT_EQ(p.adjust_dialog.get_edit_box(id_center_frequency_edit)->text(), "7056212");
    EXPECT_EQ(p.adjust_dialog.get_edit_box(id_dbm_edit)->text(), "-3.5");
    gui::GuiEditBox* f = p.adjust_dialog.get_edit_box(id_center_frequency_edit);
    f->set_text("14074000");
    adjust_event_handler(gui::event_edit_box_change, id_center_frequency_edit, f, &pc);
    EXPECT_EQ(values.center_frequency_Hz, 7056212);  // typing alone changes nothing
    enter(id_center_frequency_edit, "  14074000 Hz");
    EXPECT_EQ(values.center_frequency_Hz, 14074000);
    show_frame();  // the readout shows it at the next frame
    // Only the readout's first digits are compared, since the rest depends on the tuning position.
    EXPECT_EQ(p.main_dialog.get_static(id_frequency_readout)->text().substr(0, 3), "14 ");
    enter(id_ssb96_edit, "-12x");
    EXPECT_EQ(values.ssb96_adjust_freq_Hz, -12);
    enter(id_dbm_edit, "2.5 dB");
    EXPECT_DOUBLE_EQ(values.dBm_adjust_value, 2.5);
    enter(id_cw96_edit, "none");
    EXPECT_EQ(values.cw96_adjust_freq_Hz, 0);
    press(id_freq_adjust);
    EXPECT_FALSE(p.adjust_dialog.is_visible());
    EXPECT_EQ(caption(id_freq_adjust), "Freq. adjust");
}

// Each value is clamped and the edit box is rewritten with the clamped value. The centre frequency
// is held to 0 .. 2000000000 and each offset to -1000000 .. 1000000, so "-2147483648" becomes
// -1000000. With the largest centre, offset and slider position, the readout text shows every
// digit exactly.
TEST_F(ControlEvents, CalibrationValuesAreHeldToRangesThatKeepTheReadoutExact) {
    press(id_freq_adjust);
    enter(id_center_frequency_edit, "99999999999");
    EXPECT_EQ(values.center_frequency_Hz, 2000000000);
    EXPECT_EQ(p.adjust_dialog.get_edit_box(id_center_frequency_edit)->text(), "2000000000");
    enter(id_ssb96_edit, "5000000");
    EXPECT_EQ(values.ssb96_adjust_freq_Hz, 1000000);
    EXPECT_EQ(p.adjust_dialog.get_edit_box(id_ssb96_edit)->text(), "1000000");
    enter(id_cw96_edit, "-2147483648");
    EXPECT_EQ(values.cw96_adjust_freq_Hz, -1000000);
    enter(id_ssb48_edit, "-250");
    EXPECT_EQ(values.ssb48_adjust_freq_Hz, -250);
    EXPECT_EQ(p.adjust_dialog.get_edit_box(id_ssb48_edit)->text(), "-250");
    // The highest readout: position 4095 at 96 kHz, 2 GHz and +1 MHz.
    p.tuning_slider->set_value(4095);
    tuning_moved();
    press(id_dbm);
    show_frame();
    EXPECT_EQ(p.main_dialog.get_static(id_frequency_readout)->text(), "2001 047 990 Hz");
    enter(id_center_frequency_edit, "-5");
    EXPECT_EQ(values.center_frequency_Hz, 0);
    press(id_freq_adjust);
    EXPECT_FALSE(p.adjust_dialog.is_visible());
    EXPECT_EQ(caption(id_freq_adjust), "Freq. adjust");
}

// "Rec" with a real recorder thread, in a folder of its own ("temp.wav" is relative).
TEST_F(ControlEvents, RecStartsAndFinishesARecordingUnlessPlaying) {
    // "temp.wav" is opened relative to the working directory, so the test moves into a fresh
    // directory from `mkdtemp` and restores the old one at the end. The recorder is wired to the
    // core's event, thread and handoff before its thread starts. The seconds counter and the start
    // marker are given non-zero values so that their reset by Rec can be seen.
    const fs::path old = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "tolvan_recbutton_XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    fs::current_path(dir);
    manual_event& event = rx.core.record_event;
    worker_thread& thread = rx.core.recorder_thread;
    wave_handoff* handoff = &rx.record;
    recorder& rec = rx.core.rec;
    rec.handoff = handoff;
    rec.record_event = &event;
    rec.thread = &thread;
    thread_create(thread, recorder_thread, &rec);
    relaxed<uint16_t>& seconds = rx.core.record_seconds;
    seconds = 77;
    play.start_marker_on = 1;
    play.total_blocks = 40;

    play.play_button_on = 1;
    press(id_rec);  // ignored while a file plays
    EXPECT_EQ(record_on, 0);
    play.play_button_on = 0;
    // Starting a recording raises the handoff's recording flag, zeroes the seconds counter, shows
    // the recording time and fills the button red.
    press(id_rec);
    EXPECT_EQ(record_on, 1);
    EXPECT_EQ(handoff->recording, 1);
    EXPECT_EQ(seconds, 0);
    EXPECT_TRUE(p.main_dialog.get_control(id_rec_time)->get_visible());
    EXPECT_EQ(fill(id_rec), 0xFFFF0000u);
    // Stopping clears the start marker and sets the end block to the 40 blocks of the file, since
    // the markers belonged to the file the recording replaced.
    press(id_rec);
    EXPECT_EQ(record_on, 0);
    EXPECT_FALSE(p.main_dialog.get_control(id_rec_time)->get_visible());
    EXPECT_EQ(fill(id_rec), fill_idle);
    EXPECT_EQ(play.start_marker_on, 0);  // the markers were set on the file just replaced
    EXPECT_EQ(play.end_block, 40u);
    ASSERT_TRUE(wait_recording_finished(rec, 10000));  // finished in the background
    EXPECT_EQ(fs::file_size(dir / "temp.wav"), 44u);   // no block yet

    // A "temp.wav" that cannot be written: told, and the button does not stay red.
    fs::remove(dir / "temp.wav");
    fs::create_directory(dir / "temp.wav");
    // Static so the capture-less lambda can reach it.
    static std::vector<std::string> boxes;
    boxes.clear();
    const message_box_handler before =
        set_message_box_handler([](const char* text, const char* caption) {
            boxes.push_back(std::string(text) + "/" + caption);
        });
    press(id_rec);
    // The old handler is put back before the checks, so a failed expectation cannot leave the
    // test's handler installed.
    set_message_box_handler(before);
    EXPECT_EQ(boxes, std::vector<std::string>{"fail to write file/file error"});
    EXPECT_EQ(record_on, 0);
    EXPECT_EQ(fill(id_rec), fill_idle);
    EXPECT_EQ(handoff->recording, 0);
    EXPECT_TRUE(recording_finished(rec));

    // The callback sets the thread's event so a thread waiting on it can wake and see the stop.
    thread_stop(
        thread, [](void* e) { event_set(*static_cast<manual_event*>(e)); }, &event);
    // The working directory is restored before the temporary directory is removed.
    fs::current_path(old);
    fs::remove_all(dir);
}

// "Play wave" on a missing file, then on one recorded here, with a real player thread.
TEST_F(ControlEvents, PlayWaveTellsOfAMissingFileAndPlaysARecordedOne) {
    const fs::path old = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "tolvan_playbutton_XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    fs::current_path(dir);
    static std::vector<std::string> boxes;
    boxes.clear();
    const message_box_handler before =
        set_message_box_handler([](const char* text, const char* caption) {
            boxes.push_back(std::string(text) + "/" + caption);
        });
    manual_event& event = rx.core.play_event;
    worker_thread& thread = rx.core.wave_player_thread;
    wave_handoff* handoff = &rx.record;
    play.handoff = handoff;
    play.play_event = &event;
    play.thread = &thread;
    thread_create(thread, player_thread, &play);

    // With no "temp.wav" the user is told and nothing starts: the flag, the handoff and the fill
    // all stay idle.
    press(id_play_wave);
    EXPECT_EQ(boxes, std::vector<std::string>{"no wave file/rec error"});
    EXPECT_EQ(play.play_button_on, 0);
    EXPECT_EQ(fill(id_play_wave), fill_idle);
    EXPECT_EQ(handoff->playing, 0);

    {
        // Four blocks of a constant 0.25, written to a 48 kHz file while the receiver runs at 96
        // kHz.
        auto f = create_wave_file("temp.wav", false);  // 48 kHz, while the receiver is at 96
        std::vector<float> block(block_size, 0.25f);
        for (int i = 0; i < 4; ++i) write_wave_block(*f, block.data(), block.data());
        finish_wave_file(*f);
    }
    // Playing takes its block count from the file and switches the receiver to the file's rate of
    // 48000 Hz, which selects mode 0, the 48 kHz entry.
    press(id_play_wave);
    EXPECT_EQ(play.play_button_on, 1);
    EXPECT_EQ(handoff->playing, 1);
    EXPECT_EQ(play.total_blocks, 4u);
    EXPECT_EQ(fill(id_play_wave), 0xFFFCCA82u);
    EXPECT_EQ(signal.sample_rate, 48000);
    EXPECT_EQ(modes.selected_mode, 0);
    record_on = 1;
    press(id_play_wave);  // ignored while recording
    EXPECT_EQ(play.play_button_on, 1);
    record_on = 0;
    // Stopping also releases the open file.
    press(id_play_wave);
    EXPECT_EQ(play.play_button_on, 0);
    EXPECT_EQ(handoff->playing, 0);
    EXPECT_FALSE(play.play_file.has_value());

    thread_stop(
        thread, [](void* e) { event_set(*static_cast<manual_event*>(e)); }, &event);
    set_message_box_handler(before);
    fs::current_path(old);
    fs::remove_all(dir);
}

// The combo box's selected index is stored as the selected mode's window function. The card dialog
// stays hidden because no stream is opened while the receiver is not started.
TEST_F(ControlEvents, WindowChoiceIsStoredAndApplied) {
    gui::GuiComboBox* w = p.main_dialog.get_combo_box(id_window_combo);
    w->select_item(3);
    main_event_handler(0, id_window_combo, w, &pc);
    EXPECT_EQ(entry(4).func, 3);
    EXPECT_FALSE(p.card_dialog.is_visible());  // not started: no stream is opened
}

}  // namespace
