/*
 * Switches the receiver between a played wave file and the live mode. play_file opens the
 * recording, and enter_playback_mode picks a mode that matches the file's rate, keeping the live
 * mode and its slider position in r.tuning. stop_playing and shut_down give them back through
 * restore_live_mode. The two slider positions are swapped on each change, and each change applies
 * the mode and then waits playback_settle_ms.
 */
#include "receiver/playback.h"

#include "platform/thread.h"
#include "receiver/recording.h"
#include "receiver/switching.h"
#include "receiver/tuning.h"

void enter_playback_mode(receiver& r, int32_t m, int32_t rate) {
    receive_mode_state& modes = r.record;
    signal_state& s = r.record;
    tuning_state& t = r.tuning;
    m = valid_mode_index(m);
    // A 48 kHz file always plays as 48 kHz lower sideband with no CW offset. The live mode kept is
    // mode_lsb48, not m.
    if (rate == 48000) {
        s.sampling_high = 0;
        t.cw_offset_bins = 0;
        m = mode_lsb48;
        t.live_slider_pos = modes.mode_table[mode_lsb48].slider_pos;
        t.live_mode = mode_lsb48;  // the mode in force before is not kept
        s.cw_mode = 0;
    } else {
        t.live_slider_pos = modes.mode_table[m].slider_pos;
        // Any other rate (0 when the file did not open) leaves sampling_high as it was.
        if (rate == 96000) s.sampling_high = 1;
        t.live_mode = m;
        s.cw_mode = family_of_mode(m).cw_mode;
        if (s.cw_mode) m = mode_cwl;
        // A 96 kHz file from a 48 kHz mode plays in that sideband's 96 kHz entry.
        if (s.sampling_high && m < mode_cwl) m += mode_lsb96;
        // A CW file plays as CWL: with CWL's pitch, not the live mode's.
        t.cw_offset_bins = cw_offset_of_mode(modes, m);
    }
    modes.selected_mode = m;
    // The entry takes the slider position from the last playback. restore_live_mode keeps it again
    // in playback_slider_pos.
    modes.mode_table[m].slider_pos = t.playback_slider_pos;
    apply_mode(r);
    sleep_ms(playback_settle_ms);
}

void restore_live_mode(receiver& r, int32_t saved) {
    receive_mode_state& modes = r.record;
    signal_state& s = r.record;
    tuning_state& t = r.tuning;
    saved = valid_mode_index(saved);
    t.playback_slider_pos = selected_entry(modes).slider_pos;
    // The live mode comes back at its own rate and with its own pitch.
    const mode_family family = family_of_mode(saved);
    s.sampling_high = family.sampling_high;
    s.cw_mode = family.cw_mode;
    t.cw_offset_bins = cw_offset_of_mode(modes, saved);
    modes.selected_mode = saved;
    modes.mode_table[saved].slider_pos = t.live_slider_pos;
    apply_mode(r);
    sleep_ms(playback_settle_ms);
}

bool playing_file(const receiver& r) {
    return r.core.play.play_button_on != 0;
}

outcome play_file(receiver& r) {
    player& pl = r.core.play;
    if (r.core.record_button_on) return refused("stop the recording before playing it", "");
    if (playing_file(r)) return done();
    // A refusal stops here; other messages are carried along in said.
    outcome said = wait_for_recording(r);  // a stopped recording may still be being finished
    if (said.kind == outcome_kind::refused) return said;
    pl.play_button_on = 1;
    const bool opened = open_playback(pl, record_file_name);
    if (opened && pl.size_from_length)
        said.then(
            failed("temp.wav was not finished (the recording was cut off): it plays up to its last "
                   "whole frame",
                   "rec error"));
    // When the file did not open, the rate is 0, so the mode keeps its current sampling rate.
    enter_playback_mode(r, r.record.selected_mode, opened ? pl.playback_file_rate : 0);
    if (opened) {
        begin_playback(pl);
        sleep_ms(playback_settle_ms);
        return said;
    }
    // The button was set before the open, so a failed open clears it and brings the live mode
    // back.
    pl.play_button_on = 0;
    restore_live_mode(r, r.tuning.live_mode);
    return said.then(failed("no wave file", "rec error"));
}

void stop_playing(receiver& r) {
    player& pl = r.core.play;
    if (!playing_file(r)) return;
    pl.play_button_on = 0;
    stop_playback(pl);
    restore_live_mode(r, r.tuning.live_mode);
}

void set_loop_start(receiver& r, int x) {
    set_start_marker(r.core.play, x);
}

void set_loop_end(receiver& r, int x) {
    set_end_marker(r.core.play, x);
}
