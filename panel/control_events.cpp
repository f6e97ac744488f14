/*
 * Turns toolkit events from the main, I/Q and calibration dialogs into receiver requests.
 * main_event_handler dispatches on the control ID, reads the control through kind-checked helpers,
 * reports outcomes through tell and ends with refresh. adjust_event_handler applies a typed value
 * on the edit-box string event and writes back any value the receiver held to its range. Starting
 * and switching the window share one pattern: read the receiver's opens counter, make the request,
 * then let show_open_result show or hide the card dialog.
 */
#include "panel/control_events.h"

#include <cstdio>

#include "panel/card_dialog.h"
#include "panel/refresh.h"
#include "receiver/life_cycle.h"
#include "receiver/parameters.h"
#include "receiver/playback.h"
#include "receiver/recording.h"
#include "receiver/switching.h"
#include "settings/lenient_number.h"

using namespace gui;

namespace {

void iq_adjust_pressed(panel_context& c) {
    panel& p = *c.dialogs;
    panel_state& ui = *c.ui;
    // Both flags flip together on each press; focus goes to the gain slider so keys adjust it at
    // once.
    ui.iq_adjust_open = !ui.iq_adjust_open;
    ui.tuning_disabled = !ui.tuning_disabled;
    if (GuiSlider* s = p.iq_dialog.get_slider(id_iq_gain_slider)) p.iq_dialog.request_focus(s);
}

void window_selected(panel_context& c, GuiControl* control) {
    // Uses the event's control when it is a combo box and otherwise looks up the window combo in
    // main_dialog; with no selection, no request is made.
    auto* combo = control && control->kind() == ControlKind::combo_box
                      ? static_cast<GuiComboBox*>(control)
                      : c.dialogs->main_dialog.get_combo_box(id_window_combo);
    const ComboItem* item = combo ? combo->selected_item() : nullptr;
    if (!item) return;
    // The counter is read before set_window so show_open_result can tell whether the request
    // opened the stream.
    const uint32_t opens = c.rx->opens;
    tell(set_window(*c.rx, combo_item_value(*c.dialogs, item)));
    show_open_result(c, opens);
}

void set_edit(GuiDialog& d, int id, const char* text) {
    if (GuiEditBox* e = d.get_edit_box(id)) e->set_text(text);
}

// Opening the calibration dialog puts the values in force into its boxes.
void calibration_pressed(panel_context& c) {
    panel& p = *c.dialogs;
    c.ui->calibration_open = !c.ui->calibration_open;
    // Closing the dialog changes nothing; opening fills the four frequency boxes as integers and
    // the dBm box with one decimal, from the values in force.
    if (!c.ui->calibration_open) return;
    const persisted_values& v = c.rx->values;
    char text[64];
    const std::pair<int, int32_t> ints[] = {{id_center_frequency_edit, v.center_frequency_Hz},
                                            {id_ssb96_edit, v.ssb96_adjust_freq_Hz},
                                            {id_cw96_edit, v.cw96_adjust_freq_Hz},
                                            {id_ssb48_edit, v.ssb48_adjust_freq_Hz}};
    for (const auto& [id, value] : ints) {
        std::snprintf(text, sizeof text, "%d", int(value));
        set_edit(p.adjust_dialog, id, text);
    }
    std::snprintf(text, sizeof text, "%.1f", v.dBm_adjust_value);
    set_edit(p.adjust_dialog, id_dbm_edit, text);
}

bool is_checked(GuiControl* control) {
    // The kind is checked before the static cast, so any other control, or null, reads as
    // unchecked; slider_value likewise gives 0.
    return control && control->kind() == ControlKind::check_box &&
           static_cast<GuiCheckBox*>(control)->checked();
}

int slider_value(GuiControl* control) {
    return control && control->kind() == ControlKind::slider
               ? static_cast<GuiSlider*>(control)->value()
               : 0;
}

void start_pressed(panel_context& c) {
    panel& p = *c.dialogs;
    show_started(p);
    // The card dialog is hidden before start so show_open_result alone decides whether it comes
    // back, which it does when the open fails.
    p.card_dialog.set_visible(false);
    const uint32_t opens = c.rx->opens;
    start(*c.rx);
    show_open_result(c, opens);
}

}  // namespace

void show_started(panel& p) {
    if (GuiButton* b = p.main_dialog.get_button(id_start)) {
        // The start button becomes the quit button; main_event_handler tells the two apart by
        // started(), not by this text.
        b->set_text("Quit");
        b->set_fill_colour(fill_idle);
    }
    enable_receiver_controls(p);
}

void main_event_handler(unsigned, int control_id, GuiControl* control, void* context) {
    panel_context& c = context_of(context);
    receiver& r = *c.rx;
    panel& p = *c.dialogs;
    switch (control_id) {
        case id_iq_gain_slider:
            set_iq_gain(r, slider_value(control));
            break;
        case id_iq_phase_slider:
            set_iq_phase(r, slider_value(control));
            break;
        case id_iq_auto_check:
            tell(set_iq_auto(r, is_checked(control)));
            break;
        case id_waterfall_check:
            tell(set_waterfall_on(r, is_checked(control)));
            break;
        case id_iq_adjust:
            iq_adjust_pressed(c);
            break;
        case id_cwl:
            tell(select_mode(r, mode_choice::cwl));
            break;
        case id_cwu:
            tell(select_mode(r, mode_choice::cwu));
            break;
        case id_lsb:
            tell(select_mode(r, mode_choice::lsb));
            break;
        case id_usb:
            tell(select_mode(r, mode_choice::usb));
            break;
        case id_window_combo:
            window_selected(c, control);
            break;
        case id_display_speed_slider:
            set_display_speed(r, slider_value(control));
            break;
        case id_freq_adjust:
            calibration_pressed(c);
            break;
        case id_agc_check:
            set_agc(r, is_checked(control));
            break;
        case id_low_cut_50:
            set_low_cut(r, 50);
            break;
        case id_low_cut_200:
            set_low_cut(r, 200);
            break;
        case id_low_cut_300:
            set_low_cut(r, 300);
            break;
        case id_notch_span_slider:
            set_notch_span(r, slider_value(control));
            break;
        case id_average:
            set_show_average(r, !r.values.show_average);
            break;
        case id_agc_limit_slider:
            set_agc_limit(r, slider_value(control));
            break;
        case id_dbm:
            set_show_dbm(r, !r.values.show_dBm);
            break;
        case id_play_wave:
            // A Play press during recording and a Rec press during playback are ignored; otherwise
            // each press toggles its own activity.
            if (recording(r)) break;  // Rec and Play exclude each other
            if (playing_file(r))
                stop_playing(r);
            else
                tell(play_file(r));
            break;
        case id_rec:
            if (playing_file(r)) break;
            tell(recording(r) ? end_recording(r) : begin_recording(r));
            break;
        case id_rf_gain_slider:
            set_rf_gain(r, slider_value(control));
            break;
        case id_reverse_input:
            set_reverse_input(r, !r.record.reverse_input);
            break;
        case id_notch_check:
            set_notch(r, is_checked(control));
            break;
        case id_start:
            if (started(r)) {
                quit(r);
                return;  // everything is shut down; nothing is left to refresh
            }
            start_pressed(c);
            break;
        case id_select_card:
            // A second press closes the dialog without changing anything.
            if (p.card_dialog.is_visible())
                p.card_dialog.set_visible(false);
            else
                show_card_dialog(c);
            break;
        default:
            // Every ID not listed above is tried as a bandwidth radio: a bandwidth_of_radio above
            // zero selects that bandwidth, and anything else is ignored.
            if (bandwidth_of_radio(control_id) > 0) tell(set_bandwidth(r, control_id));
            break;
    }
    refresh(c);
}

void adjust_event_handler(unsigned event, int control_id, GuiControl* control, void* context) {
    // Only the edit-box string event of an edit box is acted on, so typing alone changes nothing.
    if (event != event_edit_box_string || !control || control->kind() != ControlKind::edit_box)
        return;
    panel_context& c = context_of(context);
    receiver& r = *c.rx;
    auto* box = static_cast<GuiEditBox*>(control);
    const std::string text = box->text();
    const int32_t typed = parse_lenient_int(text.c_str());  // [Hz] for the frequency boxes
    // Each setter returns the value it applied, which may differ from the one typed.
    int32_t taken = typed;
    switch (control_id) {
        case id_center_frequency_edit:
            taken = set_center_frequency(r, typed);
            break;
        case id_ssb96_edit:
            taken = set_correction(r, correction::ssb96, typed);
            break;
        case id_cw96_edit:
            taken = set_correction(r, correction::cw96, typed);
            break;
        case id_ssb48_edit:
            taken = set_correction(r, correction::ssb48, typed);
            break;
        case id_dbm_edit:
            // The dBm box is parsed as a double and never written back.
            set_dbm_adjust(r, parse_lenient_double(text.c_str()));
            return;
        default:
            return;
    }
    // A value held to its range shows in the box as it was taken.
    if (taken != typed) {
        // Sixteen characters hold any int32 in decimal with its sign, which takes at most 11.
        char shown[16];
        std::snprintf(shown, sizeof shown, "%d", int(taken));
        box->set_text(shown);
    }
}
