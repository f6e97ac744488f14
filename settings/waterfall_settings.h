#pragma once
// The waterfall's settings, kept in tolvan.conf:
//
//   waterfall = on | off                 shown under the spectrum trace (off: the trace alone)
//   waterfall_colours = turbo | grey     the colour map
//   waterfall_range = auto | LOW HIGH    [dBm] the levels of the map's two ends; auto follows
//                                        the noise floor and the strongest station
//   waterfall_line_ms = 0 .. 10000       [ms] one line per this span (0: one a frame)
//   waterfall_line = peak | average      what a line of a span shows
#include <cstdint>
#include <vector>

#include "settings/more_settings.h"

enum class waterfall_colours : uint8_t { turbo, grey };
enum class waterfall_hold : uint8_t { peak, average };

constexpr int waterfall_line_ms_max = 10000;  // [ms] one line per 10 s: a band's history
constexpr double waterfall_level_min_dbm = -200.0;
constexpr double waterfall_level_max_dbm = 50.0;

struct waterfall_settings {
    bool on = false;
    waterfall_colours colours = waterfall_colours::turbo;
    bool auto_range = true;
    double low_dbm = -130.0;  // [dBm] the map's bottom colour, without auto_range
    double high_dbm = -60.0;  // [dBm] its top colour
    int line_ms = 0;
    waterfall_hold hold = waterfall_hold::peak;
};

// The settings in `s`; a value that cannot be taken keeps its default and adds a problem
// that names its line and says what is allowed.
waterfall_settings read_waterfall(const more_settings& s, std::vector<settings_problem>& problems);
// Sets every key of the waterfall in `s`.
void write_waterfall(more_settings& s, const waterfall_settings& w);
