#pragma once
// What the display reads: the receiver it shows and the panel's own values (the level
// marker). It writes nothing of either; it takes the spectra the DSP thread publishes. The
// dialogs' resources are told of the device's life cycle with the display's own. The
// application attaches it once before the device is created.
#include "gui/toolkit.h"
#include "panel/panel_state.h"
#include "receiver/receiver.h"

struct display_context {
    receiver* rx = nullptr;
    const panel_state* ui = nullptr;
    gui::GuiResourceManager* resources = nullptr;
};

void display_attach(display_context* context);
display_context& display();
