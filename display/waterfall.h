#pragma once
// The waterfall under the spectrum trace, while the user has it on: a row per line, the
// newest on top, on the trace's frequency axis. A line is the spectrum of a frame (one a
// frame, when the DSP thread has delivered a new one) or, with a span, the peak or the
// average of the spectra of the frames in it. Its colours come from a map of 256 whose
// ends are the user's two levels or follow the band: the noise floor a little above the
// bottom colour, the strongest station near the top.
//
// The picture is made anew when what its axis means changes (the rate, CW against the
// sidebands, a file played against the live input, the waterfall switched on) and moved
// sideways when the oscillator moves, so a station keeps its column. Window thread.
#include <cstdint>
#include <memory>

#include "gui/draw.h"
#include "settings/waterfall_settings.h"

constexpr int waterfall_columns = 1024;  // [px] the trace's columns
constexpr int waterfall_colour_count = 256;
constexpr double waterfall_floor_margin_db = 5.0;   // [dB] the floor above the bottom colour
constexpr double waterfall_top_margin_db = 3.0;     // [dB] the strongest below the top colour
constexpr double waterfall_least_span_db = 40.0;    // [dB] from the bottom colour to the top:
                                                    // a quiet band's noise peaks stay dark
constexpr double waterfall_lowest_dbm = -250.0;     // [dBm] a column of digital silence
constexpr double waterfall_floor_rank = 0.2;        // the floor: this share of columns below it
constexpr double waterfall_floor_tau_s = 1.0;       // [s] how fast the floor is followed
constexpr double waterfall_peak_fall_tau_s = 10.0;  // [s] how slowly a gone station is let go

struct waterfall_levels {
    double low_dbm = 0;   // [dBm] the bottom colour
    double high_dbm = 0;  // [dBm] the top colour
};

// What the picture shows and how far a line has come.
struct waterfall_view {
    std::unique_ptr<gui::RollingPicture> picture;
    uint64_t key = UINT64_MAX;  // what the axis means (waterfall_key); a change: a new picture
    double center_hz = 0;       // [Hz] the oscillator the rows lie at
    uint32_t last_serial = 0;   // the spectrum the last line took
    bool any_serial = false;
    double line_dbm[waterfall_columns] = {};  // [dBm] the line being made
    int line_spectra = 0;                     // spectra in it so far
    double line_due_s = 0;                    // [s] when the line of a span is due
    double floor_dbm = 0;                     // [dBm] followed noise floor (auto range)
    double peak_dbm = 0;                      // [dBm] followed strongest column
    bool levels_known = false;
    double scratch[waterfall_columns] = {};  // for the floor's rank
    double levels_at_s = 0;                  // [s] when they were last followed
    uint64_t lines = 0;                      // lines made since the picture was made anew
};

// The colour of `t` (0 the bottom, 1 the top; held inside) on a map.
gui::Colour waterfall_colour(waterfall_colours map, double t);

// What the axis means, in one word.
uint64_t waterfall_key(int32_t rate, bool cw, bool playing);

// [Hz] per column of the trace's axis.
double waterfall_hz_per_column(int32_t rate, bool cw);

// A new picture when the key changed; rows moved by the oscillator's move (a new picture
// when it moved a whole width or more).
void waterfall_follow(waterfall_view& w, uint64_t key, int32_t center_hz, double hz_per_column,
                      int rows);

// The levels of the two ends: the user's, or followed from the lines.
waterfall_levels waterfall_levels_now(const waterfall_view& w, const waterfall_settings& s);

// Takes a spectrum (`column_dbm` per column) delivered as `serial` at now_s: a new line
// when the span is over; a spectrum seen before adds nothing. Returns true when a line was
// made.
bool waterfall_take(waterfall_view& w, const waterfall_settings& s, const double* column_dbm,
                    uint32_t serial, double now_s);
