#include "display/waterfall.h"

#include <algorithm>
#include <cmath>

using gui::Colour;

namespace {

constexpr Colour waterfall_empty = 0xFF000000;  // rows no line has reached yet

// A turbo-like map: dark blue through cyan, green and yellow to dark red, its lightness
// rising evenly to the middle and falling a little at the hot end; eleven stops, even in t.
constexpr unsigned char turbo_stops[][3] = {
    {48, 18, 59},   {67, 72, 179},  {70, 126, 243}, {42, 178, 246}, {26, 221, 198}, {70, 248, 132},
    {148, 254, 70}, {212, 229, 54}, {251, 178, 44}, {232, 98, 19},  {122, 4, 3},
};
constexpr int turbo_stop_count = int(sizeof turbo_stops / sizeof turbo_stops[0]);

Colour rgb(double r, double g, double b) {
    auto c = [](double v) { return Colour(std::clamp(int(std::lround(v)), 0, 255)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

Colour turbo(double t) {
    const double x = t * (turbo_stop_count - 1);
    const int k = std::min(int(x), turbo_stop_count - 2);
    const double f = x - k;
    const unsigned char* a = turbo_stops[k];
    const unsigned char* b = turbo_stops[k + 1];
    return rgb(a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]));
}

// Follows the floor (a low rank of the columns) and the strongest column of a spectrum.
void follow_levels(waterfall_view& w, const double* column_dbm, double now_s) {
    std::copy(column_dbm, column_dbm + waterfall_columns, w.scratch);
    const int rank = int(waterfall_floor_rank * waterfall_columns);
    std::nth_element(w.scratch, w.scratch + rank, w.scratch + waterfall_columns);
    const double floor = w.scratch[rank];
    const double peak = *std::max_element(column_dbm, column_dbm + waterfall_columns);
    if (!w.levels_known) {
        w.floor_dbm = floor;
        w.peak_dbm = peak;
        w.levels_known = true;
    } else {
        const double dt = std::clamp(now_s - w.levels_at_s, 0.0, 1.0);
        w.floor_dbm += (floor - w.floor_dbm) * dt / (waterfall_floor_tau_s + dt);
        if (peak > w.peak_dbm)
            w.peak_dbm = peak;
        else
            w.peak_dbm += (peak - w.peak_dbm) * dt / (waterfall_peak_fall_tau_s + dt);
    }
    w.levels_at_s = now_s;
}

void paint_line(waterfall_view& w, const waterfall_settings& s) {
    const waterfall_levels l = waterfall_levels_now(w, s);
    const double scale = 1.0 / (l.high_dbm - l.low_dbm);
    // The map's 256 colours once a line; a column takes the step its level rounds to, as
    // waterfall_colour does.
    Colour map[waterfall_colour_count];
    for (int k = 0; k < waterfall_colour_count; ++k)
        map[k] = waterfall_colour(s.colours, double(k) / (waterfall_colour_count - 1));
    Colour* row = w.picture->next_row();
    for (int c = 0; c < waterfall_columns; ++c) {
        double t = (w.line_dbm[c] - l.low_dbm) * scale;
        t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
        row[c] = map[int(std::lround(t * (waterfall_colour_count - 1)))];
    }
    w.picture->push_row();
    ++w.lines;
}

}  // namespace

Colour waterfall_colour(waterfall_colours map, double t) {
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    // Whole steps of the 256-colour map, so a level maps to one colour however it is drawn.
    t = std::round(t * (waterfall_colour_count - 1)) / (waterfall_colour_count - 1);
    if (map == waterfall_colours::grey) return rgb(255 * t, 255 * t, 255 * t);
    return turbo(t);
}

uint64_t waterfall_key(int32_t rate, bool cw, bool playing) {
    return uint64_t(uint32_t(rate)) << 2 | uint64_t(cw) << 1 | uint64_t(playing);
}

double waterfall_hz_per_column(int32_t rate, bool cw) {
    // The sidebands' view shows the whole slice, four bins a column; CW a quarter of it.
    return double(rate) / waterfall_columns / (cw ? 4.0 : 1.0);
}

void waterfall_follow(waterfall_view& w, uint64_t key, int32_t center_hz, double hz_per_column,
                      int rows) {
    if (!w.picture || w.picture->height() != rows)
        w.picture = std::make_unique<gui::RollingPicture>(waterfall_columns, rows, waterfall_empty);
    else if (key != w.key)
        w.picture->clear(waterfall_empty);
    if (key != w.key) {
        w.key = key;
        w.lines = 0;
        w.center_hz = center_hz;
        w.line_spectra = 0;
        w.levels_known = false;
        return;
    }
    if (w.lines == 0) {  // no rows to move yet
        w.center_hz = center_hz;
        return;
    }
    if (hz_per_column <= 0) return;
    // A station at a fixed frequency moves left when the oscillator goes up.
    const double moved = (double(center_hz) - w.center_hz) / hz_per_column;
    const long dx = -std::lround(moved);
    if (dx == 0) return;
    if (std::labs(dx) >= waterfall_columns) {
        w.picture->clear(waterfall_empty);
        w.lines = 0;
        w.center_hz = center_hz;
        return;
    }
    w.picture->shift(int(dx), waterfall_empty);
    w.center_hz -= double(dx) * hz_per_column;
}

waterfall_levels waterfall_levels_now(const waterfall_view& w, const waterfall_settings& s) {
    if (!s.auto_range) return {s.low_dbm, s.high_dbm};
    if (!w.levels_known) return {waterfall_settings{}.low_dbm, waterfall_settings{}.high_dbm};
    const double low = w.floor_dbm - waterfall_floor_margin_db;
    return {low, std::max(low + waterfall_least_span_db, w.peak_dbm + waterfall_top_margin_db)};
}

bool waterfall_take(waterfall_view& w, const waterfall_settings& s, const double* column_dbm,
                    uint32_t serial, double now_s) {
    if (!w.picture || (w.any_serial && serial == w.last_serial)) return false;
    w.last_serial = serial;
    w.any_serial = true;
    // Digital silence (a level of minus infinity) or a broken level is the lowest level:
    // one such column must not stretch the range to infinity and blank the line.
    double levels[waterfall_columns];
    for (int c = 0; c < waterfall_columns; ++c)
        levels[c] = std::isfinite(column_dbm[c]) ? std::max(column_dbm[c], waterfall_lowest_dbm)
                    : column_dbm[c] > 0          ? -waterfall_lowest_dbm
                                                 : waterfall_lowest_dbm;
    column_dbm = levels;
    follow_levels(w, column_dbm, now_s);
    if (w.line_spectra == 0) {
        std::copy(column_dbm, column_dbm + waterfall_columns, w.line_dbm);
    } else if (s.hold == waterfall_hold::peak) {
        for (int c = 0; c < waterfall_columns; ++c)
            w.line_dbm[c] = std::max(w.line_dbm[c], column_dbm[c]);
    } else {
        for (int c = 0; c < waterfall_columns; ++c) w.line_dbm[c] += column_dbm[c];
    }
    ++w.line_spectra;
    // Lines are due a span apart from the first (a line per span on average, whatever the
    // frame rate); after a pause the count starts again.
    const double span_s = s.line_ms / 1000.0;
    if (span_s > 0) {
        if (w.lines == 0 && w.line_spectra == 1) w.line_due_s = now_s + span_s;
        if (now_s < w.line_due_s) return false;
        w.line_due_s = now_s - w.line_due_s > span_s ? now_s + span_s : w.line_due_s + span_s;
    }
    if (s.hold == waterfall_hold::average && w.line_spectra > 1)
        for (double& v : w.line_dbm) v /= w.line_spectra;
    paint_line(w, s);
    w.line_spectra = 0;
    return true;
}
