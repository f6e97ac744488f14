/*
 * Turns the selected mode's tuning position into the tuned bin, the pass band in display columns
 * and a readout frequency, and back again. tune clamps and stores a position, then recomputes
 * through compute_tuning; tune_to_frequency inverts the linear frequency relation. All state lives
 * in the receiver's record and tuning parts. cw_offset_bins must already hold the mode's offset
 * when compute_tuning reads it.
 */
#include "receiver/tuning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t ssb_tuning_max = 4095;
constexpr int32_t cw_tuning_max = 1023;
constexpr int ssb_positions_per_column = 4;
constexpr double ssb96_hz_per_step = 23.4432;  // [Hz] per tuning step, not 96000 / 4096
constexpr double ssb48_hz_per_step = 11.7216;  // [Hz] not 48000 / 4096
constexpr int32_t half_band_96k = 48000;       // [Hz]
constexpr int32_t half_band_48k = 24000;       // [Hz]

}  // namespace

int32_t tuning_max(const receiver& r) {
    return r.record.cw_mode ? cw_tuning_max : ssb_tuning_max;
}

// The CWU product is negated, so its offset is negative. Example: an offset of 600 gives 25.6 bins
// for CWL and -25.6 for CWU. Any m other than the two CW entries gives 0.
double cw_offset_of_mode(const receive_mode_state& modes, int32_t m) {
    // Integer product, then divided in floating point: 1024 bins span 24 kHz.
    if (m == mode_cwl) return (modes.mode_table[mode_cwl].offset * 1024) / 24000.0;
    if (m == mode_cwu) return (modes.mode_table[mode_cwu].offset * -1024) / 24000.0;
    return 0.0;
}

void compute_tuning(receiver& r) {
    signal_state& s = r.record;
    tuning_state& t = r.tuning;
    const mode_entry& e = selected_entry(r.record);
    // Truncation toward zero, then an odd bin is raised by one: tuned_bin is always even.
    int32_t bin = e.slider_pos + static_cast<int32_t>(t.cw_offset_bins);
    if (bin % 2 != 0) bin += 1;
    s.tuned_bin = bin;
    const int32_t rate = s.sample_rate;
    // Without a rate the pixel fields would divide by zero. In that case only tuned_bin is
    // updated, and the pass band keeps its last values.
    if (rate <= 0) return;
    const int32_t band_width = e.band_width;
    if (!s.cw_mode) {
        // Example in SSB: slider 1001 becomes bin 1002, which is column 250. At 96 kHz a 2400 Hz
        // band is 25 columns wide and a 300 Hz low edge is 3 columns. So USB starts at 253, and
        // LSB at 250 - 3 - 25 = 222.
        const int32_t column = bin / 4;
        t.passband_width_px = band_width * 1024 / rate;
        const int32_t low = s.passband_low_hz * 1024 / rate;
        t.passband_start_px = e.usb == 1 ? column + low : column - low - t.passband_width_px;
    } else {
        // In CW the pass band is placed around the bin without the pitch offset. Example: slider
        // 100 with 25.6 offset bins gives bin 126 and centre 101. A 500 Hz band at 96 kHz is 250 *
        // 4096 / 96000 = 10 columns, so it starts at 106 when e.usb is 1, else at 96.
        t.passband_width_px = (band_width / 2) * 4096 / rate;
        const int32_t centre = bin - static_cast<int32_t>(t.cw_offset_bins);
        t.passband_start_px =
            e.usb == 1 ? centre + t.passband_width_px / 2 : centre - t.passband_width_px / 2;
    }
}

int32_t tune(receiver& r, int32_t position) {
    // The position is clamped before it is stored, so slider_pos never leaves the family's range.
    // The value returned may differ from the one asked for.
    const int32_t p = std::clamp(position, int32_t{0}, tuning_max(r));
    selected_entry(r.record).slider_pos = p;
    compute_tuning(r);
    return p;
}

int32_t tune_to_column(receiver& r, int x) {
    return tune(r, r.record.cw_mode ? x : ssb_positions_per_column * x);
}

double tuned_frequency(int32_t p, int32_t c, bool cw, bool high, int32_t ssb96, int32_t cw96,
                       int32_t ssb48) {
    if (cw) return p * ssb96_hz_per_step + (c - half_band_96k) + cw96;
    if (high) return p * ssb96_hz_per_step + (c - half_band_96k) + ssb96;
    return p * ssb48_hz_per_step + (c - half_band_48k) + ssb48;
}

double tuned_frequency(const receiver& r) {
    const persisted_values& v = r.values;
    return tuned_frequency(selected_entry(r.record).slider_pos, v.center_frequency_Hz,
                           r.record.cw_mode, r.record.sampling_high, v.ssb96_adjust_freq_Hz,
                           v.cw96_adjust_freq_Hz, v.ssb48_adjust_freq_Hz);
}

outcome tune_to_frequency(receiver& r, double hz) {
    // CW uses the 96 kHz step whatever sampling_high says, matching the CW branch of
    // tuned_frequency.
    const double step =
        r.record.sampling_high || r.record.cw_mode ? ssb96_hz_per_step : ssb48_hz_per_step;
    // The readout is linear in the position, so subtracting position times step gives the
    // frequency at position 0.
    const double at_zero = tuned_frequency(r) - selected_entry(r.record).slider_pos * step;
    const double position = std::round((hz - at_zero) / step);
    // Example: with at_zero at 7000000 Hz and the 96 kHz step, 7001000 Hz gives 1000 / 23.4432 =
    // 42.66, which rounds to 43. The negated test also refuses a NaN position, for which both
    // comparisons are false.
    if (!(position >= 0 && position <= tuning_max(r))) {
        char text[160];
        std::snprintf(text, sizeof text, "%.0f Hz is outside the slice received, %.0f to %.0f Hz",
                      hz, at_zero, at_zero + tuning_max(r) * step);
        return refused(text, "tuning");
    }
    tune(r, int32_t(position));
    return done();
}
