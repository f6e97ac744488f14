#pragma once
// The output's clock against the input's. One block goes out for every block that comes in,
// so an output device whose clock runs faster than the input's (two cards, or a sound
// server's two sinks) slowly drains the margin queued on it, and one that runs slower fills
// its buffer: 28 ppm is a block in some minutes at 96 kHz, and then the sound breaks up.
//
// A sound server's plugin tells the room in its buffer a period at a time: it grows by a
// period when the server takes one. Read only when a block is written, the queue looks the
// same for minutes while the true one drains. So the stream thread also looks at the room
// about when a take is due, one look every look_step_us, about every look_every_blocks
// blocks, and dates a take that comes between two looks that close. Right after a dated
// take the plugin's figure is the true queue; later, it is that figure plus what was written
// since, less what was played since: rate * (now - take). A dated take also tells the
// period (what the room grew by): the server's, whatever the receiver asked for. (Reading
// the room often is harmless; writing blocks that are not whole periods is too, as long as
// nothing counts on the room coming in whole blocks.) The mean of these estimates at the
// writes over a window is held at its value after the start by writing each block one
// frame longer (or shorter), the block's own frames linearly interpolated: 488 ppm at most,
// a pitch change nobody hears, no silence put in and nothing dropped.
#include <algorithm>
#include <cstdint>

#include "audio/input_wait.h"
#include "dsp/sizes.h"

constexpr int64_t look_step_us = 1000;   // [us] between looks while a take is due
constexpr int64_t look_early_us = 6000;  // [us] looks start this long before one is due
constexpr int64_t look_late_us = 6000;   // [us] and end this long after
constexpr int look_every_blocks = 4;     // takes are dated about this often: enough, few wake-ups
constexpr int drift_window = 16;         // queue estimates averaged per decision
constexpr int drift_settle_writes = 96;  // writes after a (re)start before the reference
// [frames] off the reference before correcting: more than a server's 5 ms ticks blur the
// take's time, well inside the margin queued.
constexpr double drift_band_frames = 384;
constexpr int64_t no_time = INT64_MIN;

struct output_drift {
    int32_t rate = 96000;            // [Hz]
    long buffer_frames = 0;          // [frames] the device's room when empty
    int64_t period_us = 0;           // [us] takes come this often: a block until one is dated
    long last_room = -1;             // [frames] room at the last look, after what was written
    int64_t last_look_us = no_time;  // [us]
    int64_t take_us = no_time;       // [us] the last take dated to within a look
    int64_t seen_us = no_time;       // [us] the last take, dated or only seen (roughly)
    int takes_undated = 0;           // takes seen since the last one dated
    uint64_t takes_dated = 0;        // takes dated since the (re)start
    long take_frames = 0;            // [frames] what the last dated take took
    long queued_at_take = 0;         // [frames] the true queue right after it
    long written_since_take = 0;     // [frames]
    int writes = 0;                  // blocks written since the (re)start
    double sum = 0;                  // [frames] queue estimates in this window
    int count = 0;
    double reference = 0;  // [frames] the queue to hold; valid once referenced
    bool referenced = false;
    int stretch = 0;         // frames added to each block written now: -1, 0 or +1
    uint64_t stretched = 0;  // blocks written a frame longer, for the tests
    uint64_t shrunk = 0;     // and a frame shorter
};

// Starts over: after the stream (re)starts, or the pacing put in silence or passed a slot
// over, the queue is somewhere else on purpose and becomes the new reference.
inline void drift_rebase(output_drift& d) {
    d.writes = 0;
    d.sum = 0;
    d.count = 0;
    d.referenced = false;
    d.stretch = 0;
}

inline void drift_reset(output_drift& d, int32_t rate, long buffer_frames) {
    d = output_drift{};
    d.rate = rate;
    d.buffer_frames = buffer_frames;
    d.period_us = frames_us(block_size, rate);
}

// Takes between two dated ones: about look_every_blocks blocks' worth, at least one.
inline int takes_per_look(const output_drift& d) {
    const int64_t every_us = frames_us(look_every_blocks * block_size, d.rate);
    return int(std::max<int64_t>(1, (every_us + d.period_us / 2) / d.period_us));
}

// [us] when the room should next be looked at: about when the takes_per_look-th take after
// the last one dated is due; when that one went by undated, about when the next is due,
// from the last one seen; and until the first one is seen.
inline int64_t next_look_us(const output_drift& d) {
    if (d.last_look_us == no_time) return no_time;
    if (d.seen_us == no_time) return d.last_look_us + look_step_us;
    const int takes = takes_per_look(d);
    int64_t due = d.takes_undated < takes && d.take_us != no_time ? d.take_us + takes * d.period_us
                                                                  : d.seen_us + d.period_us;
    while (due + look_late_us < d.last_look_us) due += d.period_us;  // a take went unseen
    if (d.last_look_us + look_step_us < due - look_early_us) return due - look_early_us;
    return d.last_look_us + look_step_us;
}

// One estimate of the true queue [frames], and every drift_window of them a decision.
inline void drift_estimate(output_drift& d, double queued) {
    d.sum += queued;
    if (++d.count < drift_window) return;
    const double mean = d.sum / d.count;
    d.sum = 0;
    d.count = 0;
    if (!d.referenced) {
        d.reference = mean;
        d.referenced = true;
    } else if (mean < d.reference - drift_band_frames) {
        d.stretch = 1;  // draining: the output's clock is the faster
    } else if (mean > d.reference + drift_band_frames) {
        d.stretch = -1;
    } else if ((d.stretch > 0 && mean >= d.reference) || (d.stretch < 0 && mean <= d.reference)) {
        d.stretch = 0;
    }
}

// The room read at now_us. A rise is a take, seen halfway since the previous look; when that
// look was close, the take is dated and tells the period and the true queue.
inline void drift_look(output_drift& d, long room, int64_t now_us) {
    if (d.last_room >= 0 && room > d.last_room) {
        const int64_t since = now_us - d.last_look_us;
        d.seen_us = now_us - since / 2;
        if (since <= 2 * look_step_us) {
            d.take_us = d.seen_us;
            d.takes_undated = 0;
            d.period_us = std::max(2 * look_step_us, frames_us(room - d.last_room, d.rate));
            d.take_frames = room - d.last_room;
            ++d.takes_dated;
            d.queued_at_take = d.buffer_frames - room;
            d.written_since_take = 0;
        } else {
            ++d.takes_undated;
        }
    }
    d.last_room = room;
    d.last_look_us = now_us;
}

// A block is about to be written at now_us: an estimate of the queue, once the reference
// waited for some blocks after a (re)start, from a take dated lately.
inline void drift_sample(output_drift& d, int64_t now_us) {
    if (++d.writes <= drift_settle_writes || d.take_us == no_time) return;
    const int64_t age_us = now_us - d.take_us;
    if (age_us > 2 * takes_per_look(d) * d.period_us) return;  // the takes went undated
    drift_estimate(
        d, double(d.queued_at_take + d.written_since_take) - double(d.rate) * double(age_us) / 1e6);
}

// The queue is to move by `frames` (the margin changed): the reference moves with it, and
// the blocks are written a frame short (or long) until the queue is there. Before the
// reference is taken there is nothing to move: it will be taken where the queue is.
inline void drift_retarget(output_drift& d, long frames) {
    if (!d.referenced || frames == 0) return;
    d.reference += double(frames);
    d.stretch = frames < 0 ? -1 : 1;
}

// `frames` more were queued at once (the margin grew at a miss): the reference moves with
// them, and nothing is to be stretched for them.
inline void drift_shift(output_drift& d, long frames) {
    if (d.referenced) d.reference += double(frames);
}

// `count` frames were written at now_us.
inline void drift_wrote(output_drift& d, long count, int64_t now_us) {
    d.last_room -= count;
    d.written_since_take += count;
    d.last_look_us = now_us;
}

// `in`: block_size stereo frames; `out` gets block_size + stretch frames that start and end
// on the same frames, the rest linearly interpolated. Returns the frames in `out`.
long stretch_block(const float* in, float* out, int stretch);
