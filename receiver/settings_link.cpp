/*
 * Moves the settings between the receiver's records and its settings files. load_settings starts
 * from a main_settings filled with the current values, lets the file reader overwrite what the
 * files hold, then stores each value back, held to its range or replaced by a default. After that
 * the loaded mode fixes the rate and the CW family. save_settings collects the same values and
 * hands them to the writer. load_more reads tolvan.conf for the latency preference and the
 * waterfall settings, reporting each problem on stderr and keeping the default for that setting.
 */
#include "receiver/settings_link.h"

#include <algorithm>
#include <cstdio>

#include "receiver/parameters.h"

namespace {

// The highest RF gain that may be stored, one tenth of the RF-gain slider's maximum.
constexpr int32_t rf_gain_max = rf_gain_slider_max / 10;

// Not a clamp: a value outside lo..hi gives the fallback, so a stored width of 30000 becomes
// d.band_width, not 24000.
int32_t within(int32_t v, int32_t lo, int32_t hi, int32_t fallback) {
    return (v >= lo && v <= hi) ? v : fallback;
}

// Field f (0..7) of a stored mode entry, kept to what the receiver itself produces.
int32_t checked_mode_field(int f, int32_t v, const mode_values& d) {
    // Field numbers follow mode_field's array and the file's values 7..14; any f above 6 is
    // checked as the bandwidth radio.
    switch (f) {
        case 0:
            return within(v, 0, 4, d.func);
        case 1:
            return within(v, 0, 1, d.usb);
        case 2:
            return within(v, 0, 1, d.carrier);
        case 3:
            return within(v, 1, 24000, d.band_width);
        case 4:
            return within(v, -24000, 24000, d.offset);
        case 5:
            return within(v, 0, 4095, d.slider_pos);
        case 6:
            return within(v, mode_radio_first, mode_radio_last, d.mode);
        default:
            return within(v, bandwidth_radio_first, bandwidth_radio_last, d.bandwidth_pos);
    }
}

// f must be 0..7, in the same order as checked_mode_field.
relaxed<int32_t>& mode_field(mode_entry& e, int f) {
    relaxed<int32_t>* const fields[] = {&e.func,   &e.usb,        &e.carrier, &e.band_width,
                                        &e.offset, &e.slider_pos, &e.mode,    &e.bandwidth_pos};
    return *fields[f];
}

// Stores the first n values of the main settings file.
void store_main_values(const main_settings& m, int n, receive_mode_state& modes,
                       signal_state& signal, persisted_values& values) {
    // Validated once, so value 6 and the mode-entry fields 7..14 all go to the same table entry.
    const int32_t selected = valid_mode_index(m.selected_mode);
    // Only the first n values are stored; the receiver keeps its own value for any the file did
    // not hold.
    for (int i = 0; i < n; ++i) {
        const int32_t v = main_settings_value(m, i);
        switch (i) {
            case 0:
                values.center_frequency_Hz = clamp_center_frequency(v);
                break;
            case 1:
                values.ssb96_adjust_freq_Hz = clamp_adjust_freq(v);
                break;
            case 2:
                values.cw96_adjust_freq_Hz = clamp_adjust_freq(v);
                break;
            case 3:
                values.ssb48_adjust_freq_Hz = clamp_adjust_freq(v);
                break;
            case 4:
                values.dBm_adjust_value = dBm_from_file(v);
                break;
            case 5:
                values.selected_card = v;
                break;
            case 6:
                modes.selected_mode = selected;
                break;
            case 7:
            case 8:
            case 9:
            case 10:
            case 11:
            case 12:
            case 13:
            case 14: {
                // Value 7 is field 0 (window type), value 14 field 7 (bandwidth radio), each
                // checked against that entry's default.
                const int f = i - 7;
                mode_field(modes.mode_table[selected], f) =
                    checked_mode_field(f, v, mode_table_defaults[selected]);
                break;
            }
            case 15:  // held to the slider's reach, as its position
                // The file holds the slider position, the receiver its reverse: position 30 stores
                // a display speed of 70, and collect_main_settings turns it back with 100 minus
                // the speed.
                values.display_speed = 100 - std::clamp(v, 0, display_speed_slider_max);
                break;
            case 16:
                signal.agc_gain_limit = float(std::clamp(v, agc_limit_min, agc_limit_max));
                break;
            case 17:
                signal.low_cutoff_hz = clamp_low_cutoff(v);
                break;
            case 18:
                modes.agc_on = static_cast<uint8_t>(v);
                break;  // low byte
            case 19:
                values.show_average = v;
                break;
            case 20:
                values.show_dBm = v;
                break;
            case 21:
                signal.sampling_high = static_cast<uint8_t>(v);
                break;  // low byte
            case 22:
                modes.rf_gain = std::clamp(v, 0, rf_gain_max);
                break;
            // Value 23, the last, lands here.
            default:
                modes.reverse_input = v;
                break;
        }
    }
}

}  // namespace

main_settings collect_main_settings(const receive_mode_state& modes, const signal_state& signal,
                                    const persisted_values& values) {
    main_settings m;
    m.center_frequency_Hz = values.center_frequency_Hz;
    m.ssb96_adjust_freq_Hz = values.ssb96_adjust_freq_Hz;
    m.cw96_adjust_freq_Hz = values.cw96_adjust_freq_Hz;
    m.ssb48_adjust_freq_Hz = values.ssb48_adjust_freq_Hz;
    m.dBm_adjust_x10 = dBm_to_file(values.dBm_adjust_value);
    m.selected_card = values.selected_card;
    m.selected_mode = valid_mode_index(modes.selected_mode);
    // Only the selected mode's entry goes into the file.
    m.mode = mode_snapshot(selected_entry(modes));
    m.display_speed_slider_pos = 100 - values.display_speed;
    // The float limit is truncated to a whole slider position.
    m.agc_gain_limit_slider_pos = static_cast<int32_t>(signal.agc_gain_limit.load());
    m.low_cutoff_hz = signal.low_cutoff_hz;
    m.agc_state = modes.agc_on;
    m.show_average = values.show_average;
    m.show_dBm = values.show_dBm;
    m.sampling_high = signal.sampling_high;
    m.rf_gain = modes.rf_gain;
    m.reverse_input = modes.reverse_input;
    return m;
}

settings_load_result load_settings(receiver& r) {
    receiver_record& d = r.record;
    // Both records start from the current values, so whatever a file lacks stays as it is.
    iq_records iq = iq_records_of(r.values);
    main_settings m = collect_main_settings(d, d, r.values);
    const settings_load_result loaded = load_settings_files(r.folder, iq, m);
    // Without the I/Q file nothing is stored at all.
    if (!loaded.iq_file_read) return loaded;
    store_iq_records(iq, r.values);
    if (!loaded.main_file_read) return loaded;
    // The file was opened: the centre frequency is 0 unless the file holds it.
    r.values.center_frequency_Hz = 0;
    store_main_values(m, loaded.main_values_read, d, d, r.values);
    // The mode fixes the rate and the family.
    const mode_family family = family_of_mode(d.selected_mode);
    d.sampling_high = family.sampling_high;
    d.cw_mode = family.cw_mode;
    return loaded;
}

settings_save_result save_settings(const receiver& r) {
    return save_settings_files(r.folder, iq_records_of(r.values),
                               collect_main_settings(r.record, r.record, r.values));
}

void load_more(receiver& r) {
    more_settings& more = r.more;
    std::string error;
    // A file that cannot be read is reported, and the rest still runs on the defaults.
    if (!load_more_settings(r.folder, more, error))
        std::fprintf(stderr, "tolvan: %s\n", error.c_str());
    for (const settings_problem& problem : malformed_lines(more))
        std::fprintf(stderr, "tolvan: %s:%d: %s\n", more_settings_file, problem.line,
                     problem.what.c_str());
    settings_problem problem;
    // Empty on a bad entry, with the line and reason in problem.
    const std::optional<latency_preference> pref = read_latency(more, problem);
    if (!pref)
        std::fprintf(stderr, "tolvan: %s:%d: %s; balanced is used\n", more_settings_file,
                     problem.line, problem.what.c_str());
    r.sound.latency = pref.value_or(latency_preference::balanced);
    std::vector<settings_problem> problems;
    // Each line it rejects is listed in problems and the default kept for that setting.
    r.waterfall = read_waterfall(more, problems);
    for (const settings_problem& p : problems)
        std::fprintf(stderr, "tolvan: %s:%d: %s; the default is used\n", more_settings_file,
                     p.line, p.what.c_str());
}
