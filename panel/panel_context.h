#pragma once
// What the panel's handlers act on: the dialogs, the panel's own values and the receiver
// core. The toolkit hands it to every handler as the handlers' context, as microui passes
// its context; there is no process-wide link record.
#include "gui/toolkit.h"
#include "panel/panel.h"
#include "panel/panel_state.h"
#include "receiver/receiver.h"

struct station;

struct panel_context {
    panel* dialogs = nullptr;
    panel_state* ui = nullptr;
    receiver* rx = nullptr;
    gui::GuiResourceManager* resources = nullptr;
    station* st = nullptr;  // the rig-control server and rig link; none in some tests
};

// The context a handler was registered with.
inline panel_context& context_of(void* context) {
    return *static_cast<panel_context*>(context);
}

// Tells the user what the core said: a message box for each message with a caption.
void tell(const outcome& o);
