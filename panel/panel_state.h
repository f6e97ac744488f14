#pragma once
// The control panel's own values: the toggles of the I/Q and calibration dialogs, whether
// the user was told that the card gives no sound, and the right-click level marker, which
// the display draws. GUI thread only.
#include <cstdint>
#include <vector>

#include "gui/types.h"

// One two-point line of the level marker, in window pixels.
struct marker_line {
    gui::PointF from, to;
    gui::Colour colour;
};

struct panel_state {
    uint8_t iq_adjust_open = 0;     // the I/Q adjustment dialog is open
    uint8_t tuning_disabled = 0;    // keeps the tuning slider disabled while it is
    uint8_t calibration_open = 0;   // the "Freq. adjust" dialog is open
    uint8_t stream_lost_shown = 0;  // the user was told that the card gives no sound
    // What the toggles show now, so that a control keeps the caption and fill it was created
    // with until its value changes (2: not shown yet).
    uint8_t shown_agc = 2, shown_notch = 0, shown_rec = 0, shown_play = 0;

    uint8_t marker_on = 0;            // the right-click level marker is shown
    float reference_level_db = 0;     // [dB] level at the marker's horizontal line
    std::vector<marker_line> marker;  // its lines, as the last right click set them
    uint32_t marker_serial = 0;       // counts the right clicks that set or cleared it
};
