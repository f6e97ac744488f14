#pragma once
// A control panel built as at start-up on a receiver core of its own, with the display's
// own recomputations (scales, readouts) attached as the application attaches them. The
// stream operations are the test's: every stop and open is logged with the sizes the
// receiver had set up at that moment, and an open fails (as with a card that refuses the
// rate) unless the test lets it succeed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/display_context.h"
#include "display/display_state.h"
#include "display/scales.h"
#include "dsp/receive_mode.h"
#include "panel/panel_context.h"
#include "panel/refresh.h"
#include "receiver/switching.h"
#include "tests/receiver/core_rig.h"

class ReceiverPanel : public ::testing::Test, public core_rig {
  protected:
    // Builds the panel with handlers `h` at 96 kHz with mode m selected on the rig's
    // receiver, the display attached.
    void build(const panel_handlers& h_in, int32_t m) {
        reset_display_state();
        reset_mode_table(modes);
        modes.selected_mode = m;
        signal.sampling_high = 1;
        panel_handlers h = h_in;
        h.context = &pc;
        create_controls(p, resources, h, true, false);
        display_attach(&dc);
    }
    void TearDown() override {
        display_attach(nullptr);
        gui::GuiDialog::clear_focus();
        reset_display_state();
    }

    gui::GuiResourceManager resources;  // outlives the dialogs
    panel p;
    panel_state ui;
    panel_context pc{&p, &ui, &rx, &resources};
    display_context dc{&rx, &ui, &resources};
};
