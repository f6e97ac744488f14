/*
 * Builds the panel through the shared fixture, then checks its start state: which controls are
 * enabled, the order they are created in, their places and styles, and how radio groups are
 * formed. It also sends synthetic key and mouse messages through each dialog's `msg_proc` to see
 * which controls answer and which handler reports the event. The fixture records each event as a
 * handler letter, id and code in `events`. A test reads that list to tell a programmatic change,
 * which records nothing, from a user action.
 */
#include <set>

#include "panel/panel.h"
#include "panel_fixture.h"

using namespace gui;

namespace {

// Collects the ids of the enabled controls into a set, so the comparison ignores creation order
// and counts each id once.
std::set<int> enabled_ids(const GuiDialog& d) {
    std::set<int> ids;
    for (const auto& c : d.controls())
        if (c->get_enabled()) ids.insert(c->id());
    return ids;
}

// Centre of a control in dialog coordinates, rounded down by integer halving; for example, x 10
// and width 25 give 22.
Point centre(const GuiControl* c) {
    return {c->x() + c->width() / 2, c->y() + c->height() / 2};
}

// A key press is sent as a down and then an up message; the null first argument is the same one
// `click` passes.
void key(GuiDialog& d, int vk) {
    d.msg_proc(nullptr, make_key_message(MessageKind::key_down, vk));
    d.msg_proc(nullptr, make_key_message(MessageKind::key_up, vk));
}

// Control positions are relative to the dialog, so the dialog's origin is added first; a centre of
// (100,20) in a dialog at (800,0) is sent as (900,20). A move comes before the button-down so the
// press lands on the control under the pointer.
void click(GuiDialog& d, Point pt) {
    const Point at{pt.x + d.x(), pt.y + d.y()};
    d.msg_proc(nullptr, make_mouse_message(MessageKind::mouse_move, at.x, at.y));
    d.msg_proc(nullptr, make_mouse_message(MessageKind::left_button_down, at.x, at.y, button_left));
    d.msg_proc(nullptr, make_mouse_message(MessageKind::left_button_up, at.x, at.y));
}

// Before "start" only a few controls may act; the rest stay disabled until the receiver runs, and
// `enable_receiver_controls` then enables them.
TEST_F(PanelTest, StartStateEnablesOnlyStartCardSelectionAndReadouts) {
    build();
    // These ids are compared as a set, so their order here is free.
    EXPECT_EQ(enabled_ids(p.main_dialog), (std::set<int>{60, 64, 50, 51, 63, 65, 66, 67, 102}));
    EXPECT_FALSE(p.main_dialog.get_control(id_sampling_button)->get_visible());
    EXPECT_FALSE(p.main_dialog.get_control(id_dx_cluster)->get_visible());
    EXPECT_TRUE(p.main_dialog.is_visible());
    EXPECT_TRUE(p.tuning_dialog.is_visible());
    EXPECT_FALSE(p.iq_dialog.is_visible());
    EXPECT_FALSE(p.adjust_dialog.is_visible());
    EXPECT_FALSE(p.card_dialog.is_visible());
    ASSERT_NE(p.tuning_slider, nullptr);
    EXPECT_TRUE(p.tuning_slider->get_enabled());
    EXPECT_EQ(p.tuning_slider, p.tuning_dialog.get_slider(id_tuning_slider));

    // The checked radios of every group.
    EXPECT_TRUE(checked(id_lsb));
    EXPECT_TRUE(checked(16));
    EXPECT_FALSE(checked(13));  // created checked, cleared by "2,700"
    EXPECT_TRUE(checked(id_low_cut_50));
    EXPECT_TRUE(p.card_dialog.get_radio_button(id_rate_96k)->checked());
    EXPECT_TRUE(p.card_dialog.get_radio_button(id_family_ssb)->checked());
    EXPECT_TRUE(p.main_dialog.get_check_box(id_agc_check)->checked());
    EXPECT_FALSE(p.main_dialog.get_check_box(id_notch_check)->checked());

    // After enabling, each main-dialog control except the DX cluster one is enabled, and that
    // control stays hidden.
    enable_receiver_controls(p);
    for (const auto& c : p.main_dialog.controls())
        EXPECT_EQ(c->get_enabled(), c->id() != id_dx_cluster) << c->id();
    EXPECT_FALSE(p.main_dialog.get_control(id_dx_cluster)->get_visible());
}

// A hotkey goes to the first control that has it, so these lists fix which control wins a shared
// key; reordering creation changes what a key does.
TEST_F(PanelTest, ControlsAreCreatedInTheOrderHotkeysDependOn) {
    build();
    std::vector<int> ids;
    for (const auto& c : p.main_dialog.controls()) ids.push_back(c->id());
    EXPECT_EQ(ids,
              (std::vector<int>{4,  5,  60, 63, 36, 64, 65, 102, 66, 67, 51, 30, 50, 31, 22, 20,
                                21, 39, 40, 24, 33, 34, 23, 41,  35, 32, 6,  7,  8,  9,  10, 11,
                                12, 13, 14, 15, 16, 17, 18, 26,  27, 28, 37, 19, 25, 42, 29, 38}));
    std::vector<int> card;
    for (const auto& c : p.card_dialog.controls()) card.push_back(c->id());
    EXPECT_EQ(card, (std::vector<int>{68, 69, 70, 71, 72, 62, 73, 110, 111, 112, 113}));
    // The I/Q dialog's two sliders and their labels, then the "auto" switch of the learned
    // balance after them.
    std::vector<int> iq;
    for (const auto& c : p.iq_dialog.controls()) iq.push_back(c->id());
    EXPECT_EQ(iq, (std::vector<int>{id_iq_gain_slider, id_iq_phase_slider, id_iq_gain_label,
                                    id_iq_phase_label, id_iq_auto_check}));
    // Only the count of the calibration dialog's controls is held, not their order.
    EXPECT_EQ(p.adjust_dialog.controls().size(), 11u);
}

// Positions, fonts, colours, slider ranges and start values are compared with the exact numbers
// the layout gives.
TEST_F(PanelTest, PlacesAndStylesAsTheLayoutSays) {
    build();
    const GuiControl* name = p.main_dialog.get_static(id_card_name);
    EXPECT_EQ(name->x(), 475);
    EXPECT_EQ(name->y(), 460);
    EXPECT_EQ(name->element(0).font_index, font_black_16);
    EXPECT_EQ(name->element(0).font_colour.get(state_normal), 0xFFFFFFFFu);
    const GuiControl* freq = p.main_dialog.get_static(id_frequency_readout);
    EXPECT_EQ(freq->element(0).text_format, 0x102u);
    EXPECT_EQ(freq->element(0).font_index, font_black_54);
    EXPECT_EQ(p.main_dialog.get_static(id_cpu_readout)->element(0).text_format, 0x100u);
    EXPECT_EQ(p.main_dialog.get_button(id_start)->element(1).texture_colour.get(state_normal),
              0xFFE84B17u);
    EXPECT_EQ(p.main_dialog.get_button(id_select_card)->element(1).texture_colour.get(state_normal),
              0xFF30D84Eu);
    EXPECT_EQ(p.main_dialog.get_button(id_rec)->element(1).texture_colour.get(state_normal),
              0xFFFCCA82u);
    for (int id : {80, 81, 83, 85, 87, 89})
        EXPECT_EQ(p.adjust_dialog.get_static(id)->element(0).text_format, 0x100u) << id;
    EXPECT_EQ(p.adjust_dialog.get_edit_box(id_dbm_edit)->text(), "0.0");

    EXPECT_EQ(p.iq_dialog.x(), 800);
    EXPECT_EQ(p.iq_dialog.background_colours()[0], 0x320FFFFFu);
    EXPECT_EQ(p.card_dialog.x(), 220);
    EXPECT_EQ(p.card_dialog.height(), 245);
    EXPECT_EQ(p.card_dialog.background_colours()[3], 0xFF4B75CBu);
    EXPECT_EQ(p.main_dialog.width(), 1024);

    const GuiSlider* gain = p.iq_dialog.get_slider(id_iq_gain_slider);
    EXPECT_EQ(gain->min(), -19000);
    EXPECT_EQ(gain->max(), 19000);
    EXPECT_EQ(gain->value(), 10000);
    const GuiSlider* agc = p.main_dialog.get_slider(id_agc_limit_slider);
    EXPECT_EQ(agc->min(), 10);
    EXPECT_EQ(agc->max(), 300);
    EXPECT_EQ(agc->value(), 70);
    EXPECT_EQ(p.main_dialog.get_slider(id_display_speed_slider)->value(), 75);
    EXPECT_EQ(p.main_dialog.get_slider(id_notch_span_slider)->value(), 16);

    GuiComboBox* windows = p.main_dialog.get_combo_box(id_window_combo);
    ASSERT_EQ(windows->item_count(), 5);
    EXPECT_EQ(windows->drop_height(), 80);
    EXPECT_EQ(windows->item(4)->text, "Blackman Harris");
    // `combo_item_value` gives the value stored for each window item, here equal to its index 0 to
    // 4, and -1 for a null item.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(combo_item_value(p, windows->item(i)), i);
    EXPECT_EQ(combo_item_value(p, nullptr), -1);
}

// With the rate button showing "48KHz sampling", the tuning slider takes the 0 to 1023 range and
// starts at 511, which is 1023 / 2 rounded down.
TEST_F(PanelTest, RateButtonAndTuningRangeFollowTheMode) {
    build(false, true);
    const GuiButton* rate = p.main_dialog.get_button(id_sampling_button);
    EXPECT_EQ(rate->text(), "48KHz sampling");
    EXPECT_EQ(rate->element(1).texture_colour.get(state_normal), fill_active);
    EXPECT_EQ(p.tuning_slider->max(), 1023);
    EXPECT_EQ(p.tuning_slider->value(), 511);
}

// The bandwidth radios sit on separate rows but form one group: checking 13 clears 16, and
// checking 15 clears 13. The low-cut radios are a group of their own. The third `set_checked`
// argument is false, so no event is recorded.
TEST_F(PanelTest, BandwidthRowsAreOneGroup) {
    build();
    radio(13)->set_checked(true, true, false);
    EXPECT_FALSE(checked(16));
    radio(15)->set_checked(true, true, false);
    EXPECT_FALSE(checked(13));
    EXPECT_TRUE(checked(15));
    EXPECT_TRUE(checked(id_low_cut_50));  // another group
    EXPECT_TRUE(events.empty());          // programmatic changes raise no event
}

// At start the CW radio is disabled, so a mouse click neither checks it nor records an event. A
// hotkey still acts on a disabled control: '5' checks radio 11 and reports one radio event to the
// main handler 'm'. 'O' steps the window list from item 0 to item 1 and reports a second event.
TEST_F(PanelTest, HotkeysActOnDisabledControlsMouseDoesNot) {
    build();
    click(p.main_dialog, centre(radio(id_cwl)));
    EXPECT_FALSE(checked(id_cwl));
    EXPECT_TRUE(events.empty());

    key(p.main_dialog, '5');
    EXPECT_TRUE(checked(11));  // "120", the first control with that key
    EXPECT_FALSE(checked(15));
    EXPECT_FALSE(checked(16));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].handler, 'm');
    EXPECT_EQ(events[0].code, event_radio_button_changed);
    EXPECT_EQ(events[0].id, 11);

    key(p.main_dialog, 'O');  // the window list moves from its first item to the next
    GuiComboBox* windows = p.main_dialog.get_combo_box(id_window_combo);
    EXPECT_EQ(combo_item_value(p, windows->selected_item()), 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].id, id_window_combo);
}

// The card dialog is made visible first so the click can reach its OK button. A main-dialog click
// is then reported to handler 'm' and a card-dialog click to handler 'c', in that order.
TEST_F(PanelTest, EachDialogReportsToItsHandler) {
    build();
    click(p.main_dialog, centre(p.main_dialog.get_button(id_start)));
    p.card_dialog.set_visible(true);
    click(p.card_dialog, centre(p.card_dialog.get_button(id_card_ok)));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].handler, 'm');
    EXPECT_EQ(events[0].id, id_start);
    EXPECT_EQ(events[0].code, event_button_clicked);
    EXPECT_EQ(events[1].handler, 'c');
    EXPECT_EQ(events[1].id, id_card_ok);
}

}  // namespace
