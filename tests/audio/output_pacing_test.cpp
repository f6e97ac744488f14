// Output pacing against a simulated device that plays at the input's rate: input blocks
// come in on time, the DSP thread finishes them after a delay, and the pacing keeps one
// block per input block on the device, through a stall of the DSP thread and after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pacing_rig.h"

using namespace pacing_rig;

TEST(OutputPacing, SteadyInputGivesOneBlockPerInputAtAConstantDelay) {
    rig r;
    r.run(5000, 1.0);
    EXPECT_EQ(r.device.underflows, 0);
    EXPECT_EQ(r.ctx.counters.output_repeats.load(), 0u);
    EXPECT_EQ(r.ctx.counters.output_dropped.load(), 0u);
    ASSERT_GT(r.delay_ms.size(), 200u);
    // Every block heard in order, each once.
    for (size_t k = 1; k < r.device.written.size(); ++k)
        ASSERT_EQ(r.device.written[k], r.device.written[k - 1] + 1.0f) << k;
    const double first = r.delay_ms[10];
    for (size_t k = 10; k < r.delay_ms.size(); ++k) ASSERT_NEAR(r.delay_ms[k], first, 1.5) << k;
    // The margin and the DSP thread's time.
    EXPECT_NEAR(first, 1000.0 * double(r.pacer.margin.frames) / rate + 1.0, 2.0);
}

// A server that takes nothing for 300 ms (a paused sink, a server held by the host) comes
// back to a full device: the slots that find it holding more than the margin are passed over,
// not squeezed in, so the delay is back at its value of before at once, not a block higher
// for minutes.
TEST(OutputPacing, ADeviceThatFilledUpIsLetDrainToTheMargin) {
    rig r;
    r.run(2000, 1.0);
    const double before = r.delay_ms.back();
    r.device_paused_from = 2100;
    r.device_paused_to = 2400;
    const size_t heard_before = r.delay_ms.size();
    r.run(1400, 1.0);
    ASSERT_GT(r.delay_ms.size(), heard_before + 40);
    EXPECT_NEAR(r.delay_ms.back(), before, 1.5) << "one second on";
    EXPECT_LT(*std::max_element(r.queue_ms.end() - 500, r.queue_ms.end()),
              1000.0 * double(buffer_frames - block_size / 2) / rate);
}

// A device that plays faster than it is fed runs dry: each time is counted, for the
// listener's hiccup report; the empty device at the start is not.
TEST(OutputPacing, ADeviceThatRanDryIsCountedButNotTheStart) {
    rig r;
    r.run(1000, 1.0);
    EXPECT_EQ(r.ctx.counters.output_underflows.load(), 0u);
    r.device.speed = 1.2;
    r.run(1000, 1.0);
    ASSERT_GT(r.device.underflows, 0);
    EXPECT_GT(r.ctx.counters.output_underflows.load(), 0u);
    // Every time it ran dry is counted; a device found with almost nothing left (less than
    // pacing_dry_frames) counts too, though it may not have run out yet.
    EXPECT_GE(r.ctx.counters.output_underflows.load(), uint64_t(r.device.underflows));
}

// A 300 ms stall of the DSP thread: the slots it misses get fill-ins on time, the device
// never runs dry, the late blocks are dropped, and the next block heard is at the delay of
// before, and the margin the first fill-in added (once for the stall, not per fill-in).
TEST(OutputPacing, AStalledDspThreadCostsItsBlocksButNotTheDelay) {
    rig r;
    r.run(2000, 1.0);
    const int64_t deadline_before = r.pacer.margin.deadline_us;
    const double before = r.delay_ms.back();
    const size_t heard_before = r.delay_ms.size();
    r.run(3000, 1.0, 2100, 2400);
    EXPECT_EQ(r.pacer.margin.grown, 1u);
    // The margin grew with the deadline, so that a fill-in finds as much queued as before.
    ASSERT_GT(r.pacer.margin.deadline_us, deadline_before);
    const double grown_ms = double(r.pacer.margin.deadline_us - deadline_before) / 1000.0;
    EXPECT_EQ(r.device.underflows, 0);
    const double period = 1000.0 * block_size / rate;
    EXPECT_NEAR(double(r.ctx.counters.output_repeats.load()), 300 / period, 2.0);
    EXPECT_GT(r.ctx.counters.output_dropped.load(), 0u);
    ASSERT_GT(r.delay_ms.size(), heard_before + 2);
    // The blocks heard after the stall (the last 100 of the 3 s) are at the new delay.
    ASSERT_GT(r.delay_ms.size(), heard_before + 100);
    for (size_t k = r.delay_ms.size() - 100; k < r.delay_ms.size(); ++k)
        ASSERT_NEAR(r.delay_ms[k], before + grown_ms, 1.5)
            << "block " << k - heard_before << " after";
    for (size_t k = 1; k < r.device.written.size(); ++k) {
        if (r.device.written[k] >= 1.0f) {
            ASSERT_GE(r.device.written[k], r.device.written[k - 1]) << "went back in time";
        }
    }
}

// Through a stall the queue stays where it was: after the first fill-in, which waits out the
// deadline, the fill-ins go out as the blocks would have. Waiting for each one held the
// queue lower by the deadline for the whole stall, and ran a device dry that a sound server
// left with little queued.
TEST(OutputPacing, AStallsFillInsKeepTheQueueOfBefore) {
    rig r;
    r.run(2000, 1.0);
    auto lowest = [&](double from_ms, double to_ms) {
        return *std::min_element(r.queue_ms.begin() + std::ptrdiff_t(from_ms),
                                 r.queue_ms.begin() + std::ptrdiff_t(to_ms));
    };
    const double steady = lowest(1000, 2000);
    const double deadline_ms = double(r.pacer.margin.deadline_us) / 1000.0;
    r.run(1000, 1.0, 2100, 2400);
    const double period = 1000.0 * block_size / rate;
    const double first_fill_in = period * std::ceil(2100 / period) + deadline_ms;
    EXPECT_GE(lowest(first_fill_in + 1, 2400), steady - 0.5);
    EXPECT_GE(lowest(2400, 3000), steady - 0.5);
    EXPECT_NEAR(double(r.ctx.counters.output_repeats.load()), 300 / period, 2.0);
}

// What a stalled DSP thread's backlog comes late by is the stall's, not a lesson: the newest
// block of it comes anything up to a block after its input, and a deadline learned from that
// held the margin from shrinking for minutes (and at its ceiling after the next small miss).
// The stall's own growth comes back down at the next step, as after any miss. Stalls ending
// at three phases of the input's period.
TEST(OutputPacing, AStallsBacklogTeachesTheMarginNothing) {
    const double period = 1000.0 * block_size / rate;
    for (const double after_input_ms : {2.0, 10.0, 18.0}) {
        rig r;
        r.run(2000, 1.0);
        const long needed_before = margin_needed(r.pacer.margin);
        const double stall_to = period * std::ceil(2400 / period) + after_input_ms;
        r.run(1000, 1.0, 2100, stall_to);
        ASSERT_EQ(r.pacer.margin.grown, 1u) << after_input_ms;
        EXPECT_LE(margin_needed(r.pacer.margin), needed_before + rate / 1000) << after_input_ms;
        const long grown_to = r.pacer.margin.frames;
        r.run(35000, 1.0);
        EXPECT_GE(r.pacer.margin.shrunk, 1u) << after_input_ms;
        EXPECT_LT(r.pacer.margin.frames, grown_to) << after_input_ms;
        EXPECT_EQ(r.device.underflows, 0) << after_input_ms;
    }
}

// A DSP thread a little late (within the deadline) costs nothing.
TEST(OutputPacing, ALittleLateIsStillOnTime) {
    rig r;
    r.run(3000, 0.9 * double(r.pacer.margin.deadline_us) / 1000);
    EXPECT_EQ(r.device.underflows, 0);
    EXPECT_EQ(r.ctx.counters.output_repeats.load(), 0u);
    EXPECT_EQ(r.ctx.counters.output_dropped.load(), 0u);
}

// An output clock 300 ppm off the input's, room told a period at a time as the sound
// servers' plugins do (periods of a block down to an eighth of one), with a block of room
// either way of the queue (a server's own buffer): minutes of it without the device running
// dry, filling up or a block dropped, the delay where it was. Without the correction it is
// a block off within a minute.
TEST(OutputDrift, AnOutputClockFastOrSlowIsFollowed) {
    for (const long period : {block_size, block_size / 2, block_size / 4, block_size / 8})
        for (const double speed : {1.0003, 0.9997, 1.0}) {
            SCOPED_TRACE(speed);
            SCOPED_TRACE(period);
            rig r;
            r.device.speed = speed;
            r.device.period = period;
            r.device.buffer = 4 * block_size;
            pacer_reset(r.pacer, rate, r.device.buffer, 0, latency_preference::balanced, 0);
            r.run(300000, 1.0);
            EXPECT_EQ(r.device.underflows, 0);
            EXPECT_EQ(r.ctx.counters.output_repeats.load(), 0u);
            EXPECT_EQ(r.ctx.counters.output_dropped.load(), 0u);
            const output_drift& d = r.pacer.drift;
            // Besides the drift, the queue comes down a frame at a time as the margin shrinks,
            // and up as it grows to what the plugin's takes (its periods) ask for.
            const uint64_t margin_shrink = uint64_t(r.pacer.margin.shrunk_frames);
            const uint64_t margin_growth = uint64_t(r.pacer.margin.grown_frames);
            if (speed > 1) {
                EXPECT_GT(d.stretched, 1000u);
            } else if (speed < 1) {
                EXPECT_GT(d.shrunk, 1000u + margin_shrink);
            } else {
                EXPECT_LT(d.stretched, margin_growth + 100u);
                EXPECT_LT(d.shrunk, margin_shrink + 100u);
                // What the watch holds is the true queue at the writes, not the plugin's.
                const size_t from = r.queued_at_write.size() / 2;
                double sum = 0;
                for (size_t k = from; k < r.queued_at_write.size(); ++k)
                    sum += r.queued_at_write[k];
                ASSERT_TRUE(d.referenced);
                EXPECT_NEAR(d.reference, sum / double(r.queued_at_write.size() - from), 100.0);
            }
            // The delay stays where the margin puts it (which comes down in steps while
            // there is room), once the queue has followed its growth in the first seconds.
            ASSERT_GT(r.delay_ms.size(), 10000u);
            const double band_ms = 1000.0 * drift_band_frames / rate;
            const size_t settled = 3000;  // blocks: a minute
            const double beyond = r.delay_ms[settled] - r.margin_ms[settled];
            for (size_t k = settled; k < r.delay_ms.size(); ++k)
                ASSERT_NEAR(r.delay_ms[k] - r.margin_ms[k], beyond, band_ms + 2.0) << k;
        }
}

// A block a frame longer or shorter starts and ends on the block's own frames and keeps a
// tone a tone.
TEST(OutputDrift, StretchedBlocksKeepTheirSound) {
    std::vector<float> in(2 * block_size), out(2 * (block_size + 1));
    const double w = 2 * M_PI * 1000.0 / rate;
    for (int k = 0; k < block_size; ++k) {
        in[2 * k] = float(std::sin(w * k));
        in[2 * k + 1] = float(std::cos(w * k));
    }
    for (const int stretch : {-1, 0, 1}) {
        SCOPED_TRACE(stretch);
        const long frames = stretch_block(in.data(), out.data(), stretch);
        ASSERT_EQ(frames, block_size + stretch);
        EXPECT_EQ(out[0], in[0]);
        EXPECT_NEAR(out[2 * (frames - 1) + 1], in[2 * (block_size - 1) + 1], 1e-6);
        const double step = double(block_size - 1) / double(frames - 1);
        for (long j = 0; j < frames; ++j) {
            ASSERT_NEAR(out[2 * j], std::sin(w * step * j), 1e-3) << j;
            ASSERT_NEAR(out[2 * j + 1], std::cos(w * step * j), 1e-3) << j;
        }
    }
}

// A block longer than the device's room: what fits goes at once, the rest as the room
// comes, before the next block; nothing is passed over for it.
TEST(OutputDrift, WhatTheRoomCannotTakeFollowsAsItComes) {
    struct small_device {
        long room_left = block_size - 100;
        std::vector<float> firsts;  // first sample of each write
        long room() const { return room_left; }
        int write(const float* frames, long count) {
            room_left -= count;
            firsts.push_back(frames[0]);
            return 0;
        }
    };
    rig r;
    small_device device;
    // Its buffer [frames]: a block queued at the start, and room for two blocks later with
    // some left queued.
    pacer_reset(r.pacer, rate, 4500, 0, latency_preference::balanced, 0);
    for (uint64_t serial = 1; serial <= 2; ++serial) {
        ++r.ctx.counters.blocks;
        pacer_input(r.pacer, serial, 0);
        audio_out_block& b = queue_back(r.signal->output);
        for (int k = 0; k < block_size; ++k) b.audio[k] = float(10000 * serial + k);
        b.gain = 1.0f;
        b.input_serial = serial;
        queue_publish(r.signal->output);
    }
    ASSERT_EQ(pace_output(r.pacer, r.ctx, device, 0, r.last.data()), 0);
    ASSERT_EQ(device.firsts.size(), 1u);
    EXPECT_EQ(r.pacer.tail_frames, 100);
    ASSERT_EQ(pace_output(r.pacer, r.ctx, device, 1000, r.last.data()), 0);
    EXPECT_EQ(device.firsts.size(), 1u);  // no room yet: nothing
    device.room_left = 2 * block_size;
    ASSERT_EQ(pace_output(r.pacer, r.ctx, device, 2000, r.last.data()), 0);
    ASSERT_EQ(device.firsts.size(), 3u);
    EXPECT_EQ(device.firsts[1], float(10000 + block_size - 100)) << "the rest of block 1";
    EXPECT_EQ(device.firsts[2], 20000.0f) << "then block 2";
    EXPECT_EQ(device.room_left, block_size - 100);
    EXPECT_EQ(r.ctx.counters.output_dropped.load(), 0u);
}
