/*
 * Turns the pass-band peak that the traces found into the S-meter reading, needle and level texts,
 * and formats the CPU, recording, frequency, mode and bandwidth texts into screen().readouts.
 * update_s_meter must follow the traces and the emptying of frame_lines, since it reads
 * passband_peak_db and adds the needle line.
 */
#include "display/readouts.h"

#include <cstdarg>
#include <cstdio>

#include "display/screen_geometry.h"
#include "receiver/tuning.h"

using namespace gui;

namespace {

constexpr float needle_left_x = 894.0f;    // [px] S1, the left end of the scale
constexpr float needle_limit_x = 1008.0f;  // [px] beyond this the needle rests at 1009
constexpr float needle_rest_x = 1009.0f;
// The level texts keep their '0' flag although '-' overrides it (the text is left-aligned).
const char* level_dbm_format = " %-02.1f dBm";
const char* level_dbuemf_format = " %-02.1f dBuEMF";

template <size_t N>
void format(char (&text)[N], const char* fmt, ...) __attribute__((format(printf, 2, 3)));

template <size_t N>
void format(char (&text)[N], const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, N, fmt, args);
    va_end(args);
}

}  // namespace

// The new reading goes into the current slot before the sum, so it counts at once; slots start at
// 0, which pulls the first averages towards 0 dBuEMF. Example: a peak of -60 dB gives -37.4 dBuEMF
// before averaging.
double s_meter_reading(s_meter_state& m, double peak_db, bool average, double adjust_db) {
    double r = peak_db + s_meter_offset_db;
    if (average) {
        m.reading_history[m.history_index] = r;
        double sum = 0;
        for (int i = 0; i < m.average_count; ++i) sum += m.reading_history[i];
        r = sum / m.average_count;
    }
    // Counts down even without averaging, wrapping from 0 to average_count - 1.
    if (--m.history_index < 0) m.history_index = m.average_count - 1;
    return r + adjust_db;
}

float needle_position(double u) {
    // Example: 0 dBuEMF gives 904 px, 20 gives 930.7, 60 gives 972.3; below about -7.5 it is held
    // at 894, above about 104.6 it goes to 1009.
    float x = u <= s9_dbuemf ? float(904.0 + 1.3334 * u) : float(956.336 + 0.8 * (u - s9_dbuemf));
    if (x < needle_left_x) x = needle_left_x;
    if (x > needle_limit_x) x = needle_rest_x;
    return x;
}

void format_frequency(double f, char* out, std::size_t size) {
    const int32_t n = int32_t(f);
    const int32_t mhz = n / 1000000;
    // Example: 7123456.7 Hz gives n 7123456, mhz 7, r 123450, printed "7 123 450 Hz".
    const int32_t r = 10 * ((n / 10) - 100000 * mhz);  // the last digit is always 0
    std::snprintf(out, size, "%d %03d %03d Hz", mhz, r / 1000, r % 1000);
}

void update_cpu_and_record_readouts(display_context& d) {
    readout_texts& t = screen().readouts;
    const core_state& core = d.rx->core;
    format(t.cpu, "CPU: %.2d  %%", int(core.cpu_usage_percent));
    t.rec_time[0] = '\0';
    if (core.record_button_on) {
        // Cut to 16 bits, so the time wraps after 65535 s; 3725 s shows 01:02:05.
        const int s = int(uint16_t(core.record_seconds));
        const int h = s / 3600;
        format(t.rec_time, "REC %02d:%02d:%02d", h, (s - 3600 * h) / 60, (s - 3600 * h) % 60);
    }
}

void update_s_meter(display_context& d, display_state& v) {
    const persisted_values& values = d.rx->values;
    readout_texts& t = v.readouts;
    s_meter_state& m = v.meter;
    m.signal_reading =
        s_meter_reading(m, m.passband_peak_db, values.show_average, values.dBm_adjust_value);
    m.reading_dbuemf = m.signal_reading;
    m.needle_x = needle_position(m.signal_reading);
    m.needle_vertices[0] = PointF{m.needle_x, float(needle_top_y)};
    m.needle_vertices[1] = PointF{m.needle_x, float(needle_bottom_y)};
    v.frame_lines.add_line(nullptr, m.needle_vertices, 2, colour_white, 2.0f, 1.0f, false);
    const bool open = started(*d.rx);
    t.level[0] = '\0';
    if (values.show_dBm) {
        m.signal_reading -= dbuemf_to_dbm;
        if (open) format(t.level, level_dbm_format, m.signal_reading);
    } else if (open) {
        format(t.level, level_dbuemf_format, m.signal_reading);
    }
    t.marker_shown = d.ui && d.ui->marker_on;
    if (t.marker_shown) {
        // Taken after the dBm step, so the difference is in the unit the level text shows.
        m.diff_value = m.signal_reading - d.ui->reference_level_db;
        format(t.marker, "diff: %4.1f dB", m.diff_value);
    }
}

void update_frequency_readout(display_context& d, display_state& v) {
    const mode_entry& e = selected_entry(d.rx->record);
    const double f = tuned_frequency(*d.rx);
    v.tuned_frequency_hz = f;
    readout_texts& t = v.readouts;
    format_frequency(f, t.frequency, sizeof t.frequency);
    const int32_t usb = e.usb;
    // usb values other than 0 and 1 give an empty mode; CW overrides either.
    const char* mode = usb == 0 ? "LSB" : usb == 1 ? "USB" : "";
    if (d.rx->record.cw_mode) mode = "CW";
    format(t.mode, "%s", mode);
    format(t.bandwidth, "BW: %4dHz", int(e.band_width));
}
