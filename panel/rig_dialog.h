#pragma once
// The rig-control dialog, opened and closed with F2: the server (on/off, port) and the rig
// link (role, Hamlib's model by number and name, device, speed, IF offset, flip), applied
// and kept in tolvan.conf with "Apply"; "Rig to tuning" sends the rig where the receiver is
// tuned. Its status lines, and the rig line of the main window, are kept up to date every
// frame.
#include "gui/toolkit.h"
#include "panel/panel_context.h"

void build_rig_dialog(gui::GuiDialog& d);
// The rig line beside "Quit", hidden while the link is off and the server has no problem.
void build_rig_line(gui::GuiDialog& d);

// F2: shows the dialog with the settings in force, or hides it.
void toggle_rig_dialog(panel_context& c);

void rig_event_handler(unsigned event, int control_id, gui::GuiControl* control, void* context);

// Every frame: the status lines.
void refresh_rig_status(panel_context& c);
