/*
 * Builds and runs the rig-control dialog and the one-line rig status in the main window.
 * toggle_rig_dialog fills the dialog's boxes from the station's settings when it opens. Apply
 * reads them back through chosen_settings, hands a complete settings record to change_station, and
 * shows the user the outcome. refresh_rig_status keeps the status line current and, while the
 * dialog is open, its two status texts as well. The event handler and refresh_rig_status do
 * nothing without a station.
 */
#include "panel/rig_dialog.h"

#include "panel/control_ids.h"
#include "station/hamlib_setup.h"
#include "station/rig_follow.h"
#include "station/station.h"

using namespace gui;

namespace {

constexpr Colour rig_background = 0xE0203060;
constexpr Colour status_colour = 0xFFFFFF80;
constexpr std::uint32_t format_left = text_no_clip;

void text_at(GuiDialog& d, int id, const char* text, int x, int y, int w) {
    GuiStatic* s = nullptr;
    d.add_static(id, text, x, y, w, 14, false, &s);
    if (s) s->set_text_format(format_left);
}

// Writes only when the text differs, so the per-frame status refresh leaves an unchanged static
// untouched.
void set_text(GuiDialog& d, int id, const std::string& text) {
    GuiStatic* s = d.get_static(id);
    if (s && s->text() != text) s->set_text(text);
}

std::string edit_text(GuiDialog& d, int id) {
    GuiEditBox* e = d.get_edit_box(id);
    return e ? e->text() : std::string();
}

// Reads a radio button first and falls back to a check box with the same ID; a missing control
// counts as unchecked.
bool checked(GuiDialog& d, int id) {
    if (GuiRadioButton* r = d.get_radio_button(id)) return r->checked();
    GuiCheckBox* b = d.get_check_box(id);
    return b && b->checked();
}

// A number outside model_range, or one rig_model_name returns no name for, shows the not-known
// text.
void show_model_name(GuiDialog& d) {
    int32_t number = 0;
    std::string name;
    if (whole_number_in(edit_text(d, id_rig_model_edit), model_range, number))
        name = rig_model_name(number);
    set_text(d, id_rig_model_name, name.empty() ? "(not a model Hamlib knows)" : name);
}

void show_settings(GuiDialog& d, const station_settings& st) {
    if (GuiCheckBox* b = d.get_check_box(id_rig_server_check)) b->set_checked(st.server_on);
    if (GuiEditBox* e = d.get_edit_box(id_rig_port_edit))
        e->set_text(std::to_string(st.server_port));
    const int role = st.role == link_role::follow ? id_rig_role_follow
                     : st.role == link_role::tune ? id_rig_role_tune
                                                  : id_rig_role_off;
    if (GuiRadioButton* r = d.get_radio_button(role)) r->set_checked(true);
    if (GuiEditBox* e = d.get_edit_box(id_rig_model_edit))
        e->set_text(std::to_string(st.rig_model));
    if (GuiEditBox* e = d.get_edit_box(id_rig_device_edit)) e->set_text(st.rig_device);
    if (GuiEditBox* e = d.get_edit_box(id_rig_speed_edit))
        e->set_text(std::to_string(st.rig_speed));
    if (GuiEditBox* e = d.get_edit_box(id_rig_offset_edit))
        e->set_text(std::to_string(st.if_offset_hz));
    if (GuiCheckBox* b = d.get_check_box(id_rig_flip_check)) b->set_checked(st.flip);
    show_model_name(d);
}

// The settings the dialog shows; a box that holds no valid number is named in `bad`.
station_settings chosen_settings(GuiDialog& d, const station_settings& now, std::string& bad) {
    // Starting from the current settings keeps any field the dialog does not show. Each failing
    // box overwrites bad, so with several bad boxes the last one checked is named: a bad port and
    // a bad speed report the speed.
    station_settings st = now;
    st.server_on = checked(d, id_rig_server_check);
    if (!whole_number_in(edit_text(d, id_rig_port_edit), port_range, st.server_port)) bad = "port";
    st.role = checked(d, id_rig_role_follow) ? link_role::follow
              : checked(d, id_rig_role_tune) ? link_role::tune
                                             : link_role::off;
    if (!whole_number_in(edit_text(d, id_rig_model_edit), model_range, st.rig_model)) bad = "model";
    st.rig_device = edit_text(d, id_rig_device_edit);
    if (!whole_number_in(edit_text(d, id_rig_speed_edit), speed_range, st.rig_speed)) bad = "speed";
    if (!whole_number_in(edit_text(d, id_rig_offset_edit), if_offset_range, st.if_offset_hz))
        bad = "IF offset";
    st.flip = checked(d, id_rig_flip_check);
    return st;
}

void apply_pressed(panel_context& c) {
    GuiDialog& d = c.dialogs->rig_dialog;
    std::string bad;
    const station_settings st = chosen_settings(d, c.st->settings, bad);
    // Any bad box refuses the whole change, so no setting is applied in part.
    if (!bad.empty()) {
        tell(refused("the " + bad + " is not a whole number in its range", "rig control"));
        return;
    }
    tell(change_station(*c.st, *c.rx, st));
    show_model_name(d);
}

}  // namespace

// Starts hidden with the server box checked, port 7356 and the role off. When a station exists,
// toggle_rig_dialog replaces these with its settings on each opening.
void build_rig_dialog(GuiDialog& d) {
    d.set_location(300, 60);
    d.set_size(430, 250);
    d.set_background_colours(rig_background);
    text_at(d, id_rig_title, "Rig control  (F2)", 10, 6, 200);
    d.add_check_box(id_rig_server_check, "server on", 10, 28, 100, 24, true);
    text_at(d, id_rig_port_label, "port", 130, 33, 40);
    d.add_edit_box(id_rig_port_edit, "7356", 165, 26, 70, 28);
    text_at(d, id_rig_server_status, "", 10, 58, 410);
    text_at(d, id_rig_role_label, "rig link", 10, 86, 60);
    d.add_radio_button(id_rig_role_off, group_rig_role, "off", 75, 82, 50, 24, true);
    d.add_radio_button(id_rig_role_follow, group_rig_role, "follow", 130, 82, 70, 24);
    d.add_radio_button(id_rig_role_tune, group_rig_role, "tune front end", 205, 82, 130, 24);
    text_at(d, id_rig_model_label, "model", 10, 116, 50);
    d.add_edit_box(id_rig_model_edit, "1", 60, 108, 70, 28);
    text_at(d, id_rig_model_name, "", 140, 116, 280);
    text_at(d, id_rig_device_label, "device", 10, 146, 50);
    d.add_edit_box(id_rig_device_edit, "", 60, 138, 190, 28);
    text_at(d, id_rig_speed_label, "speed", 262, 146, 45);
    d.add_edit_box(id_rig_speed_edit, "0", 310, 138, 80, 28);
    text_at(d, id_rig_offset_label, "IF offset Hz", 10, 176, 80);
    d.add_edit_box(id_rig_offset_edit, "0", 95, 168, 110, 28);
    d.add_check_box(id_rig_flip_check, "flip", 220, 170, 60, 24, false);
    text_at(d, id_rig_link_status, "", 10, 202, 410);
    d.add_button(id_rig_apply, "Apply", 10, 222, 90, 22);
    d.add_button(id_rig_to_tuning, "Rig to tuning", 110, 222, 120, 22);
    d.add_button(id_rig_close, "Close", 330, 222, 90, 22);
    for (const int id : {id_rig_server_status, id_rig_link_status})
        if (GuiStatic* s = d.get_static(id)) s->set_text_colour(status_colour);
    d.set_visible(false);
}

// A small hidden dialog holding one static; refresh_rig_status shows it exactly while its line is
// non-empty.
void build_rig_line(GuiDialog& d) {
    d.set_location(715, 460);
    d.set_size(160, 18);
    d.set_background_colours(0);
    GuiStatic* s = nullptr;
    d.add_static(id_rig_status, "", 0, 3, 160, 14, false, &s);
    if (s) s->set_text_colour(status_colour);
    d.set_visible(false);
}

// Each opening reloads the boxes from the station's settings, so edits that were not applied are
// replaced when the dialog is opened again.
void toggle_rig_dialog(panel_context& c) {
    GuiDialog& d = c.dialogs->rig_dialog;
    const bool open = !d.is_visible();
    d.set_visible(open);
    if (open && c.st) show_settings(d, c.st->settings);
}

// The buttons act only on click events; the model box updates the shown model name on each
// edit-box string event.
void rig_event_handler(unsigned event, int control_id, GuiControl*, void* context) {
    panel_context& c = context_of(context);
    if (!c.st) return;
    switch (control_id) {
        case id_rig_apply:
            if (event == event_button_clicked) apply_pressed(c);
            break;
        case id_rig_to_tuning:
            if (event == event_button_clicked)
                tell(rig_to_tuning(c.st->link, *c.rx, c.st->settings));
            break;
        case id_rig_close:
            if (event == event_button_clicked) c.dialogs->rig_dialog.set_visible(false);
            break;
        case id_rig_model_edit:
            if (event == event_edit_box_string) show_model_name(c.dialogs->rig_dialog);
            break;
        default:
            break;
    }
}

void refresh_rig_status(panel_context& c) {
    if (!c.st) return;
    station& st = *c.st;
    const std::string link = link_status_line(st);
    // The main window's line is short: the link's state, or that the server is not there.
    std::string line;
    // The line names the link's state while the link reports a status, otherwise a server problem
    // if there is one. Otherwise it stays empty, and the line dialog is hidden.
    if (!link.empty())
        line = std::string("rig: ") + link_state_name(st.link.state.load());
    else if (!st.server_problem.empty())
        line = "rig control: no server (F2)";
    GuiDialog& shown = c.dialogs->rig_line_dialog;
    if (GuiStatic* s = shown.get_static(id_rig_status); s && s->text() != line) s->set_text(line);
    if (shown.is_visible() != !line.empty()) shown.set_visible(!line.empty());
    GuiDialog& d = c.dialogs->rig_dialog;
    // The dialog's longer status texts are updated only while it is open; an empty link status
    // shows as "rig: off".
    if (!d.is_visible()) return;
    set_text(d, id_rig_server_status, server_status(st));
    set_text(d, id_rig_link_status, link.empty() ? "rig: off" : link);
}
