#pragma once
// The readouts the display formatted, put into main_dialog's statics. The application hands
// them over after the display's frame step.
#include "panel/panel.h"
#include "panel/readout_texts.h"

// Puts the texts into their statics (the level and the recording time only when there is
// one); the marker's readout is shown while the marker is.
void show_readouts(panel& p, const readout_texts& t);
