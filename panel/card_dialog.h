#pragma once
// The sound-card dialog: card, sample rate, mode family and latency preference, and "OK",
// which starts receiving with them. Until "OK" the dialog changes nothing but its own
// controls.
#include <cstdint>

#include "panel/panel_context.h"

void card_event_handler(unsigned event, int control_id, gui::GuiControl* control, void* context);

// Shows card_dialog with the receiver's card, rate, mode family and latency checked.
void show_card_dialog(panel_context& c);

// After a request that may have opened the stream (r.opens moved on from opens_before): the
// card dialog comes up when the open failed, so the user can pick another card, and goes
// when it worked.
void show_open_result(panel_context& c, uint32_t opens_before);
