#pragma once
// What every control of the main, I/Q and calibration dialogs does when the toolkit
// reports an event for it: one request to the receiver core, then the refresh that shows
// the receiver.
#include "panel/panel_context.h"

// main_dialog and iq_dialog. The event code is not examined: any event of a control runs
// its action; every call ends with the refresh (except the Quit press).
void main_event_handler(unsigned event, int control_id, gui::GuiControl* control, void* context);

// adjust_dialog: a value takes effect only when Enter is pressed in its edit box.
void adjust_event_handler(unsigned event, int control_id, gui::GuiControl* control, void* context);

// Every main_dialog control with an ID in 4..42 enabled, except "DX cluster" (33), which
// stays hidden and disabled: what starting the receiver unlocks; "Start" reads "Quit".
void show_started(panel& p);
