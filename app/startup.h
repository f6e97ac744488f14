#pragma once
// The receiver program: the receiver core, the control panel and the display wired to the
// application framework, the start-up in the order the user sees it, the frame loop and
// the ends of the program.
#include "panel/panel_context.h"
#include "receiver/life_cycle.h"

constexpr int exit_no_window = 1;  // no display, or no device to draw with

// The program's receiver and its panel, for the tests of the whole program.
receiver& app_receiver();
panel_context& app_panel();

// The receiver's start-up up to the sound-card list (receiver/life_cycle.h), with the panel
// built and showing it.
void start_receiver_core(const startup_options& options);
// The window, the device, the stored-card check and the frame loop; returns the exit code
// (exit_no_window when the window or its device cannot be made).
int run_receiver_window(int argc, char** argv);
// The entry point's whole sequence.
int run_receiver(int argc, char** argv, const startup_options& options);
