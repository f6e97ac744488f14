#pragma once
// The panel shows the receiver: after every event of a dialog, one refresh sets each control
// from the receiver's state and the panel's own values (radios, sliders, captions, fills,
// which dialogs are shown, the tuning slider's range, value and focus). No control fires an
// event from here.
#include "panel/panel_context.h"

void refresh(panel_context& c);

// What changes while nobody touches a control, once per frame: the Rec and Play buttons
// and the recording time, the stream watch (the card dialog and the card's name when the
// card gives no sound).
void refresh_status(panel_context& c);
constexpr int64_t stream_lost_notice_ms = 3000;  // [ms] without sound before the user is told

// A toggle button's caption and fill: idle_text on the idle fill, else active_text on the
// active fill.
void caption_toggle(gui::GuiDialog& d, int id, bool idle, const char* idle_text,
                    const char* active_text);
// Shows the card's name in the main dialog, with `suffix`.
void show_card_name(panel_context& c, const char* suffix = "");
