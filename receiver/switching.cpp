#include "receiver/switching.h"

#include <cmath>

#include "dsp/rebuild_filter.h"
#include "receiver/parameters.h"
#include "receiver/recording.h"
#include "receiver/tuning.h"

namespace {

constexpr const char* rate_change_refused =
    "stop the recording before changing the sample rate or the mode";
constexpr const char* card_change_refused = "stop the recording before changing the sound card";

// The tuning position carries over between the two sidebands of one kind (CWL/CWU,
// LSB/USB); from_a and from_b are the entries it carries over from.
void take_mode(receiver& r, int32_t m, int32_t from_a, int32_t from_b) {
    receive_mode_state& modes = r.record;
    r.tuning.previous_mode = modes.selected_mode;
    modes.selected_mode = m;
    const int32_t previous = r.tuning.previous_mode;
    if (previous == from_a || previous == from_b)
        modes.mode_table[m].slider_pos = int32_t(modes.mode_table[previous].slider_pos);
}

void open_again(receiver& r) {
    const int32_t failed =
        r.streams.open(r.sound, r.audio, r.values.selected_card, r.record.sample_rate);
    ++r.opens;
    r.open_failed = failed != 0;
    r.sound.stream_open = failed ? 0 : 1;
}

}  // namespace

void apply_iq_correction(receiver& r) {
    const int slot = iq_slot(r.values.selected_card);
    const int32_t gain = slot >= 0 ? r.values.iq_gain_setting[slot] : 10000;
    const int32_t phase = slot >= 0 ? r.values.iq_phase_setting[slot] : 0;
    iq_balance& iq = r.audio.iq;
    iq.iq_gain_slider_value = gain;
    iq.iq_gain_factor = gain / 10000.0;
    const double rad = phase / 10000.0;  // [rad]
    iq.iq_phase_sin = std::sin(rad);
    iq.iq_phase_sec = 1.0 / std::cos(rad);
}

void apply_mode(receiver& r) {
    signal_state& s = r.record;
    const mode_entry& e = selected_entry(r.record);
    r.streams.stop(r.sound);
    // A stop that failed has asked the program to end: no new stream is opened then.
    if (r.quit_asked) return;
    const bool high = s.sampling_high;
    r.tuning.display_sample_rate = high ? 96000 : 48000;
    set_processing_sizes(s, high);
    make_filter(s, e.func);
    rebuild_filter(s, r.record);
    clear_audio_output(s.handoff);
    compute_tuning(r);
    apply_iq_correction(r);
    if (started(r)) open_again(r);
}

void start(receiver& r) {
    if (r.quit_asked) return;  // the program is ending
    r.sound.stream_open = 1;
    const mode_entry& e = selected_entry(r.record);
    const int32_t rate = r.record.sample_rate;
    // Integer arithmetic, then converted: the pitch in bins, below the tuning for CWL.
    r.tuning.cw_offset_bins =
        r.record.cw_mode && rate > 0 ? double(e.offset * (e.usb ? -4096 : 4096) / rate) : 0.0;
    apply_mode(r);
}

outcome select_mode(receiver& r, mode_choice choice) {
    receive_mode_state& modes = r.record;
    signal_state& s = r.record;
    const bool high = s.sampling_high;
    const bool cw = choice == mode_choice::cwl || choice == mode_choice::cwu;
    if (cw && !high) return refused("CW needs the sample rate of 96 kHz", "");
    if (recording(r) && cw != bool(s.cw_mode)) return refused(rate_change_refused, "rec error");
    // The entry taken, the two entries whose tuning it carries over, its sideband.
    struct choice_entry {
        int32_t m, from_a, from_b, usb;
    };
    choice_entry e{};
    switch (choice) {
        case mode_choice::cwl:
            e = {mode_cwl, mode_cwu, mode_cwu, 0};
            break;
        case mode_choice::cwu:
            e = {mode_cwu, mode_cwl, mode_cwl, 1};
            break;
        case mode_choice::lsb:
            e = {high ? mode_lsb96 : mode_lsb48, mode_usb48, mode_usb96, 0};
            break;
        case mode_choice::usb:
            e = {high ? mode_usb96 : mode_usb48, mode_lsb48, mode_lsb96, 1};
            break;
    }
    take_mode(r, e.m, e.from_a, e.from_b);
    modes.mode_table[e.m].usb = e.usb;
    r.tuning.cw_offset_bins = cw_offset_of_mode(modes, e.m);  // 0 outside CW
    s.cw_mode = cw ? 1 : 0;
    r.values.show_average = cw ? 0 : 1;
    rebuild_filter(s, modes);
    compute_tuning(r);
    return done();
}

outcome set_window(receiver& r, int32_t window_type) {
    if (window_type < 0 || window_type > 4) return refused("no such filter window", "");
    selected_entry(r.record).func = window_type;
    apply_mode(r);
    // apply_mode reopened a started receiver's stream; a receiver not yet started gets no
    // stream of its own here (it would play before "Start").
    if (!started(r) || r.quit_asked) return done();
    open_again(r);
    return done();
}

outcome switch_card(receiver& r, const card_choice& choice) {
    signal_state& s = r.record;
    const bool cw = choice.high && choice.cw;
    if (recording(r)) {
        if (choice.high != bool(s.sampling_high) || cw != bool(s.cw_mode))
            return refused(rate_change_refused, "rec error");
        if (choice.card != r.values.selected_card) return refused(card_change_refused, "rec error");
    }
    if (r.quit_asked) return refused("the program is ending", "");
    outcome kept = set_latency(r, choice.latency);
    // While recording the stream runs as asked already: it is not stopped for nothing.
    if (recording(r)) return kept;
    r.values.selected_card = choice.card;
    s.sampling_high = choice.high ? 1 : 0;
    s.cw_mode = cw ? 1 : 0;
    r.record.selected_mode = !choice.high ? mode_lsb48 : cw ? mode_cwl : mode_lsb96;
    r.sound.stream_open = 1;
    r.tuning.cw_offset_bins = cw_offset_of_mode(r.record, r.record.selected_mode);
    apply_mode(r);
    return kept;
}
