/*
 * Takes the GUI's values into the receiver record, the values block and the audio side's I/Q
 * balance, holding them to their ranges. Changes to the pass band rebuild the filter and then
 * recompute the tuning. The settings kept in tolvan.conf are written into r.more and saved at once
 * through save_more.
 */
#include "receiver/parameters.h"

#include <algorithm>
#include <cmath>

#include "dsp/rebuild_filter.h"
#include "receiver/switching.h"
#include "receiver/tuning.h"

int32_t bandwidth_of_radio(int id) {
    // "120" is an 80 Hz pass band; the others are what their captions say.
    static constexpr int32_t widths[] = {80, 250, 500, 1100, 2400, 2700, 2900, 3100};
    if (id < bandwidth_radio_first || id > bandwidth_radio_last) return -1;
    // Radio ids map in order onto widths. Example: bandwidth_radio_first + 4 gives 2400 Hz.
    return widths[id - bandwidth_radio_first];
}

outcome set_bandwidth(receiver& r, int radio_id) {
    const int32_t width = bandwidth_of_radio(radio_id);
    // An unknown id leaves the selected mode entry unchanged.
    if (width < 0) return refused("no such bandwidth", "");
    mode_entry& e = selected_entry(r.record);
    e.band_width = width;
    e.bandwidth_pos = radio_id;
    rebuild_filter(r.record, r.record);
    compute_tuning(r);
    return done();
}

void set_low_cut(receiver& r, int32_t hz) {
    r.record.low_cutoff_hz = clamp_low_cutoff(hz);
    rebuild_filter(r.record, r.record);
    compute_tuning(r);
}

void set_agc(receiver& r, bool on) {
    r.record.agc_on = on ? 1 : 0;
}

void set_agc_limit(receiver& r, int32_t limit) {
    r.record.agc_gain_limit = float(limit);
}

void set_rf_gain(receiver& r, int32_t slider_value) {
    // Integer division: slider values 1 to 9 give 0, and 100 gives 10.
    r.record.rf_gain = slider_value / 10;
}

void set_reverse_input(receiver& r, bool reverse) {
    r.record.reverse_input = reverse ? 1 : 0;
}

void set_notch(receiver& r, bool on) {
    r.record.notch_on = on ? 1 : 0;
}

void place_notch(receiver& r, int32_t x) {
    r.record.notch_position = x;
}

void set_notch_span(receiver& r, int32_t span) {
    r.record.notch_span = span;
}

void set_display_speed(receiver& r, int32_t slider_value) {
    // Example: a slider at 100 gives 0, and a slider at 0 gives 100.
    r.values.display_speed = 100 - slider_value;
}

void set_show_average(receiver& r, bool average) {
    r.values.show_average = average ? 1 : 0;
}

void set_show_dbm(receiver& r, bool dbm) {
    r.values.show_dBm = dbm ? 1 : 0;
}

void set_iq_gain(receiver& r, int32_t value) {
    iq_balance& iq = r.audio.iq;
    iq.iq_gain_slider_value = value;
    // Example: 10000 gives a factor of 1.0, and 19000 gives 1.9.
    iq.iq_gain_factor = value / 10000.0;
    const int slot = iq_slot(r.values.selected_card);
    if (slot >= 0) r.values.iq_gain_setting[slot] = value;  // no slot: nothing is kept
}

void set_iq_phase(receiver& r, int32_t value) {
    const int slot = iq_slot(r.values.selected_card);
    if (slot >= 0) r.values.iq_phase_setting[slot] = value;
    const double rad = value / 10000.0;  // [rad]
    r.audio.iq.iq_phase_sin = std::sin(rad);
    // The sine and the reciprocal of the cosine are stored, not the angle. Example: 0 gives a sine
    // of 0 and a secant of 1.
    r.audio.iq.iq_phase_sec = 1.0 / std::cos(rad);
}

int32_t set_center_frequency(receiver& r, int32_t hz) {
    // Returns the clamped value as it is stored.
    return r.values.center_frequency_Hz = clamp_center_frequency(hz);
}

int32_t set_correction(receiver& r, correction which, int32_t hz) {
    // Any value other than ssb96 or cw96 selects the 48 kHz SSB correction.
    int32_t& v = which == correction::ssb96  ? r.values.ssb96_adjust_freq_Hz
                 : which == correction::cw96 ? r.values.cw96_adjust_freq_Hz
                                             : r.values.ssb48_adjust_freq_Hz;
    return v = clamp_adjust_freq(hz);
}

void set_dbm_adjust(receiver& r, double db) {
    r.values.dBm_adjust_value = db;
}

outcome save_more(receiver& r) {
    // When tolvan.conf was not read, nothing is written and the caller gets a failure that names
    // the file.
    if (r.more.read_failed)
        return failed(
            std::string(more_settings_file) + " was not read, so it is not written either", "");
    if (!save_more_settings(r.more)) return failed("fail to write file", "file error");
    return done();
}

outcome set_waterfall(receiver& r, const waterfall_settings& w) {
    r.waterfall = w;
    write_waterfall(r.more, w);
    return save_more(r);
}

outcome set_waterfall_on(receiver& r, bool on) {
    // An unchanged switch writes nothing.
    if (on == r.waterfall.on) return done();
    waterfall_settings w = r.waterfall;
    w.on = on;
    return set_waterfall(r, w);
}

outcome set_latency(receiver& r, latency_preference pref) {
    // An unchanged preference writes nothing to tolvan.conf.
    if (pref == r.sound.latency.load()) return done();
    r.sound.latency = pref;
    write_latency(r.more, pref);
    return save_more(r);
}
