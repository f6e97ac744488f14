/*
 * Writes the receiver's state and the panel's own values into the controls. refresh covers
 * everything and ends with show_tuning and refresh_status, while refresh_status alone handles what
 * changes without user input. Several toggles compare against a shown_* field in panel_state. They
 * rewrite caption and colours only when the value changes, so a control keeps the look it was
 * created with until then.
 */
#include "panel/refresh.h"

#include <optional>
#include <string>

#include "panel/layout.h"
#include "receiver/life_cycle.h"
#include "receiver/playback.h"
#include "receiver/recording.h"
#include "receiver/tuning.h"

using namespace gui;

namespace {

constexpr Colour white = 0xFFFFFFFF;
constexpr Colour yellow = 0xFFFFFF00;
constexpr Colour red = 0xFFFF0000;
constexpr Colour agc_on_text = 0xFF80FFFF;
constexpr Colour rec_on_fill = 0xFFFF0000;
constexpr Colour play_on_fill = 0xFFFCCA82;

void check_radio(GuiDialog& d, int id) {
    if (GuiRadioButton* r = d.get_radio_button(id)) r->set_checked(true, true, false);
}

void set_slider(GuiDialog& d, int id, int32_t v) {
    if (GuiSlider* s = d.get_slider(id)) s->set_value(v);
}

// Sets element 1's texture colour for both the normal and mouse-over states, so hovering shows the
// same fill.
void set_button_fill(GuiDialog& d, int id, Colour colour) {
    if (GuiButton* b = d.get_button(id)) {
        b->element(1).texture_colour.set(state_normal, colour);
        b->element(1).texture_colour.set(state_mouse_over, colour);
    }
}

// Maps a low-cut frequency to its radio. Any other value, such as 100, gives 0, and refresh then
// leaves the low-cut radios as they are.
int low_cut_radio(int32_t hz) {
    return hz == 50 ? id_low_cut_50 : hz == 200 ? id_low_cut_200 : hz == 300 ? id_low_cut_300 : 0;
}

// The box's checked state is set on every call, but the caption, hover colour and AGC readout
// change only when on differs from shown. shown starts at 2, which equals neither false nor true,
// so the first refresh always rewrites them.
void show_agc(GuiDialog& d, uint8_t& shown, bool on) {
    if (GuiCheckBox* box = d.get_check_box(id_agc_check)) box->set_checked(on, false);
    if (shown == on) return;
    shown = on;
    if (GuiCheckBox* box = d.get_check_box(id_agc_check)) {
        box->set_text(on ? "AGC on" : "AGC Off");
        box->element(0).font_colour.set(state_mouse_over, on ? white : yellow);
    }
    if (GuiStatic* label = d.get_static(id_agc_readout)) {
        label->set_text(on ? "AGC on" : "AGC off");
        label->set_text_colour(on ? agc_on_text : red);
    }
}

// Created "Notch off"; once toggled it reads "Notch On" / "Notch Off".
void show_notch(GuiDialog& d, uint8_t& shown, bool on) {
    if (GuiCheckBox* box = d.get_check_box(id_notch_check)) box->set_checked(on, false);
    if (shown == on) return;
    shown = on;
    if (GuiCheckBox* box = d.get_check_box(id_notch_check)) {
        box->set_text(on ? "Notch On" : "Notch Off");
        box->element(0).font_colour.set(state_normal, on ? yellow : white);
        box->element(0).font_colour.set(state_mouse_over, on ? yellow : white);
    }
}

// Position and size are reset on every refresh. The range comes from tuning_max and the value from
// the selected entry's slider_pos. Focus is requested only while the slider is enabled.
void show_tuning(panel_context& c) {
    panel& p = *c.dialogs;
    GuiSlider* tuning = p.tuning_slider;
    if (!tuning) return;
    const receiver& r = *c.rx;
    // A device reset may have left the dialog elsewhere, or another range in the slider.
    p.tuning_dialog.set_location(0, tuning_dialog_top);
    p.tuning_dialog.set_size(window_width, tuning_dialog_height);
    tuning->set_range(0, tuning_max(r));
    tuning->set_value(selected_entry(r.record).slider_pos);
    tuning->set_enabled(!c.ui->tuning_disabled);
    if (!c.ui->tuning_disabled) p.tuning_dialog.request_focus(tuning);
}

}  // namespace

void caption_toggle(GuiDialog& d, int id, bool idle, const char* idle_text,
                    const char* active_text) {
    if (GuiButton* b = d.get_button(id)) {
        b->set_text(idle ? idle_text : active_text);
        b->set_fill_colour(idle ? fill_idle : fill_active);
    }
}

void show_card_name(panel_context& c, const char* suffix) {
    GuiStatic* label = c.dialogs->main_dialog.get_static(id_card_name);
    if (!label) return;
    const std::optional<std::string> name = selected_card_name(*c.rx);
    label->set_text((name.value_or("") + suffix).c_str());
}

void refresh(panel_context& c) {
    panel& p = *c.dialogs;
    GuiDialog& d = p.main_dialog;
    const receiver& r = *c.rx;
    const mode_entry& e = selected_entry(r.record);
    check_radio(d, e.mode);
    check_radio(d, e.bandwidth_pos);
    if (const int low = low_cut_radio(r.record.low_cutoff_hz)) check_radio(d, low);
    // e.func selects a window item only when it is a valid index; a negative or too large value
    // leaves the combo's selection unchanged.
    if (GuiComboBox* windows = d.get_combo_box(id_window_combo))
        if (e.func >= 0 && e.func < windows->item_count()) windows->select_item(e.func);
    show_agc(d, c.ui->shown_agc, r.record.agc_on != 0);
    show_notch(d, c.ui->shown_notch, r.record.notch_on != 0);
    caption_toggle(d, id_average, r.values.show_average, "ave", "peak");
    caption_toggle(d, id_dbm, r.values.show_dBm, "dBm", "dBuEMF");
    caption_toggle(d, id_reverse_input, !r.record.reverse_input, "noromal input", "reverse input");
    caption_toggle(d, id_freq_adjust, !c.ui->calibration_open, "Freq. adjust", "adjust end");
    p.adjust_dialog.set_visible(c.ui->calibration_open);
    // The sliders use other scales than the stored values. RF gain is shown tenfold (1 becomes
    // 10), and display speed is inverted (a speed of 25 shows at 75).
    set_slider(d, id_rf_gain_slider, r.record.rf_gain * 10);
    set_slider(d, id_agc_limit_slider, int32_t(r.record.agc_gain_limit.load()));
    set_slider(d, id_display_speed_slider, 100 - r.values.display_speed);
    set_slider(d, id_notch_span_slider, r.record.notch_span);
    if (GuiButton* b = d.get_button(id_iq_adjust))
        b->set_fill_colour(c.ui->iq_adjust_open ? fill_active : fill_idle);
    p.iq_dialog.set_visible(c.ui->iq_adjust_open);
    set_slider(p.iq_dialog, id_iq_gain_slider, r.audio.iq.iq_gain_slider_value);
    // When iq_slot finds no slot for the selected card, the phase slider shows 0.
    const int slot = iq_slot(r.values.selected_card);
    set_slider(p.iq_dialog, id_iq_phase_slider, slot >= 0 ? r.values.iq_phase_setting[slot] : 0);
    if (GuiCheckBox* box = p.iq_dialog.get_check_box(id_iq_auto_check))
        box->set_checked(iq_auto_on(r), false);
    if (GuiCheckBox* box = p.waterfall_dialog.get_check_box(id_waterfall_check))
        box->set_checked(r.waterfall.on, false);
    if (GuiButton* rate = d.get_button(id_sampling_button)) {
        const bool high = r.record.sampling_high;
        rate->set_text(high ? "96KHz sampling" : "48KHz sampling");
        rate->set_fill_colour(high ? fill_idle : fill_active);
    }
    show_tuning(c);
    refresh_status(c);
}

void refresh_status(panel_context& c) {
    panel& p = *c.dialogs;
    receiver& r = *c.rx;
    panel_state& ui = *c.ui;
    // "Rec" keeps the fill it was created with until the first recording.
    const bool rec = recording(r);
    if (rec != ui.shown_rec) {
        ui.shown_rec = rec;
        set_button_fill(p.main_dialog, id_rec, rec ? rec_on_fill : fill_idle);
        // The recording time label is visible only while recording.
        if (GuiControl* t = p.main_dialog.get_control(id_rec_time)) t->set_visible(rec);
    }
    const bool play = playing_file(r);
    if (play != ui.shown_play) {
        ui.shown_play = play;
        set_button_fill(p.main_dialog, id_play_wave, play ? play_on_fill : fill_idle);
    }
    // The stream watch: a stream that stopped working is reopened by its stream thread; once
    // that has failed for stream_lost_notice_ms the user is told, and both go back when the
    // stream runs again.
    if (!ui.stream_lost_shown) {
        // Nothing is shown while the receiver is stopped or the trouble is shorter than the notice
        // time. With the notice at 3000 ms, 2500 ms of trouble returns here, and 3000 ms shows the
        // card dialog.
        if (!started(r) || stream_trouble_ms(r.sound) < stream_lost_notice_ms) return;
        ui.stream_lost_shown = 1;
        p.card_dialog.set_visible(true);
        show_card_name(c, ": no sound, reopening");
    } else if (!started(r) || stream_active(r.sound)) {
        ui.stream_lost_shown = 0;
        if (started(r)) p.card_dialog.set_visible(false);
        show_card_name(c, "");
    }
}
