/*
 * Routes each window message of the receiver panel through several stages in turn. The shared
 * resources handler sees it first, then F2 opens or closes the rig dialog, then the dialogs get it
 * in a fixed order, and what is left goes to the window's own rules for focus, the waterfall key,
 * clicks and resizing. A click in the playback strip sets a loop point, a left click on the
 * spectrum tunes to that column, and a right click toggles a level marker. All of these stages
 * share the panel_context passed in as the context.
 */
#include "panel/window_message_handler.h"

#include "panel/layout.h"
#include "panel/refresh.h"
#include "panel/rig_dialog.h"
#include "receiver/parameters.h"
#include "receiver/playback.h"
#include "receiver/tuning.h"

using namespace gui;

namespace {

constexpr Colour marker_colour = 0xFFFFFF00;
constexpr int marker_db_at_top = 10;        // [dB] level at y = 0; 2 px per dB
constexpr int rig_dialog_key = vk::f1 + 1;  // F2
constexpr int waterfall_switch_key = 'W';   // no dialog took it (an edit box would)

// Only while playback runs does the strip exist, so at other times clicks at those heights fall
// through to the notch, tuning or marker rules.
bool in_playback_strip(const panel_context& c, int y) {
    return is_playing(c.rx->core.play) && y >= playback_strip_top && y <= playback_strip_bottom;
}

bool in_readout_corner(int x, int y) {
    return x >= readout_corner_left && y <= readout_corner_bottom;
}

bool in_notch_strip(int x, int y) {
    return x >= notch_strip.left && x <= notch_strip.right && y >= notch_strip.top &&
           y <= notch_strip.bottom;
}

void focus_tuning(panel& p) {
    if (!p.tuning_slider) return;
    p.tuning_slider->set_enabled(true);
    p.tuning_dialog.request_focus(p.tuning_slider);
}

void left_click(panel_context& c, int x, int y, bool* no_further) {
    panel& p = *c.dialogs;
    if (in_playback_strip(c, y)) {
        set_loop_start(*c.rx, x);
        // no_further is left as the dialog chain set it.
        return;
    }
    if (in_notch_strip(x, y)) {
        place_notch(*c.rx, x);
        *no_further = true;
        return;
    }
    // Clicks below the spectrum or in the readout corner neither tune nor end handling.
    if (y >= spectrum_bottom_y || in_readout_corner(x, y)) return;
    focus_tuning(p);
    tune_to_column(*c.rx, x);
    // The slider is moved to the selected entry's position, so it shows the column just tuned to.
    if (p.tuning_slider) p.tuning_slider->set_value(selected_entry(c.rx->record).slider_pos);
    *no_further = true;
}

void right_click(panel_context& c, int x, int y, bool* no_further) {
    if (in_playback_strip(c, y)) {
        set_loop_end(*c.rx, x);
        return;
    }
    panel_state& s = *c.ui;
    // Each right click outside the playback strip flips the marker, and the old lines are cleared
    // whether or not new ones follow.
    s.marker_on = !s.marker_on;
    s.marker.clear();
    ++s.marker_serial;
    // Over the waterfall the trace has 1 px per dB, and the waterfall no level.
    const bool over_waterfall = c.rx->waterfall.on;
    const int limit_y = over_waterfall ? waterfall_top_y : marker_limit_y;
    if (s.marker_on && y < limit_y && !in_readout_corner(x, y)) {
        // With y = 40 over the spectrum the level is 10 - 20 = -10 dB; over the waterfall it is 10
        // - 40 = -30 dB.
        s.reference_level_db = float(marker_db_at_top) - float(over_waterfall ? y : y / 2);
        // A horizontal line through the click, then a vertical one from the top down to the
        // spectrum's bottom.
        s.marker.push_back({{0, float(y)}, {1023, float(y)}, marker_colour});
        s.marker.push_back({{float(x), 0}, {float(x), float(spectrum_bottom_y)}, marker_colour});
    }
    *no_further = true;
}

}  // namespace

void tuning_event_handler(unsigned, int control_id, GuiControl* control, void* context) {
    // Events from other controls, or with no control, are ignored.
    if (control_id != id_tuning_slider || !control) return;
    tune(*context_of(context).rx, static_cast<GuiSlider*>(control)->value());
}

long window_message_handler(Window* window, const Message& message, bool* no_further,
                            void* context) {
    panel_context& c = context_of(context);
    panel& p = *c.dialogs;
    bool taken = false;
    // The resources handler's answer is only the starting value; the rules below still run and may
    // overwrite it.
    if (c.resources) taken = c.resources->msg_proc(window, message);
    *no_further = taken;
    // A main_dialog control that took a click still lets the window rules below see it. A
    // wheel turn it took goes no further: the focused tuning slider would take it as well.
    if (message.kind == MessageKind::key_down && message.key == rig_dialog_key && !message.repeat) {
        toggle_rig_dialog(c);
        *no_further = true;
        return 0;
    }
    // The first dialog that takes the message ends handling, except main_dialog for anything other
    // than a wheel turn.
    GuiDialog* chain[] = {&p.rig_dialog,    &p.iq_dialog,     &p.card_dialog,     &p.main_dialog,
                          &p.tuning_dialog, &p.adjust_dialog, &p.waterfall_dialog};
    for (GuiDialog* d : chain) {
        *no_further = d->msg_proc(window, message);
        if (*no_further && (d != &p.main_dialog || message.kind == MessageKind::mouse_wheel))
            return 0;
    }
    GuiSlider* tuning = p.tuning_slider;
    switch (message.kind) {
        case MessageKind::set_focus:
            *no_further = false;
            if (tuning) {
                tuning->set_enabled(true);
                p.tuning_dialog.request_focus(tuning);
            }
            break;
        case MessageKind::kill_focus:
            // While the window lacks focus the slider is disabled, so it takes no keys or wheel
            // turns.
            if (tuning) tuning->set_enabled(false);
            *no_further = true;
            break;
        case MessageKind::key_down:
            // W toggles the waterfall only when no dialog took the key, it is not a repeat, and
            // neither Ctrl nor Alt is held.
            if (message.key == waterfall_switch_key && !message.repeat && !*no_further &&
                (message.modifiers & (mod_control | mod_alt)) == 0) {
                tell(set_waterfall_on(*c.rx, !c.rx->waterfall.on));
                refresh(c);
                *no_further = true;
            }
            break;
        case MessageKind::left_button_down:
            left_click(c, message.x, message.y, no_further);
            break;
        case MessageKind::right_button_down:
            right_click(c, message.x, message.y, no_further);
            break;
        case MessageKind::sizing: {
            // The width stays: the right edge of the proposed rectangle is the current one.
            Rect now{};
            if (message.sizing_rect && get_window_rect(window, &now))
                message.sizing_rect->right = now.right;
            break;
        }
        default:
            break;
    }
    return 0;
}
