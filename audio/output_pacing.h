#pragma once
// Output pacing of a stream that the receiver's own stream thread drives: one block goes to
// the device for every input block, so the device is fed at the input's pace whatever the
// DSP thread does, and the delay stays where it was set when the device started.
//
// Each input block has an output slot. The block the DSP thread made from input k fills
// slot k as soon as it is finished. If it is not there by the margin's deadline after input
// k came in (the DSP thread is late), the slot gets a fill-in, the last block played again,
// and the late block is dropped when it comes: a stall costs the blocks it stalled for,
// and no more, and the device never runs dry for it. While the DSP thread stands still (a
// fill-in went out and no block came since), the next fill-in goes out when its input comes,
// as its block would have: waiting out the deadline for every slot of a long stall would
// hold the queue that much lower for all of it. When the device has run dry anyway
// (at the start, after an underflow) a margin of silence goes first, so a block
// that comes a little late next time still finds it playing. The margin and the deadline
// follow the server and the threads' timing (output_margin.h): a fill-in or a dry device
// grows them at once, the extra frames going out with the fill-in's block or the silence. A device
// with less than half a block of room is ahead of the input: the slot is passed over. What the room
// does not take of a block at once (a sound server's plugin tells its room a period at a time) is
// written as the room comes, before anything else.
//
// The blocks are written a frame longer or shorter while the output's clock drifts from the
// input's (output_drift.h).
//
// Device is any record with `long room()` (frames that can be written now, or a negative
// error) and `int write(const float* frames, long count)` (0, or a negative error).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "audio/audio_block.h"
#include "audio/output_drift.h"
#include "audio/output_margin.h"

constexpr long pacing_dry_frames = block_size / 16;  // less queued: the device ran dry
constexpr long pacing_ahead_room = block_size / 2;   // less room: the device is a block ahead
constexpr size_t pacing_history = 32;                // input times kept, a power of two

struct output_pacer {
    uint64_t fed_through = 0;               // slots given a block or a fill-in, by input serial
    int64_t input_us[pacing_history] = {};  // [us] when input block k came in, at k % history
    output_drift drift;                     // also holds the rate
    output_margin margin;
    uint64_t takes_seen = 0;              // the drift watch's dated takes told to the margin
    int64_t next_input_us = no_time;      // [us] when the next input block is due, if known
    int64_t catch_up_until_us = no_time;  // [us] after a dry device: blocks of input read in
                                          // a burst are passed over while the queue is full
    const float* tail = nullptr;          // frames of the last block the room did not take yet
    long tail_frames = 0;
    bool fed = false;      // something written since the (re)start: an empty device ran dry
    bool stalled = false;  // the last slot got a fill-in and no finished block came since
    uint64_t given_away_through = 0;  // the last slot a stall's fill-in took as its input came
};

// Starts pacing for a (re)opened stream at now_us: the slots of inputs before now are none
// of its business.
inline void pacer_reset(output_pacer& p, int32_t rate, long buffer_frames, uint64_t inputs_so_far,
                        latency_preference pref, int64_t now_us) {
    p.fed_through = inputs_so_far;
    p.tail_frames = 0;
    p.fed = false;
    p.stalled = false;
    p.given_away_through = inputs_so_far;
    p.takes_seen = 0;
    p.next_input_us = no_time;
    p.catch_up_until_us = no_time;
    drift_reset(p.drift, rate, buffer_frames);
    margin_reset(p.margin, rate, pref, buffer_frames, now_us);
}

// Input block `serial` came in at now_us; the next one is due at next_us (no_time: unknown).
inline void pacer_input(output_pacer& p, uint64_t serial, int64_t now_us,
                        int64_t next_us = no_time) {
    p.input_us[serial % pacing_history] = now_us;
    p.next_input_us = next_us;
}

// [frames] of margin to write at now_us ahead of a block onto a device holding `queued`: so
// much that the queue is the margin when the next block goes out. A block whose input was
// read late (all at once after the stream thread was held) has its successor due sooner,
// and needs that much less ahead of it.
inline long margin_fill(const output_pacer& p, long queued, int64_t now_us) {
    const long full = std::max(0L, p.margin.frames - queued);
    if (p.next_input_us == no_time) return full;
    const long next_in = long((p.next_input_us - now_us) * p.drift.rate / 1000000);
    return std::clamp(full - (block_size - next_in), 0L, full);
}

// [us, steady clock] when the next empty slot needs a fill-in; -1 when no slot is open.
inline int64_t next_fill_in_us(const output_pacer& p, uint64_t inputs) {
    if (p.fed_through >= inputs) return -1;
    const int64_t wait_us = p.stalled ? 0 : p.margin.deadline_us;
    return p.input_us[(p.fed_through + 1) % pacing_history] + wait_us;
}

// Reads the device's room at now_us and shows it to the drift watch. Returns the room or
// the device's negative error.
template <class Device>
long read_room(output_pacer& p, Device& device, int64_t now_us) {
    const long room = device.room();
    if (room < 0) return room;
    drift_look(p.drift, room, now_us);
    if (p.drift.takes_dated != p.takes_seen) {
        p.takes_seen = p.drift.takes_dated;
        margin_take(p.margin, p.drift.take_frames, p.drift.queued_at_take, now_us);
    }
    return room;
}

// Reads the device's room for the drift watch when a look is due at now_us. Returns 0 or
// the device's negative error.
template <class Device>
int look_at_output(output_pacer& p, Device& device, int64_t now_us) {
    const int64_t due = next_look_us(p.drift);
    if (due == no_time || now_us < due) return 0;
    return int(std::min(0L, read_room(p, device, now_us)));
}

// Writes what the device's room takes of `count` frames; the rest waits in the pacer's
// tail for the next look. Returns 0 or the device's negative error.
template <class Device>
int write_what_fits(output_pacer& p, Device& device, const float* frames, long count, long room,
                    int64_t now_us) {
    const long fits = std::max(0L, std::min(count, room));
    if (fits > 0) {
        if (const int e = device.write(frames, fits); e < 0) return e;
        drift_wrote(p.drift, fits, now_us);
    }
    p.tail = frames + 2 * fits;
    p.tail_frames = count - fits;
    return 0;
}

// Writes `count` (< a block) more frames of `frames` where the room takes them: the queue
// grows with the margin. Returns 0 or the device's negative error.
template <class Device>
int write_extra(output_pacer& p, Device& device, const float* frames, long count, long room,
                int64_t now_us) {
    const long fits = std::min(count, room);
    if (fits <= 0) return 0;
    if (const int e = device.write(frames, fits); e < 0) return e;
    drift_wrote(p.drift, fits, now_us);
    drift_shift(p.drift, fits);
    return 0;
}

// Writes `fill` frames of margin: the end of the block `before` (stereo frames of a block),
// silence ahead of it where the margin is longer. Returns 0 or the device's negative error.
template <class Device>
int write_margin(output_pacer& p, Device& device, const float* before, long fill, int64_t now_us) {
    static const float silence[2 * block_size] = {};
    for (long left = fill; left > 0;) {
        // Silence until what is left is the block's end.
        const long n = left > block_size ? std::min<long>(left - block_size, block_size) : left;
        const float* frames = left > block_size ? silence : before + 2 * (block_size - left);
        if (const int e = device.write(frames, n); e < 0) return e;
        drift_wrote(p.drift, n, now_us);
        left -= n;
    }
    return 0;
}

// Shows the margin to the receiver's report.
inline void publish_margin(const output_margin& m, audio_counters& c) {
    c.margin_us = frames_us(m.frames, m.rate);
    c.deadline_us = m.deadline_us;
    c.take_us = frames_us(m.take_frames, m.rate);
    c.floor_us = frames_us(m.floor_frames, m.rate);
    c.left_us = margin_left_low(m) < 0 ? -1 : frames_us(margin_left_low(m), m.rate);
    c.margin_grown = m.grown;
    c.margin_shrunk = m.shrunk;
}

// Feeds the device what is due at now_us. `last` holds the block last written (the fill-in)
// and receives each new one. Returns 0 or the device's negative error.
template <class Device>
int pace_output(output_pacer& p, audio_context& ctx, Device& device, int64_t now_us, float* last) {
    static const float silence[2 * block_size] = {};  // the margin when no block gives it sound
    static thread_local float stretched[2 * (block_size + 1)];
    if (p.tail_frames > 0) {  // the rest of a block first, as its room comes
        const long room = read_room(p, device, now_us);
        if (room < 0) return int(room);
        if (const int e = write_what_fits(p, device, p.tail, p.tail_frames, room, now_us); e < 0)
            return e;
        if (p.tail_frames > 0) return 0;
    }
    if (ctx.host_starved_us) p.margin.host_starved_us = ctx.host_starved_us->load();
    const uint64_t inputs = ctx.counters.blocks.load();
    for (;;) {
        const audio_out_block* next = next_finished_block(ctx);
        if (next) p.stalled = false;
        if (next && next->input_serial <= p.fed_through) {  // its slot got a fill-in
            // How late it came tells the margin what the deadline must be; not so a block
            // whose slot a stall gave away as its input came, which waited for no deadline:
            // the newest of a stalled thread's backlog comes anything up to a block after
            // its input, and a deadline learned from that holds the margin at its ceiling.
            if (next->input_serial + pacing_history > p.fed_through &&
                next->input_serial > p.given_away_through)
                margin_block_out(p.margin, now_us - p.input_us[next->input_serial % pacing_history],
                                 now_us);
            drop_finished_block(ctx);
            continue;
        }
        const int64_t fill_in_at = next_fill_in_us(p, inputs);
        const bool fill_in = !next && fill_in_at >= 0 && now_us >= fill_in_at;
        if (!next && !fill_in) return 0;
        long room = read_room(p, device, now_us);
        if (room < 0) return int(room);
        const long queued = p.drift.buffer_frames - room;
        if (queued < pacing_dry_frames) {
            if (p.fed) {
                ++ctx.counters.output_underflows;
                margin_ran_dry(p.margin, now_us);
            }
            p.fed = true;
            // Back from a dry device the newest finished block is heard next: the older ones
            // waiting (the stream thread was held, and reads the input it missed all at once)
            // are passed over, and the one just before it gives the margin its sound.
            const float* before = silence;
            if (!fill_in && queue_waiting(ctx.signal->output) > 1) {
                while (queue_waiting(ctx.signal->output) > 1) {
                    take_finished_block(ctx, last);
                    ++ctx.counters.output_dropped;
                }
                before = last;
                next = next_finished_block(ctx);
            }
            const long fill = margin_fill(p, queued, now_us);
            if (const int e = write_margin(p, device, before, fill, now_us); e < 0) return e;
            drift_rebase(p.drift);
            room -= fill;
            // The input the held thread missed comes in a burst for some milliseconds more:
            // its blocks are as late as the ones passed over here.
            p.catch_up_until_us = now_us + 2 * frames_us(block_size, p.drift.rate);
        } else {
            drift_sample(p.drift, now_us);
            if (p.drift.referenced) {
                margin_measured(p.margin, long(p.drift.reference));
                if (const long step = margin_shrink(p.margin, now_us))
                    drift_retarget(p.drift, -step);
                else if (const long grow = margin_grow(p.margin, now_us))
                    drift_retarget(p.drift, grow);
            }
        }
        const uint64_t slot = fill_in ? p.fed_through + 1 : next->input_serial;
        // Ahead of the input, the slot needs nothing: the device has no room for it, or it
        // holds half a block more than the margin and a take (the server took nothing for
        // a while, and the device filled up), or input read in a burst after a dry-out.
        const long beyond = p.margin.frames + p.margin.take_frames;
        const bool catching_up = now_us < p.catch_up_until_us && queued > beyond;
        if (room < pacing_ahead_room || queued > beyond + pacing_ahead_room || catching_up) {
            if (!fill_in) drop_finished_block(ctx);
            p.fed_through = slot;
            drift_rebase(p.drift);
            continue;
        }
        long grown = 0;  // [frames] the margin grew by at this miss
        if (fill_in) {
            ++ctx.counters.output_repeats;
            if (!p.stalled)
                grown = std::min<long>(margin_missed_deadline(p.margin, now_us), block_size);
            else
                p.given_away_through = slot;
            p.stalled = true;
        } else {
            take_finished_block(ctx, last);
            const int64_t age_us = now_us - p.input_us[slot % pacing_history];
            histogram_add(ctx.counters.block_age, age_us);
            margin_block_out(p.margin, age_us, now_us);
        }
        const float* frames = last;
        long count = block_size;
        if (p.drift.stretch != 0) {
            count = stretch_block(last, stretched, p.drift.stretch);
            frames = stretched;
            ++(p.drift.stretch > 0 ? p.drift.stretched : p.drift.shrunk);
        }
        p.fed_through = slot;
        publish_margin(p.margin, ctx.counters);
        if (const int e = write_what_fits(p, device, frames, count, room, now_us); e < 0) return e;
        if (p.tail_frames > 0) return 0;
        if (grown > 0) {
            if (const int e = write_extra(p, device, last, grown, room - count, now_us); e < 0)
                return e;
        }
    }
}
