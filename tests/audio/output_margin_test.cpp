// The margin the pacing keeps queued: learned from a simulated sound server that takes the
// output in chunks of 5 to 50 ms on its own clock, from blocks that come late and from a
// stream thread held up, grown at once after a miss, brought down over minutes.
#include "audio/output_margin.h"

#include <gtest/gtest.h>

#include "pacing_rig.h"

using namespace pacing_rig;

namespace {

// A rig whose device is a server taking `chunk_ms` at once, opened as the stream thread
// opens a sound server's device for `pref`.
void open_chunked(rig& r, double chunk_ms, latency_preference pref = latency_preference::balanced) {
    r.device.chunk = long(chunk_ms * rate / 1000);
    r.device.buffer = server_periods(pref) * block_size / 4;
    pacer_reset(r.pacer, rate, r.device.buffer, 0, pref, 0);
}

double frames_ms(long frames) {
    return 1000.0 * double(frames) / rate;
}

constexpr long ms_frames = rate / 1000;

long us_frames_for_test(int64_t us) {
    return long(us * rate / 1000000);
}

}  // namespace

// A server that takes its chunk at the start of each chunk's time needs that much queued
// then. Small chunks never run the device dry, and the margin comes down, in steps, to what
// they and the threads' timing need; a large one runs it dry once or twice while the margin
// learns it, never again in ten minutes after. 50 ms at 96 kHz needs more than the default
// allows: "safest".
TEST(OutputMargin, ChunksOf5To50MsAreLearned) {
    for (const double chunk_ms : {5.0, 10.0, 20.0, 50.0}) {
        SCOPED_TRACE(chunk_ms);
        rig r;
        open_chunked(r, chunk_ms,
                     chunk_ms < 50 ? latency_preference::balanced : latency_preference::safest);
        r.run(10000, 1.0);
        const uint64_t learning = r.ctx.counters.output_underflows.load();
        EXPECT_LE(learning, chunk_ms <= 10 ? 0u : 2u);
        r.run(590000, 1.0);
        EXPECT_EQ(r.ctx.counters.output_underflows.load(), learning);
        EXPECT_EQ(r.ctx.counters.output_repeats.load(), 0u);
        const output_margin& m = r.pacer.margin;
        EXPECT_EQ(m.take_frames, r.device.chunk);
        EXPECT_LE(m.frames, std::max(margin_needed(m), long(16 * ms_frames)) + ms_frames);
        if (chunk_ms <= 5) {
            EXPECT_GE(m.shrunk, 1u);
            EXPECT_LT(frames_ms(m.frames), 12.0);
        }
        // The delay follows the margin (the device's queue goes down a chunk at a time).
        EXPECT_NEAR(r.delay_ms.back() - r.margin_ms.back(), r.delay_ms[500] - r.margin_ms[500],
                    chunk_ms + 1.5);
    }
}

// The margin comes down only after half a minute without a miss, a quarter of its excess
// at a time (at least a millisecond), so it takes minutes; the queue follows it a frame a
// block, and the device never runs dry on the way.
TEST(OutputMargin, ItComesDownInMinutes) {
    rig r;
    open_chunked(r, 5);
    r.run(25000, 1.0);
    const long start = r.pacer.margin.frames;
    EXPECT_EQ(r.pacer.margin.shrunk, 0u);
    r.run(35000, 1.0);  // one step
    EXPECT_EQ(r.pacer.margin.shrunk, 1u);
    const long one_step = r.pacer.margin.frames;
    EXPECT_NEAR(double(start - one_step), std::max(double(start - margin_needed(r.pacer.margin)) / 4, double(ms_frames)), 2);
    r.run(240000, 1.0);
    EXPECT_LE(r.pacer.margin.frames, margin_needed(r.pacer.margin) + ms_frames);
    EXPECT_EQ(r.device.underflows, 0);
    // The queue came down with it (within the drift watch's band).
    const double band_ms = 1000.0 * drift_band_frames / rate;
    EXPECT_NEAR(r.delay_ms.back() - r.delay_ms[500], frames_ms(r.pacer.margin.frames - start), band_ms);
}

// A stream thread held for 100 ms runs the device dry: the margin grows at once (the silence
// put in fills up to the new margin) and the sound is back within a block of the end of the
// hold; the blocks after it play at the new margin, and the next dry-out finds it bigger.
TEST(OutputMargin, ADryOutGrowsItAtOnceAndCostsOnlyItself) {
    rig r;
    open_chunked(r, 5);
    r.run(10000, 1.0);
    const long before = r.pacer.margin.frames;
    const uint32_t grown_before = r.pacer.margin.grown;
    const double delay_before = r.delay_ms.back();
    r.stream_held_from = 10000;
    r.stream_held_to = 10100;
    const size_t heard_before = r.heard_at.size();
    const long silent_before = r.device.silent_frames;
    r.run(2000, 1.0);
    // The margin put in ahead of the newest block is the end of the one before it: sound.
    EXPECT_EQ(r.device.silent_frames, silent_before);
    EXPECT_EQ(r.device.underflows, 1);
    EXPECT_EQ(r.ctx.counters.output_underflows.load(), 1u);
    EXPECT_EQ(r.pacer.margin.grown, grown_before + 1);
    EXPECT_GE(r.pacer.margin.frames, before + before / 4);
    // The first block heard after the hold starts within a block of its end.
    size_t k = heard_before;
    while (k < r.heard_at.size() && r.heard_at[k] < 10100) ++k;
    ASSERT_LT(k, r.heard_at.size());
    const double block_ms = 1000.0 * block_size / rate;
    EXPECT_LT(r.heard_at[k] - 10100, block_ms);
    // From then on every block in turn, none lost (give or take a take of 5 ms), at the delay
    // of before and what the margin grew by: the blocks that waited while the thread was
    // held are not heard late, they are passed over.
    for (size_t j = k + 1; j < r.heard_at.size(); ++j)
        ASSERT_NEAR(r.heard_at[j] - r.heard_at[j - 1], block_ms, 5.0 + 1.5) << j - k;
    EXPECT_NEAR(r.delay_ms.back(), delay_before + frames_ms(r.pacer.margin.frames - before), 5.0 + 1.5);
}

// Blocks that come 20 ms late now and then (a DSP thread without real-time scheduling on a
// busy machine): the first one or two get fill-ins, which grow the deadline and the margin
// with it (the second time to what the late block that came after the first told); the
// rest are on time.
TEST(OutputMargin, LateBlocksAreCoveredAfterAMissOrTwo) {
    rig r;
    open_chunked(r, 5);
    for (uint64_t serial = 100; serial < 3000; serial += 90) r.late.push_back({serial, 20.0});
    r.run(60000, 1.0);
    EXPECT_GE(r.ctx.counters.output_repeats.load(), 1u);
    EXPECT_LE(r.ctx.counters.output_repeats.load(), 2u);
    EXPECT_EQ(r.device.underflows, 0);
    EXPECT_GT(r.pacer.margin.deadline_us, 20000);
}

// The ceiling of each preference holds whatever happens: a device that runs dry again and
// again (played faster than it is fed) grows the margin only up to it.
TEST(OutputMargin, EachPreferenceHasItsCeiling) {
    for (const auto [pref, blocks] : {std::pair{latency_preference::lowest, 0.5},
                                      std::pair{latency_preference::balanced, 1.5},
                                      std::pair{latency_preference::safest, 3.0}}) {
        SCOPED_TRACE(blocks);
        rig r;
        r.device.buffer = server_periods(pref) * block_size / 4;
        pacer_reset(r.pacer, rate, r.device.buffer, 0, pref, 0);
        r.device.speed = 1.3;
        r.run(5000, 1.0);
        EXPECT_GT(r.device.underflows, 3);
        EXPECT_EQ(r.pacer.margin.frames, long(blocks * block_size));
        EXPECT_EQ(r.pacer.margin.ceiling, long(blocks * block_size));
    }
}

// A stream thread that woke 25 ms late now and then (a host that takes the machine's cores
// away) asks for more margin than the ceiling allows; what there is goes to the deadline
// first: a block a few milliseconds late is still heard, not replaced.
TEST(OutputMargin, AStallingMachineDoesNotSqueezeTheDeadline) {
    output_margin m;
    margin_reset(m, rate, latency_preference::balanced, 16 * block_size / 4, 0);
    margin_take(m, 512, 1000, 1000);
    margin_block_out(m, 3000, 2000);
    margin_woke_late(m, 25000, 3000);
    margin_ran_dry(m, 4000);
    EXPECT_EQ(m.frames, m.ceiling);
    EXPECT_GE(m.deadline_us, 3000 * 3 / 2 + 500);
    // And so after the margin comes down.
    margin_measured(m, m.ceiling);
    margin_shrink(m, 4000 + shrink_interval_us);
    EXPECT_GE(m.deadline_us, 3000 * 3 / 2 + 500);
}

// A server that takes 5 ms at once but 20 ms once a minute (a reader of its monitor catching
// up): the margin remembers that take for the stream's life, and a dry-out with the stream
// thread on time leaves a floor, so the device runs dry at most once in ten minutes, however
// far the margin came down before. The floor is not left by a dry-out that a stall caused.
TEST(OutputMargin, ARareLargeTakeIsNotForgotten) {
    rig r;
    open_chunked(r, 5);
    r.device.big_chunk = 20 * ms_frames;
    r.device.big_every = 12000;  // 5-ms takes: once a minute
    r.run(600000, 1.0);
    EXPECT_LE(r.device.underflows, 1);
    EXPECT_EQ(r.ctx.counters.output_repeats.load(), 0u);
    const output_margin& m = r.pacer.margin;
    // The queue at the writes covers the large take; what the margin needs is kept.
    EXPECT_GE(m.frames, 20 * ms_frames);
    EXPECT_EQ(m.take_frames, 20 * ms_frames);
    EXPECT_GE(m.floor_frames, 20 * ms_frames + us_frames_for_test(min_deadline_us));

    rig held;
    open_chunked(held, 5);
    held.run(10000, 1.0);
    held.stream_held_from = 10000;
    held.stream_held_to = 10100;
    held.run(290000, 1.0);
    EXPECT_EQ(held.device.underflows, 1);
    EXPECT_EQ(held.pacer.margin.floor_frames, 0);
    EXPECT_LE(held.pacer.margin.frames, margin_needed(held.pacer.margin) + ms_frames);
}

// A take that leaves less queued than a late block and a late wake-up need grows the margin
// without a miss, by what was missing (a PulseAudio sink read in 20 ms chunks takes 10.7 ms
// at once now and then). A server that takes as much but keeps plenty queued after it
// (PipeWire's pulse service, whose graph runs a 20 ms quantum) is left alone: the delay is
// not raised for nothing. Until the queue has followed a growth, a frame a block, what the
// takes leave asks for nothing more; the ceiling holds.
TEST(OutputMargin, ATakeThatLeavesTooLittleGrowsItWithoutAMiss) {
    const long need_left = us_frames_for_test(min_deadline_us + min_guard_us);
    output_margin m;
    margin_reset(m, rate, latency_preference::balanced, 16 * block_size / 4, 0);
    margin_measured(m, 14 * ms_frames);
    int64_t now = 1000;
    margin_take(m, 2048, 11 * ms_frames, now);  // 21.3 ms taken, 11 ms left
    EXPECT_EQ(margin_grow(m, now += 1000), 0);
    // The first deadline is half the first margin, a guess: what is left is measured
    // against the least deadline, not against it.
    margin_take(m, 1024, 3 * ms_frames, now += 1000);
    EXPECT_EQ(margin_grow(m, now += 1000), need_left - 3 * ms_frames);
    EXPECT_EQ(m.frames, 14 * ms_frames + need_left - 3 * ms_frames);
    EXPECT_EQ(m.grown, 1u);
    // The queue is still on its way up: the same take tells nothing new.
    const long grown = m.frames;
    margin_take(m, 1024, 3 * ms_frames, now += 1000);
    EXPECT_EQ(margin_grow(m, now += 1000), 0);
    // Once it is there, a take that leaves enough asks for nothing, one that leaves too
    // little for more.
    now += frames_us(block_size * (grown - 14 * ms_frames), rate);
    margin_take(m, 1024, need_left, now);
    EXPECT_EQ(margin_grow(m, now += 1000), 0);
    margin_take(m, 1024, ms_frames, now += 1000);
    EXPECT_EQ(margin_grow(m, now += 1000), need_left - ms_frames);
    // However little is left, no more than the ceiling.
    now += 60000000;
    margin_measured(m, m.ceiling - ms_frames);
    margin_take(m, 1024, 0, now);
    margin_grow(m, now += 1000);
    EXPECT_EQ(m.frames, m.ceiling);
}

// The pacing carries a growth without a miss out by writing blocks a frame longer until
// the queue is there: the delay rises by the growth, no silence is put in and no block is
// passed over.
TEST(OutputMargin, AGrowthWithoutAMissIsStretchedIn) {
    rig r;
    open_chunked(r, 5);
    r.run(10000, 1.0);
    ASSERT_TRUE(r.pacer.drift.referenced);
    const double delay_before = r.delay_ms.back();
    const long silent = r.device.silent_frames;
    const uint64_t stretched = r.pacer.drift.stretched;
    const long before = r.pacer.margin.frames;
    margin_take(r.pacer.margin, 480, 0, int64_t(r.now * 1000));  // a take that left nothing
    r.run(20000, 1.0);
    const long grown = r.pacer.margin.frames - before;
    ASSERT_GE(grown, 5 * ms_frames);
    EXPECT_GE(r.pacer.drift.stretched - stretched, uint64_t(grown) - 20);
    EXPECT_NEAR(r.delay_ms.back() - delay_before, frames_ms(grown), 1000.0 * drift_band_frames / rate);
    EXPECT_EQ(r.device.silent_frames, silent);
    EXPECT_EQ(r.device.underflows, 0);
    EXPECT_EQ(r.ctx.counters.output_dropped.load(), 0u);
}

// The same rare 20 ms take, but each time in a second in which a virtual machine's host
// starved the machine (the CPU monitor says so within a second): the server held by the
// host took a large chunk when it ran again. That is the host's, not the server's pattern:
// neither the take nor the dry-out is kept for the stream's life, and the margin comes down
// again as it does after any miss, instead of staying up for good.
TEST(OutputMargin, WhatAStarvedHostCausedIsNotKept) {
    rig r;
    relaxed<int64_t> starved{INT64_MIN};
    r.ctx.host_starved_us = &starved;
    open_chunked(r, 5);
    r.device.big_chunk = 20 * ms_frames;
    r.device.big_every = 12000;  // 5-ms takes: once a minute
    for (int second = 0; second < 600; ++second) {
        const long takes = r.device.takes;
        r.run(1000, 1.0);
        if (takes / r.device.big_every != r.device.takes / r.device.big_every)
            starved = int64_t(r.now * 1000);
    }
    // Four minutes on without such a take: what was seen lately is forgotten, as always.
    r.device.big_every = 0;
    r.run(240000, 1.0);
    const output_margin& m = r.pacer.margin;
    EXPECT_GE(r.device.underflows, 1);
    EXPECT_EQ(m.floor_frames, 0);
    EXPECT_LT(m.take_frames, 20 * ms_frames);
    EXPECT_LT(frames_ms(m.frames), 16.0);  // and still on its way down
}
