#include "receiver/recording.h"

#include <cstdio>

#include "receiver/playback.h"

namespace {

constexpr const char* still_being_written =
    "the last recording is still being written to the disk; try again when it is done";

// `lost` blocks at `rate` [Hz].
outcome lost_blocks(uint32_t lost, int32_t rate) {
    if (lost == 0 || rate <= 0) return done();
    char text[160];
    std::snprintf(text, sizeof text,
                  "%u blocks (%u ms) of the recording were lost: the disk did not keep up",
                  unsigned(lost), unsigned(uint64_t(lost) * 1000 * block_size / uint32_t(rate)));
    return failed(text, "rec error");
}

// "h:mm:ss" of the recorded length.
void format_length(char* out, size_t n, const recording_outcome& o) {
    const int64_t s =
        o.sample_rate > 0 ? int64_t(o.blocks_written) * block_size / o.sample_rate : 0;
    std::snprintf(out, n, "%d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
}

// What a finished recording tells, with the blocks lost when it ended by itself (a stop by
// the request has told those already).
outcome told(const recording_outcome& o) {
    char length[32], text[256];
    format_length(length, sizeof length, o);
    outcome said;
    if (o.write_failed) {
        std::snprintf(text, sizeof text,
                      "the recording was stopped after %s: temp.wav could not be written any "
                      "further (is the disk full?); what was recorded before is kept",
                      length);
        said = failed(text, "file error");
    } else if (o.limit_reached) {
        std::snprintf(text, sizeof text,
                      "the recording was stopped after %s: a wave file holds at most 4 GB", length);
        said = failed(text, "rec error");
    } else if (o.finish_failed) {
        said = failed("the recording could not be written completely", "file error");
    }
    if (o.write_failed || o.limit_reached) said.then(lost_blocks(o.blocks_lost, o.sample_rate));
    return said;
}

// The request is off again; the markers were set on the file just replaced.
void recording_off(receiver& r) {
    r.core.record_button_on = 0;
    clear_markers(r.core.play);
}

}  // namespace

bool recording(const receiver& r) {
    return r.core.record_button_on.load() != 0;
}

outcome begin_recording(receiver& r) {
    if (recording(r)) return done();
    if (playing_file(r)) return refused("stop playing the recording before a new one", "");
    outcome before = wait_for_recording(r);
    if (before.kind == outcome_kind::refused) return before;
    r.core.record_button_on = 1;
    // A running clock with nothing written would look like a recording: say so and turn the
    // request off again.
    if (!start_recording(r.core.rec, record_file_name, r.record.sampling_high)) {
        r.core.record_button_on = 0;
        return before.then(failed("fail to write file", "file error"));
    }
    r.core.record_seconds = 0;
    return before;
}

outcome end_recording(receiver& r) {
    if (!recording(r)) return done();
    const uint32_t lost = stop_recording(r.core.rec);
    recording_off(r);
    outcome said = lost_blocks(lost, r.record.sample_rate);
    return said.then(poll_recording(r));  // ended by itself just before the request
}

outcome poll_recording(receiver& r) {
    const std::optional<recording_outcome> o = take_recording_outcome(r.core.rec);
    if (!o) return done();
    if ((o->write_failed || o->limit_reached) && recording(r)) recording_off(r);
    return told(*o);
}

outcome wait_for_recording(receiver& r) {
    if (recording(r)) return done();  // a running recording is not waited for
    // A disk that stalls must not freeze the window: after a second the request is refused
    // with the reason, and the user asks again once the file is finished.
    if (!wait_recording_finished(r.core.rec, finish_note_after_ms))
        return refused(still_being_written, "rec error");
    return poll_recording(r);
}

void finish_recording_at_exit(receiver& r, void (*tell)(const outcome&)) {
    if (recording(r)) {
        const uint32_t lost = stop_recording(r.core.rec);
        recording_off(r);
        if (tell) tell(lost_blocks(lost, r.record.sample_rate));
    }
    if (!wait_recording_finished(r.core.rec, finish_note_after_ms)) {
        if (tell)
            tell(
                failed("the recording is still being written to the disk; Tolvan ends when it "
                       "is done",
                       "rec error"));
        wait_recording_finished(r.core.rec, -1);
    }
    if (tell) tell(poll_recording(r));
}
