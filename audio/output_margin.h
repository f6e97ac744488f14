#pragma once
// How much the pacing keeps queued on a sound server's device ahead of each block, and how
// long it waits for a late block before its slot gets a fill-in: learned from the running
// stream, not fixed per rate, since a desktop's server and its other clients take the
// output in whatever chunks they choose and a thread is late by whatever the machine does.
//
// The queue just before a block goes out is the margin: the drift watch measures it (the
// true queue at the writes, output_drift.h), and the margin is what it measured, once it
// has; before, what the pacing put in. A block that comes L late leaves
// margin - L queued when it goes out; a slot whose block is later than the deadline gets a
// fill-in then, leaving margin - deadline. What is left must cover the largest chunk the
// server takes at once (a take, as the drift watch dates it) and how late the stream thread
// itself wakes (guard). So
//     margin = take + deadline + guard,
//     deadline = 1.5 x the latest a block went out lately + 0.5 ms, at least min_deadline_us,
//     guard = 1.25 x the latest the stream thread woke lately, at least min_guard_us,
// "lately" being the last one to two minutes (late_window_us). A thread late by more than
// the ceiling (below) was stalled, and no margin covers that: it is not learned from.
// Takes are remembered longer: a server that mostly takes 5 ms may take 20 ms once in a few
// minutes (a reader of its monitor catching up), and a margin that forgot it runs dry then.
// So the take is the largest of the stream's life (within the ceiling), and a dry-out that
// was not a stall (the stream thread on time) leaves a floor the margin never shrinks below.
// Both are kept only once the receiver's CPU monitor has had its second to tell whether a
// virtual machine's host starved the machine then (host_starved_us): a server held by the
// host takes a large chunk when it runs again, and a device runs dry, whatever the margin;
// that is the host's, not the server's pattern, and is not remembered for the stream's life.
//
// The margin starts where a fixed margin used to be (16 ms, at least half a block; a block
// for "safest"; never above the ceiling), grows at
// once after a miss (a fill-in: the deadline grows by half; the device ran dry: the margin
// grows by a quarter, at least min_step_us), grows without a miss as soon as a take leaves
// less queued than a late block and a late wake-up would need (the deadline and the guard:
// the margin at that take, plus what was missing), and shrinks slowly while there is room: after
// every shrink_interval_us without a miss, by a quarter of what it holds beyond what it
// needs (at least min_step_us), so it takes minutes to come down. It never goes above the
// ceiling that the user's latency preference sets, nor above what the device's buffer holds.
//
// The pacing applies a change: growth at the miss itself (more silence after a dry-out,
// more of the fill-in's block after a fill-in), growth without a miss and shrinking through
// the drift watch, which writes blocks a frame longer or shorter until the queue is there
// (output_drift.h): no sound is put in or left out for them. All functions run
// on the stream thread; none allocates, locks or waits.
#include <cstdint>

enum class latency_preference : uint8_t {
    lowest,    // ceiling half a block: the least delay, a glitch where that is not enough
    balanced,  // ceiling a block and a half (the default): the delay stays within 3 blocks
    safest,    // ceiling three blocks: a server that takes 50 ms at once at 96 kHz
};

// Periods of a quarter block that a sound server's device is opened with: its buffer must
// hold the margin, a block and half a block of room (the pacing's sign of being ahead).
constexpr int server_periods(latency_preference pref) {
    return pref == latency_preference::safest ? 24 : 16;
}

constexpr int64_t start_margin_us = 16000;   // [us] the first margin, at least half a block
constexpr int64_t min_deadline_us = 4000;    // [us]
constexpr int64_t min_guard_us = 2000;       // [us]
constexpr int64_t min_step_us = 1000;        // [us] of growth after a dry-out, of shrinking
constexpr int64_t shrink_interval_us = 30000000;  // [us] without a miss before a step down
constexpr int64_t late_window_us = 60000000;      // [us] peaks are kept one to two of these
constexpr int64_t lesson_settle_us = 1500000;     // [us] the CPU monitor's second, and some
constexpr int64_t starved_before_us = 1000000;    // [us] a starved second this long before a
                                                  // lesson, or later, makes it the host's

// A lesson kept for the stream's life, held until it is known whether the host starved the
// machine when it came.
struct pending_lesson {
    long frames = 0;     // [frames]
    int64_t at_us = -1;  // [us] when it came; -1: none pending
};

struct output_margin {
    int32_t rate = 96000;  // [Hz]
    long ceiling = 0;      // [frames] the most the margin may be
    long frames = 0;       // [frames] the margin now
    int64_t deadline_us = 0;
    long take_frames = 0;  // [frames] the largest take seen lately (a guess before one is)
    long takes_peak[2] = {};
    long left_low[2] = {-1, -1};  // [frames] the least queued right after a take, this window
                                  // and the last (-1: none dated)
    long want_peak[2] = {};       // [frames] the most margin what the takes left asked for
    int64_t want_from_us = 0;     // [us] what takes leave counts from then on
    long take_life_frames = 0;     // [frames] the largest take since the start, within reach
    long floor_frames = 0;         // [frames] a dry-out while on time grew the margin to this
    pending_lesson floor_pending;  // such a dry-out's floor, until it is settled
    pending_lesson take_pending;   // a take larger than the life's, until settled
    int64_t host_starved_us = INT64_MIN;  // [us] the end of the last second the host starved
                                          // the machine in (from the CPU monitor)
    int64_t stalled_us = -1;       // [us] when the stream thread last woke beyond reach
    int64_t age_peak_us[2] = {};   // [us] the latest a block went out: this window, the last
    int64_t wake_peak_us[2] = {};  // [us] the latest the stream thread woke
    int64_t window_from_us = 0;    // [us, steady clock] the start of this window
    int64_t calm_since_us = 0;     // [us] the last miss, or the last step down
    uint32_t grown = 0;            // times it grew, for the report and the tests
    uint32_t shrunk = 0;           // steps down
    long shrunk_frames = 0;        // [frames] by all of them
    long grown_frames = 0;         // [frames] grown without a miss, by all such steps
};

// [frames] the ceiling of a preference at `rate` for a device that holds buffer_frames.
long margin_ceiling(latency_preference pref, long buffer_frames);

// Starts over for a (re)opened stream at now_us.
void margin_reset(output_margin& m, int32_t rate, latency_preference pref, long buffer_frames,
                  int64_t now_us);

// The drift watch measured the queue at the writes: `frames` on average.
void margin_measured(output_margin& m, long frames);
// A finished block went out (or came, too late) age_us after its input came in.
void margin_block_out(output_margin& m, int64_t age_us, int64_t now_us);
// The stream thread woke late_us after the time it slept to.
void margin_woke_late(output_margin& m, int64_t late_us, int64_t now_us);
// The server took `frames` at once (a dated take), leaving `left` queued.
void margin_take(output_margin& m, long frames, long left, int64_t now_us);
// [frames] the least left queued right after a take lately; -1 when none was dated.
long margin_left_low(const output_margin& m);

// A slot needed a fill-in: the deadline and the margin grow. Returns the frames by which the
// margin grew, to be queued at once.
long margin_missed_deadline(output_margin& m, int64_t now_us);
// The device ran dry: the margin grows (the silence put in fills up to the new margin).
void margin_ran_dry(output_margin& m, int64_t now_us);
// [frames] by which the margin shrinks now (0 mostly); the queue is to come down by that.
long margin_shrink(output_margin& m, int64_t now_us);
// [frames] by which the margin grows now, without a miss, because a take lately left less
// queued than the deadline and the guard need; the queue is to come up by that.
long margin_grow(output_margin& m, int64_t now_us);

// [frames] the margin needs for what was seen lately.
long margin_needed(const output_margin& m);
