#pragma once
// A simulated sound server's device and the receiver's side around the output pacing:
// input blocks on time, the DSP thread finishing each after a delay, the stream thread
// pacing the output every millisecond. For the pacing and margin tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/output_pacing.h"

namespace pacing_rig {

constexpr int32_t rate = 96000;
constexpr long buffer_frames = 3 * block_size;  // what the sound server's plugin gives

// A device that starts once a block is queued, plays `speed` * `rate` frames a second and
// stops (an underflow) when it runs dry. With a `period`, it tells its room a period at a
// time, as a sound server's plugin does. With a `chunk`, it is a server that takes that many
// frames at once at the start of every chunk's time, to play over it, on its own clock: a
// take that finds less queued runs it dry.
struct sim_device {
    double speed = 1.0;        // its clock against the input's
    long period = 0;           // [frames]; 0: the room to the frame
    long chunk = 0;            // [frames] taken at once; 0: played frame by frame
    double chunk_clock = 1e9;  // [frames] of time since the last take: the first comes at once
    long big_chunk = 0;        // [frames] every big_every-th take takes this much instead
    int big_every = 0;
    long takes = 0;
    long next_take() { return big_every > 0 && ++takes % big_every == 0 ? big_chunk : chunk; }
    long buffer = buffer_frames;
    long fed = 0;       // [frames] written in all
    double played = 0;  // [frames] played in all
    bool playing = false;
    long taking = 0;  // [frames] the take now due
    int underflows = 0;
    std::vector<float> written;  // first sample of every block-long write (give or take a frame)
    std::vector<double> queued_before_write;  // [frames] queued just before each of those
    long silent_frames = 0;                   // [frames] of silence written
    double queued() const { return double(fed) - played; }
    long room() const {
        const long told = period ? long(played) / period * period : long(std::floor(played));
        return buffer - (fed - told);
    }
    int write(const float* frames, long count) {
        for (long k = 0; k < count; ++k) silent_frames += frames[2 * k] == 0.0f;
        if (std::abs(count - block_size) <= 1) {
            written.push_back(frames[0]);
            queued_before_write.push_back(queued());
        }
        fed += count;
        if (queued() >= block_size) playing = true;
        return 0;
    }
    void play(double ms) {
        if (chunk > 0) {
            // A take comes at the start of its own time: the next one when that has passed.
            if (taking == 0) taking = chunk;
            for (chunk_clock = std::min(chunk_clock, double(taking)) + speed * ms * rate / 1000.0;
                 chunk_clock >= double(taking); chunk_clock -= double(taking), taking = next_take()) {
                if (!playing) continue;
                if (queued() >= double(taking)) {
                    played += double(taking);
                    continue;
                }
                played = double(fed);
                playing = false;
                ++underflows;
            }
            return;
        }
        if (!playing) return;
        played += speed * ms * rate / 1000.0;
        if (played >= double(fed)) {
            played = double(fed);
            playing = false;
            ++underflows;
        }
    }
};

// The receiver's side: inputs every block period, the DSP thread finishing each one
// `dsp_ms` later (nothing while stalled; after a stall only the newest three, as it does),
// and the stream thread pacing the output every millisecond.
struct rig {
    std::unique_ptr<signal_handoff> signal = std::make_unique<signal_handoff>();
    wave_handoff wave;
    receive_mode_state modes;
    manual_event dsp_event;
    audio_context ctx;
    output_pacer pacer;
    sim_device device;
    std::vector<float> last = std::vector<float>(2 * block_size);
    std::vector<std::pair<uint64_t, double>> pending;  // (input serial, finished at [ms])
    std::vector<double> input_at;                      // [ms] by serial - 1
    std::vector<double> delay_ms;                      // per block heard: input to playing
    std::vector<double> margin_ms;                     // the margin when it went out
    std::vector<double> queue_ms;                      // [ms] queued on the device, each ms
    std::vector<double> queued_at_write;               // [frames] just before each block
    double now = 0;
    float newest = 0;                               // tag of the newest block heard
    std::vector<std::pair<uint64_t, double>> late;  // (input serial, ms) finished that much later
    // [ms] the stream thread is held between these (it reads no input and writes nothing).
    double stream_held_from = -1, stream_held_to = -1;
    // [ms] the server takes nothing between these (a sink paused, then resumed).
    double device_paused_from = -1, device_paused_to = -1;
    std::vector<double> heard_at;  // [ms] when each new block starts to play

    rig() {
        ctx.signal = signal.get();
        ctx.wave = &wave;
        ctx.mode = &modes;
        ctx.dsp_event = &dsp_event;
        pacer_reset(pacer, rate, device.buffer, 0, latency_preference::balanced, 0);
    }
    void finish(uint64_t serial) {
        audio_out_block& b = queue_back(signal->output);
        std::fill(b.audio, b.audio + block_size, float(serial));
        b.gain = 1.0f;
        b.input_serial = serial;
        queue_publish(signal->output);
    }
    // Runs `ms` milliseconds; the DSP thread stands still between stall_from and stall_to.
    void run(double ms, double dsp_ms, double stall_from = -1, double stall_to = -1) {
        const double period = 1000.0 * block_size / rate;
        for (const double end = now + ms; now < end; now += 1.0) {
            if (now < device_paused_from || now >= device_paused_to) device.play(1.0);
            if (now >= stream_held_from && now < stream_held_to) continue;
            if (now >= stream_held_to && now < stream_held_to + 1.0)
                margin_woke_late(pacer.margin, int64_t((stream_held_to - stream_held_from) * 1000),
                                 int64_t(now * 1000));
            while (double(input_at.size()) * period <= now) {
                input_at.push_back(now);
                ++ctx.counters.blocks;
                pacer_input(pacer, ctx.counters.blocks.load(), int64_t(now * 1000),
                            int64_t(double(input_at.size()) * period * 1000));
                double extra_ms = 0;
                for (const auto& [serial, ms] : late)
                    if (serial == ctx.counters.blocks.load()) extra_ms = ms;
                pending.push_back({ctx.counters.blocks.load(), now + dsp_ms + extra_ms});
            }
            const bool stalled = now >= stall_from && now < stall_to;
            if (!stalled) {
                // Of a backlog (after a stall of the DSP thread, or input read all at once
                // after the stream thread was held) the DSP thread takes the newest three.
                size_t due = 0;
                while (due < pending.size() && pending[due].second <= now) ++due;
                if (due > 3)
                    pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(due - 3));
                while (!pending.empty() && pending.front().second <= now) {
                    finish(pending.front().first);
                    pending.erase(pending.begin());
                }
            }
            const size_t heard = device.written.size();
            const int64_t now_us = int64_t(now * 1000);
            ASSERT_EQ(look_at_output(pacer, device, now_us), 0);
            ASSERT_EQ(pace_output(pacer, ctx, device, now_us, last.data()), 0);
            queue_ms.push_back(1000.0 * device.queued() / rate);
            if (device.written.size() > heard)
                queued_at_write.push_back(device.queued_before_write[heard]);
            for (size_t k = heard; k < device.written.size(); ++k) {
                const float tag = device.written[k];
                if (tag <= newest) continue;  // a fill-in: the last block again, or silence
                newest = tag;
                const double arrived = input_at[size_t(tag) - 1];
                // It starts to play once what was queued before it has played.
                const double starts = now + 1000.0 * device.queued_before_write[k] / rate;
                delay_ms.push_back(starts - arrived);
                margin_ms.push_back(1000.0 * double(pacer.margin.frames) / rate);
                heard_at.push_back(starts);
            }
        }
    }
};

}  // namespace pacing_rig
