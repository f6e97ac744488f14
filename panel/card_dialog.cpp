/*
 * Runs the sound-card dialog. show_card_dialog checks the radios and selects the combo entry from
 * the receiver's state, and card_event_handler keeps the rate and family radios consistent while
 * the user edits them. Only the OK press builds a card_choice from the controls and passes it to
 * switch_card: a refused switch shows the settings still in force again, and any other outcome
 * closes the dialog and refreshes the panel. show_open_result acts only when the receiver's open
 * counter moved.
 */
#include "panel/card_dialog.h"

#include "panel/control_events.h"
#include "panel/refresh.h"
#include "receiver/switching.h"

using namespace gui;

namespace {

bool is_checked(GuiDialog& d, int id) {
    GuiRadioButton* r = d.get_radio_button(id);
    return r && r->checked();
}

void check(GuiDialog& d, int id) {
    if (GuiRadioButton* r = d.get_radio_button(id)) r->set_checked(true, true, false);
}

constexpr latency_preference latencies[] = {
    latency_preference::lowest, latency_preference::balanced, latency_preference::safest};

// Balanced is the fallback for any preference other than lowest or safest.
int latency_radio(latency_preference pref) {
    return pref == latency_preference::lowest   ? id_latency_lowest
           : pref == latency_preference::safest ? id_latency_safest
                                                : id_latency_balanced;
}

// What the dialog's controls ask for.
card_choice chosen(panel_context& c) {
    panel& p = *c.dialogs;
    GuiDialog& d = p.card_dialog;
    card_choice choice;
    // The card in force is replaced by the combo's selection when there is one; the rate is high
    // unless 48 kHz is checked, CW counts only at the high rate, and the latency stays as
    // card_choice starts it unless a latency radio is checked.
    choice.card = c.rx->values.selected_card;
    if (GuiComboBox* combo = d.get_combo_box(id_card_combo))
        if (const ComboItem* item = combo->selected_item()) choice.card = combo_item_value(p, item);
    choice.high = !is_checked(d, id_rate_48k);
    choice.cw = choice.high && is_checked(d, id_family_cw);
    for (const latency_preference pref : latencies)
        if (is_checked(d, latency_radio(pref))) choice.latency = pref;
    return choice;
}

}  // namespace

void show_open_result(panel_context& c, uint32_t opens_before) {
    if (c.rx->opens == opens_before) return;
    c.dialogs->card_dialog.set_visible(c.rx->open_failed);
}

void show_card_dialog(panel_context& c) {
    GuiDialog& d = c.dialogs->card_dialog;
    const receiver& r = *c.rx;
    const bool high = r.record.sampling_high;
    check(d, high ? id_rate_96k : id_rate_48k);
    check(d, high && r.record.cw_mode ? id_family_cw : id_family_ssb);
    check(d, latency_radio(r.sound.latency));
    // CW is offered only at the high rate, matching what chosen() accepts.
    if (GuiControl* cw = d.get_control(id_family_cw)) cw->set_visible(high);
    if (GuiComboBox* combo = d.get_combo_box(id_card_combo))
        for (int i = 0; i < combo->item_count(); ++i)
            if (combo_item_value(*c.dialogs, combo->item(i)) == r.values.selected_card)
                combo->select_item(i);
    d.set_visible(true);
}

// Only "OK" changes the receiver; the other controls change the dialog.
void card_event_handler(unsigned, int control_id, GuiControl*, void* context) {
    panel_context& c = context_of(context);
    panel& p = *c.dialogs;
    GuiDialog& d = p.card_dialog;
    switch (control_id) {
        case id_rate_48k:
            // Going to 48 kHz forces SSB and hides CW, since chosen() ignores CW at the low rate.
            check(d, id_family_ssb);
            if (GuiControl* cw = d.get_control(id_family_cw)) cw->set_visible(false);
            break;
        case id_rate_96k:
            if (GuiControl* cw = d.get_control(id_family_cw)) cw->set_visible(true);
            break;
        case id_card_ok: {
            const outcome o = switch_card(*c.rx, chosen(c));
            tell(o);
            if (o.kind == outcome_kind::refused) {
                show_card_dialog(c);  // the radios show the rate and family still in force
                return;
            }
            show_card_name(c);
            show_started(p);
            // "OK" closes the dialog whatever the open did; a failed open leaves the
            // receiver not started and the next "Start" tries again.
            d.set_visible(false);
            refresh(c);
            break;
        }
        default:
            break;
    }
}
