// The settings files and the receiver: what start-up loads, what Quit saves, and that the
// panel shows what was loaded.
#include "receiver/settings_link.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "panel/control_events.h"
#include "panel/refresh.h"
#include "tests/panel/receiver_panel.h"

using namespace gui;
namespace fs = std::filesystem;

namespace {

// A receiver as start-up has it when the settings are loaded (mode table reset, LSB at
// 96 kHz, entry 4), with its panel; the handlers are the real ones.
class SettingsLinkTest : public ReceiverPanel {
  protected:
    // Only the main dialog's handler is installed, so these tests drive the main panel alone; the
    // records are reset after the build so each test starts from the state described above.
    void SetUp() override {
        panel_handlers h;
        h.main = main_event_handler;
        build(h, 4);
        fresh_records();
        // put and slurp build their paths from this folder, so the files a test writes are the
        // ones load_settings reads and save_settings replaces.
        dir = folder;
    }
    // Called again in the middle of a test to stand for the next start of the program: everything
    // a load could have changed goes back to the start-up values, and the persisted values are
    // cleared last.
    void fresh_records() {
        reset_mode_table(modes);
        modes.selected_mode = 4;
        signal.sampling_high = 1;
        signal.cw_mode = 0;
        signal.low_cutoff_hz = 50;
        signal.agc_gain_limit = 70.0f;
        modes.agc_on = 1;
        modes.rf_gain = 1;
        modes.reverse_input = 0;
        values = persisted_values{};
    }
    // Binary mode keeps the "\r\n" endings of the text unchanged; the stream is a temporary, so
    // the file is closed at the end of this statement, before any load reads it.
    void put(const char* name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    // A failed read (or a file over 1 MiB) is recorded as a test failure, but the function still
    // returns whatever t holds, so the caller's later expectations run against that text.
    std::string slurp(const char* name) {
        std::string t;
        EXPECT_TRUE(read_text_file(dir + "/" + name, t, 1 << 20));
        return t;
    }
    // Start-up's load, and the panel showing the receiver after it.
    settings_load_result load() {
        // The refresh comes after the load so that the controls show the loaded values; tests that
        // check radios, sliders or labels depend on this order.
        const settings_load_result r = load_settings(rx);
        refresh(pc);
        return r;
    }
    settings_save_result save() { return save_settings(rx); }

    // The values the receiver would save now, for a test to edit.
    main_settings stored() { return collect_main_settings(modes, signal, values); }
    // Both files are written because a main file without IQ.ini is not applied at all (see
    // WithoutIqFileNothingChanges); the IQ file is made from the current values so it changes
    // nothing else.
    void put_main(const main_settings& m) {
        put("IQ.ini", format_iq_settings(iq_records_of(values)));
        put("Tolvan_101.ini", format_main_settings(m));
    }
    // A missing control reads as unchecked instead of dereferencing null.
    bool checked(int id) {
        GuiRadioButton* r = p.main_dialog.get_radio_button(id);
        return r && r->checked();
    }

    std::string dir;
};

TEST_F(SettingsLinkTest, FirstRunLoadsNothingQuitWritesBothFilesNextStartReceivesTheSame) {
    const settings_load_result r = load();
    EXPECT_FALSE(r.iq_file_read);
    EXPECT_EQ(values.center_frequency_Hz, 7056212);
    EXPECT_EQ(signal.sampling_high.load(), 1);

    EXPECT_TRUE(save().main_written);
    const std::string main_text = slurp("Tolvan_101.ini");
    const std::string iq_text = slurp("IQ.ini");
    // 48 lines in the main file match 24 values of two lines each, a name line and a value line,
    // the layout the IQ.ini check at the end of this test also shows.
    EXPECT_EQ(std::count(main_text.begin(), main_text.end(), '\n'), 48);
    EXPECT_EQ(std::count(iq_text.begin(), iq_text.end(), '\n'), 20);
    main_settings back;
    // The return value is the number of values read, so 24 means the whole file was understood.
    ASSERT_EQ(read_main_settings(main_text, back), 24);
    EXPECT_EQ(back.center_frequency_Hz, 7056212);
    EXPECT_EQ(back.selected_mode, 4);
    EXPECT_EQ(back.mode.band_width, 2700);
    EXPECT_EQ(back.mode.bandwidth_pos, 16);
    EXPECT_EQ(back.display_speed_slider_pos, 75);
    EXPECT_EQ(back.agc_gain_limit_slider_pos, 70);
    EXPECT_EQ(back.low_cutoff_hz, 50);
    EXPECT_EQ(back.sampling_high, 1);
    EXPECT_EQ(back.rf_gain, 1);

    fresh_records();
    const settings_load_result again = load();
    EXPECT_EQ(again.main_values_read, 24);
    EXPECT_EQ(modes.selected_mode.load(), 4);
    EXPECT_EQ(signal.sampling_high.load(), 1);
    EXPECT_EQ(signal.cw_mode.load(), 0);

    // A file holding mode 0 with "sampling high" 1 (as earlier versions wrote on a first
    // run) loads as mode 0 at its own rate, 48 kHz.
    main_settings m = stored();
    m.selected_mode = 0;
    m.sampling_high = 1;
    put_main(m);
    fresh_records();
    load();
    EXPECT_EQ(modes.selected_mode.load(), 0);
    EXPECT_EQ(signal.sampling_high.load(), 0);
}

TEST_F(SettingsLinkTest, ModeThreeRestoresItsEntryAndForcesTheCwFamily) {
    main_settings m = stored();
    m.selected_mode = 3;
    m.mode = {2, 1, 0, 500, 700, 640, id_cwu, 13};
    m.sampling_high = 0;
    put_main(m);
    EXPECT_EQ(load().main_values_read, 24);

    EXPECT_EQ(modes.selected_mode.load(), 3);
    EXPECT_EQ(mode_snapshot(modes.mode_table[3]).slider_pos, 640);
    EXPECT_EQ(mode_snapshot(modes.mode_table[3]).offset, 700);
    EXPECT_EQ(mode_snapshot(modes.mode_table[2]).slider_pos, 512);  // other entries: defaults
    EXPECT_EQ(mode_snapshot(modes.mode_table[0]).band_width, 2700);
    // The file said 0, yet mode 3 comes back at 96 kHz with the CW family forced on.
    EXPECT_EQ(signal.sampling_high.load(), 1);
    EXPECT_EQ(signal.cw_mode.load(), 1);
    EXPECT_TRUE(checked(id_cwu));
    EXPECT_FALSE(checked(id_lsb));
    EXPECT_TRUE(checked(13));
    EXPECT_FALSE(checked(16));
    EXPECT_EQ(p.main_dialog.get_combo_box(id_window_combo)->selected_index(), 2);
}

TEST_F(SettingsLinkTest, LoadedValuesReachTheControls) {
    main_settings m = stored();
    // The file keeps tenths of a dB: -3.47 comes back as -3.4, cut toward zero, not rounded to
    // -3.5.
    m.dBm_adjust_x10 = dBm_to_file(-3.47);
    m.center_frequency_Hz = 14060000;
    // The slider position and the speed run opposite ways: position 90 gives speed 10 here, and
    // position 40 gives 60 in SaveTakesTheSliderPositionsAndReadsBackTheSame.
    m.display_speed_slider_pos = 90;
    m.agc_gain_limit_slider_pos = 500;  // beyond the slider's 300
    m.low_cutoff_hz = 200;
    // Only the low byte counts, 256 reads as 0, so AGC ends off although the value is non-zero.
    m.agc_state = 256;  // one byte: 0
    m.show_average = 0;
    m.rf_gain = 4;
    m.reverse_input = 1;
    put_main(m);
    load();

    EXPECT_EQ(values.center_frequency_Hz, 14060000);
    EXPECT_DOUBLE_EQ(values.dBm_adjust_value, -3.4);
    EXPECT_EQ(values.display_speed, 10);
    EXPECT_EQ(p.main_dialog.get_slider(id_agc_limit_slider)->value(), 300);
    EXPECT_FLOAT_EQ(signal.agc_gain_limit.load(), 300.0f);
    EXPECT_TRUE(checked(id_low_cut_200));
    EXPECT_FALSE(checked(id_low_cut_50));
    EXPECT_EQ(signal.low_cutoff_hz.load(), 200);
    EXPECT_EQ(modes.rf_gain.load(), 4);
    EXPECT_EQ(modes.reverse_input.load(), 1);

    EXPECT_EQ(modes.agc_on.load(), 0);
    GuiCheckBox* agc = p.main_dialog.get_check_box(id_agc_check);
    EXPECT_FALSE(agc->checked());
    EXPECT_EQ(agc->text(), "AGC Off");
    EXPECT_EQ(agc->element(0).font_colour.get(state_mouse_over), 0xFFFFFF00u);
    GuiStatic* agc_label = p.main_dialog.get_static(id_agc_readout);
    EXPECT_EQ(agc_label->text(), "AGC off");
    EXPECT_EQ(agc_label->element(0).font_colour.get(state_normal), 0xFFFF0000u);
    GuiButton* ave = p.main_dialog.get_button(id_average);
    EXPECT_EQ(ave->text(), "peak");
    EXPECT_EQ(ave->element(1).texture_colour.get(state_normal), fill_active);
}

TEST_F(SettingsLinkTest, ValuesTheReceiverNeverWritesStayInsideItsTables) {
    main_settings m = stored();
    // Mode 9 lies outside the table, so mode 0 is selected; the entry's own fields are then
    // checked field by field below.
    m.selected_mode = 9;
    m.mode = {7, 5, 1, -20, 800, 99999, 26, 99};
    m.low_cutoff_hz = 123;
    m.rf_gain = 5000;
    m.selected_card = -3;
    put_main(m);
    load();
    EXPECT_EQ(modes.selected_mode.load(), 0);
    const mode_values e = mode_snapshot(modes.mode_table[0]);
    EXPECT_EQ(e.func, 1);
    EXPECT_EQ(e.usb, 0);
    EXPECT_EQ(e.band_width, 2700);
    EXPECT_EQ(e.offset, 800);  // within range: kept
    // 99999 is held to 2048, while the in-range offset of 800 above is kept.
    EXPECT_EQ(e.slider_pos, 2048);
    EXPECT_EQ(e.mode, id_lsb);
    EXPECT_EQ(e.bandwidth_pos, 16);
    EXPECT_EQ(modes.rf_gain.load(), 10);
    // The card index is stored as read; the guard is in iq_slot, which gives -1 for it.
    EXPECT_EQ(values.selected_card, -3);
    EXPECT_TRUE(checked(id_low_cut_50));  // no radio for 123 Hz: the radios stay
    EXPECT_TRUE(checked(id_lsb));
    EXPECT_TRUE(checked(16));
    EXPECT_EQ(iq_slot(values.selected_card), -1);
}

TEST_F(SettingsLinkTest, WithoutIqFileNothingChanges) {
    main_settings m = stored();
    m.selected_mode = 5;
    m.center_frequency_Hz = 1;
    m.agc_state = 0;
    put("Tolvan_101.ini", format_main_settings(m));
    // Without IQ.ini the main file is not applied either: mode, frequency and AGC keep their fresh
    // values.
    EXPECT_FALSE(load().iq_file_read);
    EXPECT_EQ(modes.selected_mode.load(), 4);
    EXPECT_EQ(values.center_frequency_Hz, 7056212);
    EXPECT_EQ(modes.agc_on.load(), 1);
    EXPECT_TRUE(p.main_dialog.get_check_box(id_agc_check)->checked());
    EXPECT_EQ(signal.sampling_high.load(), 1);
}

TEST_F(SettingsLinkTest, WithoutMainFileOnlyIqValuesLoadAndNoControlChanges) {
    iq_records iq = iq_records_of(values);
    iq[1].gain = -1234;
    iq[1].phase = 567;
    put("IQ.ini", format_iq_settings(iq));
    const settings_load_result r = load();
    EXPECT_TRUE(r.iq_file_read);
    EXPECT_FALSE(r.main_file_read);
    EXPECT_EQ(values.iq_gain_setting[1], -1234);
    EXPECT_EQ(values.iq_phase_setting[1], 567);
    EXPECT_EQ(values.iq_gain_setting[0], 10000);
    EXPECT_EQ(values.center_frequency_Hz, 7056212);
    EXPECT_EQ(signal.sampling_high.load(), 1);  // the family rule is not applied either
}

TEST_F(SettingsLinkTest, EarlyEndKeepsLaterValuesAndZeroesAnUnreadCentreFrequency) {
    put("IQ.ini", format_iq_settings(iq_records_of(values)));
    // A name with no value line: no value counts as read, the centre frequency becomes 0, and
    // later values keep what the records held.
    put("Tolvan_101.ini", "center_frequency_Hz\r\n");
    const settings_load_result r = load();
    EXPECT_TRUE(r.main_file_read);
    EXPECT_EQ(r.main_values_read, 0);
    EXPECT_EQ(values.center_frequency_Hz, 0);
    EXPECT_EQ(modes.selected_mode.load(), 4);
    EXPECT_EQ(signal.sampling_high.load(), 1);
}

TEST_F(SettingsLinkTest, FrequenciesAndTheLowCutOffAreHeldToTheirRanges) {
    main_settings m = stored();
    // The limits this test shows: the centre frequency is held to 0..2000000000, the 96 kHz
    // adjustments to -1000000..1000000, and the low cut-off to 0..300; -123 is inside its range
    // and kept.
    m.center_frequency_Hz = 2147483647;
    m.ssb96_adjust_freq_Hz = -2147483647 - 1;
    m.cw96_adjust_freq_Hz = 5000000;
    m.ssb48_adjust_freq_Hz = -123;
    m.low_cutoff_hz = 99999;
    put_main(m);
    load();
    EXPECT_EQ(values.center_frequency_Hz, 2000000000);
    EXPECT_EQ(values.ssb96_adjust_freq_Hz, -1000000);
    EXPECT_EQ(values.cw96_adjust_freq_Hz, 1000000);
    EXPECT_EQ(values.ssb48_adjust_freq_Hz, -123);
    EXPECT_EQ(signal.low_cutoff_hz.load(), 300);
    EXPECT_TRUE(checked(id_low_cut_300));
    m.center_frequency_Hz = -7056212;
    m.low_cutoff_hz = -50;
    put_main(m);
    fresh_records();
    load();
    EXPECT_EQ(values.center_frequency_Hz, 0);
    EXPECT_EQ(signal.low_cutoff_hz.load(), 0);
}

TEST_F(SettingsLinkTest, SaveTakesTheSliderPositionsAndReadsBackTheSame) {
    // The sliders are moved through the real handler, as a user's drag would be, so the saved
    // positions come from the panel's own handling and not from setting fields directly.
    for (const auto [id, value] :
         {std::pair{id_display_speed_slider, 40}, std::pair{id_agc_limit_slider, 123}}) {
        GuiSlider* s = p.main_dialog.get_slider(id);
        s->set_value(value);
        main_event_handler(0, id, s, &pc);
    }
    EXPECT_EQ(values.display_speed, 60);
    // Values unlike the defaults, so the round trip can only pass if each one is really written
    // and read back.
    modes.selected_mode = 4;
    assign_mode(modes.mode_table[4], {3, 0, 1, 3100, 0, 1000, id_lsb, 18});
    values.dBm_adjust_value = 2.5;
    values.iq_gain_setting[2] = 777;
    values.card_names[2] = "USB Audio";
    modes.rf_gain = 7;
    save();
    // Collected after the save, so this is the exact set the file holds and the next load must
    // reproduce.
    const main_settings saved = collect_main_settings(modes, signal, values);
    EXPECT_EQ(saved.display_speed_slider_pos, 40);
    EXPECT_EQ(saved.agc_gain_limit_slider_pos, 123);
    EXPECT_NE(slurp("IQ.ini").find("IQ_gain USB Audio\r\n777\r\n"), std::string::npos);

    // The next run: fresh records and controls.
    fresh_records();
    EXPECT_EQ(load().main_values_read, 24);
    const main_settings loaded = collect_main_settings(modes, signal, values);
    // Every name/value pair is compared by index; the streamed index names the pair that differs.
    for (int i = 0; i < main_pair_count; ++i)
        EXPECT_EQ(main_settings_value(loaded, i), main_settings_value(saved, i)) << i;
    EXPECT_EQ(values.iq_gain_setting[2], 777);
    EXPECT_DOUBLE_EQ(values.dBm_adjust_value, 2.5);
    // 18 is the last field of the entry assigned above and 3 its first; the bandwidth radio and
    // the window box show them after the load.
    EXPECT_TRUE(p.main_dialog.get_radio_button(18)->checked());
    EXPECT_EQ(p.main_dialog.get_combo_box(id_window_combo)->selected_index(), 3);
    EXPECT_EQ(p.main_dialog.get_slider(id_display_speed_slider)->value(), 40);
}

}  // namespace
