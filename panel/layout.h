#pragma once
// Where things lie in the 1024 x 480 window [px] that both the clicks and the picture use:
// the spectrum, the audio panel with the notch strip, the playback bar, the readout
// corner. The display draws them (display/screen_geometry.h adds what only it uses); the
// window-message handler tells clicks on them apart.
#include "dsp/notch.h"
#include "gui/types.h"

constexpr int window_width = 1024;  // [px]

// The tuning slider's dialog lies over the bottom of the spectrum.
constexpr int tuning_dialog_top = 270;
constexpr int tuning_dialog_height = 100;

// Spectrum panel: the trace and the grid in y 0..280; a click below does not tune.
constexpr int spectrum_bottom_y = 280;
constexpr gui::Rect spectrum_panel{0, 0, 1024, 310};
// With the waterfall on, the trace and the grid take y 0..140 (1 px per dB, the same level at
// y 0) and the waterfall y 141..280; a click on either tunes.
constexpr int trace_over_waterfall_bottom_y = 140;
constexpr int waterfall_top_y = trace_over_waterfall_bottom_y + 1;
constexpr int waterfall_rows = spectrum_bottom_y - waterfall_top_y + 1;

// Audio panel (not in CW): 0 Hz at x 500 (the notch position's zero), running leftwards.
constexpr gui::Rect audio_panel{220, 330, 500, 460};
constexpr int audio_zero_hz_x = notch_zero_position;
// The notch strip: clicks inside the audio panel's frame place the notch.
constexpr gui::Rect notch_strip{audio_panel.left + 1, audio_panel.top + 1, audio_panel.right - 1,
                                audio_panel.bottom - 1};

// The playback bar's click strip (while a file plays): y 281..309.
constexpr int playback_strip_top = spectrum_bottom_y + 1;
constexpr int playback_strip_bottom = spectrum_panel.bottom - 1;

// A right click above this sets the level marker.
constexpr int marker_limit_y = 300;

// The readouts in the top-right corner are not part of the spectrum: x >= 800, y <= 123.
constexpr int readout_corner_left = 800;
constexpr int readout_corner_bottom = 123;
