#include "receiver/life_cycle.h"

#include <cstdio>

#include "dsp/rebuild_filter.h"
#include "platform/message_box.h"
#include "receiver/playback.h"
#include "receiver/recording.h"
#include "receiver/settings_link.h"
#include "receiver/switching.h"
#include "receiver/tuning.h"

namespace {

void show(const outcome& o) {
    for (const message& m : o.messages)
        if (!m.caption.empty()) message_box(m.text.c_str(), m.caption.c_str());
}

// The first application of the selected mode: the receiver reset and the filter, without
// any stream handling.
void apply_first_mode(receiver& r) {
    receiver_record& d = r.record;
    const mode_entry& entry = d.mode_table[valid_mode_index(d.selected_mode)];
    set_processing_sizes(d, d.sampling_high);
    make_filter(d, entry.func);
    reset_signal_state(d);
    d.playing = 0;
    d.recording = 0;
    d.agc_on = 1;
    d.notch_on = 0;
    d.notch_position = 0;
    d.notch_span = 0;
    d.agc_gain_limit = 0.0f;
    // The lower sideband of the seeded rate (entry 4 at 96 kHz, whose values entry 0 has
    // at 48 kHz): mode and rate agree from the first run on, and a Quit stores them so.
    d.selected_mode = d.sampling_high ? mode_lsb96 : mode_lsb48;
    rebuild_filter(d, d);
    compute_tuning(r);
}

}  // namespace

void start_up(receiver& r, const startup_options& options) {
    receiver_record& d = r.record;
    r.core.phase = receiver_phase::starting;
    cpu_sample_percent(r.core.cpu);  // the CPU counter's first sample
    // The state seeded: 96 kHz, entry 4.
    d.sampling_high = 1;
    d.selected_mode = mode_lsb96;
    d.sample_rate = 96000;
    // The mode table and the tuning reset.
    d.tuned_bin = 0;
    reset_mode_table(d);
    d.passband_bin_count = d.sampling_high ? 142 : 282;
    apply_first_mode(r);
    // Gain and notch defaults.
    d.agc_gain_limit = 70.0f;
    d.agc_on = 1;
    d.notch_on = 0;
    d.notch_span = 16;
    d.notch_position = 500;
    d.rf_gain = 1;
    r.sound.stream_open = 0;
    create_worker_threads(r);
    thread_set_priority(r.core.dsp_thread, thread_priority::time_critical);
    // dsp_lock and the three events exist with the core record, clear.
    r.values.selected_card = 0;
    load_settings(r);
    load_more(r);
    load_iq_auto(r);
    init_audio_library(r.sound);
    sleep_ms(options.startup_wait_ms);
    apply_mode(r);
    thread_resume(r.core.dsp_thread);
    if (r.quit_asked) return;  // the sound library did not start: no card to list
    r.card_list = fill_card_list(r.sound, r.values.card_names);
    thread_resume(r.core.cpu_monitor_thread);
}

const std::vector<sound_card>& cards(const receiver& r) {
    return r.card_list;
}

std::optional<std::string> selected_card_name(const receiver& r) {
    for (const sound_card& c : r.card_list)
        if (c.index == r.values.selected_card) return c.name;
    return card_name(r.sound, r.values.selected_card);
}

bool stored_card_exists(const receiver& r) {
    return card_name(r.sound, r.values.selected_card).has_value();
}

void quit(receiver& r) {
    r.sound.stream_open = 0;
    shut_down(r);
    request_quit(r, 0);
}

void shut_down(receiver& r) {
    r.streams.stop(r.sound);
    // Before the settings are saved: the next start receives with the live mode, not with
    // the mode and rate of a file that plays now. The stream is stopped, so this only
    // brings the mode values back.
    if (playing_file(r)) restore_live_mode(r, r.tuning.live_mode);
    save_settings(r);
    // What the automatic I/Q balance learned, for the next start.
    if (const outcome kept = keep_auto_balance(r); !kept.ok())
        std::fprintf(stderr, "tolvan: %s: %s\n", more_settings_file, kept.text().c_str());
    finish_recording_at_exit(r, show);
    stop_playback(r.core.play);
    stop_worker_threads(r);
    // The lock and the events are released with the process; no thread uses them now.
    terminate_audio_library(r.sound);
    r.core.phase = receiver_phase::shut_down;
}

void end_without_saving(receiver& r) {
    r.streams.stop(r.sound);
    finish_recording_at_exit(r, show);
    stop_playback(r.core.play);
    stop_worker_threads(r);
    terminate_audio_library(r.sound);
    r.core.phase = receiver_phase::shut_down;
}
