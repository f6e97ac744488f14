#pragma once
// What the display alone places in the 1024 x 480 window [px] (panel/layout.h has what clicks
// share with it), and the colours it draws with.
#include "gui/types.h"
#include "panel/layout.h"

// Spectrum panel: frequency labels at y 295.
constexpr int spectrum_zero_db_y = 200;  // y of a 0 dB level
constexpr double px_per_db = 2.0;
constexpr int frequency_label_y = 295;
constexpr double dbm_of_zero_db = -90.0;  // [dBm] the dB scale's label of a 0 dB level

// Where levels lie on the spectrum panel: the trace alone, or over the waterfall.
struct trace_scale {
    double zero_db_y;  // y of a 0 dB level
    double px_per_db;
    int bottom_y;  // nothing below
};
constexpr trace_scale plain_trace{spectrum_zero_db_y, px_per_db, spectrum_bottom_y};
constexpr trace_scale trace_over_waterfall{spectrum_zero_db_y / 2, px_per_db / 2,
                                           trace_over_waterfall_bottom_y};

constexpr int audio_zero_db_y = 420;

// CPU bar.
constexpr gui::Rect cpu_background{105, 458, 205, 460};

// Playback bar and loop marks.
constexpr int playback_bar_top = 295;
constexpr int playback_bar_bottom = 306;
constexpr int loop_mark_top = 283;
constexpr int loop_mark_bottom = 310;
constexpr int loop_mark_width = 2;

// S-meter needle.
constexpr int needle_top_y = 36;
constexpr int needle_bottom_y = 56;

constexpr gui::Colour background_colour = 0x002D32AA;
constexpr gui::Colour panel_black = 0xFF000000;
constexpr gui::Colour colour_green = 0xFF79E0C8;
constexpr gui::Colour colour_yellow = 0xFFFFFF00;
constexpr gui::Colour colour_red = 0xFFFF0000;
constexpr gui::Colour colour_white = 0xFFFFFFFF;
constexpr gui::Colour grid_green = 0x7D00FF00;      // translucent
constexpr gui::Colour grid_highlight = 0xC87D6400;  // the -70 dBm line
constexpr gui::Colour trace_96k = 0xFF8FD0EF;
constexpr gui::Colour trace_48k = 0xFFF9BFF0;
constexpr gui::Colour trace_playback = 0xFFFCCA82;
constexpr gui::Colour passband_box_ssb = 0xA0FFFFFF;
constexpr gui::Colour passband_box_cw = 0x6EFFFFFF;
constexpr gui::Colour playback_bar = 0x05FF0000;
