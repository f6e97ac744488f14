#include "audio/output_margin.h"

#include <algorithm>

#include "audio/input_wait.h"
#include "dsp/sizes.h"

namespace {

constexpr long first_take_frames = block_size / 4;  // the period the stream asks for
constexpr long device_ahead_room = block_size / 2;  // the pacing's "ahead" room (output_pacing.h)
constexpr int64_t stall_memory_us = 500000;  // [us] a dry-out this soon after a stall is its cost

long us_frames(int64_t us, int32_t rate) {
    return long(us * rate / 1000000);
}

template <class T>
T peak(const T (&two)[2]) {
    return std::max(two[0], two[1]);
}

bool host_starved_since(const output_margin& m, int64_t at_us) {
    return m.host_starved_us != INT64_MIN && m.host_starved_us >= at_us - starved_before_us;
}

void hold_lesson(pending_lesson& p, long frames, int64_t now_us) {
    p.frames = std::max(p.frames, frames);
    p.at_us = now_us;
}

// Keeps a held lesson in `kept` once it is known whether the host starved the machine when
// it came, and drops it if it did.
void settle_lesson(const output_margin& m, pending_lesson& p, long& kept, int64_t now_us) {
    if (p.at_us < 0 || now_us - p.at_us < lesson_settle_us) return;
    if (!host_starved_since(m, p.at_us)) kept = std::max(kept, p.frames);
    p = {};
}

// A new window every late_window_us: the peaks of the one before are kept one more.
void roll_window(output_margin& m, int64_t now_us) {
    settle_lesson(m, m.floor_pending, m.floor_frames, now_us);
    settle_lesson(m, m.take_pending, m.take_life_frames, now_us);
    if (now_us - m.window_from_us < late_window_us) return;
    m.window_from_us = now_us;
    m.age_peak_us[1] = m.age_peak_us[0];
    m.age_peak_us[0] = 0;
    m.wake_peak_us[1] = m.wake_peak_us[0];
    m.wake_peak_us[0] = 0;
    m.takes_peak[1] = m.takes_peak[0];
    m.takes_peak[0] = 0;
    m.left_low[1] = m.left_low[0];
    m.left_low[0] = -1;
    m.want_peak[1] = m.want_peak[0];
    m.want_peak[0] = 0;
    m.take_frames = std::max(peak(m.takes_peak) > 0 ? peak(m.takes_peak) : first_take_frames,
                             m.take_life_frames);
}

// A thread held longer than the largest margin allowed is a stall that no margin covers:
// it costs what it costs, and is not what the margin learns from.
bool beyond_reach(const output_margin& m, int64_t late_us) {
    return late_us > frames_us(m.ceiling, m.rate);
}

long guard_frames(const output_margin& m) {
    return us_frames(std::max(min_guard_us, peak(m.wake_peak_us) * 5 / 4), m.rate);
}

int64_t learned_deadline_us(const output_margin& m) {
    return std::max(min_deadline_us, peak(m.age_peak_us) * 3 / 2 + 500);
}

// [frames] what must be left queued after a take: a block as late as the deadline learned
// (not beyond the one in force: late blocks grow that at a miss, and the first deadline,
// half the first margin, is no lesson) and a stream thread as late as lately.
long left_needed(const output_margin& m) {
    return us_frames(std::min(m.deadline_us, learned_deadline_us(m)), m.rate) + guard_frames(m);
}

// [us] the latest deadline the margin `frames` leaves room for (at least a millisecond). The
// deadline comes first: a block later than it is a glitch for certain, while the guard is
// for what may happen. So the room is what a take and the smallest guard leave, however
// late the stream thread woke lately: on a machine that stalls now and then (a host that
// takes its cores away), a guard learned from that would leave no room for the deadline,
// and every block a little late would be replaced.
int64_t deadline_room_us(const output_margin& m, long frames) {
    return std::max<int64_t>(1000, frames_us(frames - m.take_frames, m.rate) - min_guard_us);
}

}  // namespace

long margin_ceiling(latency_preference pref, long buffer_frames) {
    const long wanted = pref == latency_preference::lowest   ? long(block_size / 2)
                        : pref == latency_preference::safest ? 3 * block_size
                                                             : 3 * block_size / 2;
    return std::max<long>(block_size / 4, std::min(wanted, buffer_frames - block_size - device_ahead_room));
}

void margin_reset(output_margin& m, int32_t rate, latency_preference pref, long buffer_frames,
                  int64_t now_us) {
    m = output_margin{};
    m.rate = rate;
    m.ceiling = margin_ceiling(pref, buffer_frames);
    const long start = pref == latency_preference::safest
                           ? long(block_size)
                           : std::max<long>(us_frames(start_margin_us, rate), block_size / 2);
    m.frames = std::min(m.ceiling, start);
    m.deadline_us = frames_us(m.frames, rate) / 2;
    m.take_frames = first_take_frames;
    m.window_from_us = now_us;
    m.calm_since_us = now_us;
}

void margin_block_out(output_margin& m, int64_t age_us, int64_t now_us) {
    roll_window(m, now_us);
    if (beyond_reach(m, age_us)) return;
    m.age_peak_us[0] = std::max(m.age_peak_us[0], age_us);
}

void margin_woke_late(output_margin& m, int64_t late_us, int64_t now_us) {
    roll_window(m, now_us);
    if (beyond_reach(m, late_us)) {
        m.stalled_us = now_us;
        return;
    }
    m.wake_peak_us[0] = std::max(m.wake_peak_us[0], late_us);
}

long margin_left_low(const output_margin& m) {
    if (m.left_low[0] < 0 || m.left_low[1] < 0) return std::max(m.left_low[0], m.left_low[1]);
    return std::min(m.left_low[0], m.left_low[1]);
}

void margin_take(output_margin& m, long frames, long left, int64_t now_us) {
    roll_window(m, now_us);
    if (m.left_low[0] < 0 || left < m.left_low[0]) m.left_low[0] = std::max(0L, left);
    if (now_us >= m.want_from_us)
        m.want_peak[0] = std::max(m.want_peak[0], m.frames + left_needed(m) - left);
    m.takes_peak[0] = std::max(m.takes_peak[0], frames);
    if (frames <= m.ceiling && frames > std::max(m.take_life_frames, m.take_pending.frames))
        hold_lesson(m.take_pending, frames, now_us);
    m.take_frames = std::max(peak(m.takes_peak), m.take_life_frames);
}

void margin_measured(output_margin& m, long frames) {
    m.frames = frames;
}

long margin_needed(const output_margin& m) {
    return m.take_frames + us_frames(learned_deadline_us(m), m.rate) + guard_frames(m);
}

long margin_missed_deadline(output_margin& m, int64_t now_us) {
    m.calm_since_us = now_us;
    // The margin grows with the deadline, so a fill-in finds as much queued as before; at
    // the ceiling the deadline may still take what the guard held beyond its least.
    const int64_t wanted = std::max(m.deadline_us * 3 / 2, learned_deadline_us(m));
    const long grew =
        std::clamp(us_frames(wanted - m.deadline_us, m.rate), 0L, std::max(0L, m.ceiling - m.frames));
    m.frames += grew;
    const int64_t deadline = std::max(m.deadline_us + frames_us(grew, m.rate),
                                      std::min(wanted, deadline_room_us(m, m.frames)));
    if (grew == 0 && deadline <= m.deadline_us) return 0;
    m.deadline_us = deadline;
    ++m.grown;
    return grew;
}

void margin_ran_dry(output_margin& m, int64_t now_us) {
    m.calm_since_us = now_us;
    const long frames = std::min(
        m.ceiling, std::max(margin_needed(m),
                            m.frames + std::max(m.frames / 4, us_frames(min_step_us, m.rate))));
    // The stream thread on time: the server took more than was queued, and will again.
    if (m.stalled_us < 0 || now_us - m.stalled_us > stall_memory_us)
        hold_lesson(m.floor_pending, frames, now_us);
    if (frames <= m.frames) return;
    m.frames = frames;
    m.deadline_us = std::min(deadline_room_us(m, frames), std::max(m.deadline_us, learned_deadline_us(m)));
    ++m.grown;
}

long margin_shrink(output_margin& m, int64_t now_us) {
    roll_window(m, now_us);
    if (now_us - m.calm_since_us < shrink_interval_us) return 0;
    m.calm_since_us = now_us;
    const long need =
        std::min(m.ceiling, std::max({margin_needed(m), m.floor_frames, peak(m.want_peak)}));
    if (m.frames <= need + us_frames(min_step_us, m.rate) / 2) return 0;
    const long step = std::min(m.frames - need, std::max((m.frames - need) / 4, us_frames(min_step_us, m.rate)));
    m.frames -= step;
    m.shrunk_frames += step;
    m.deadline_us = std::min(learned_deadline_us(m), deadline_room_us(m, m.frames));
    ++m.shrunk;
    return step;
}

long margin_grow(output_margin& m, int64_t now_us) {
    roll_window(m, now_us);
    const long need = std::min(m.ceiling, std::max(m.floor_frames, peak(m.want_peak)));
    if (need - m.frames < us_frames(min_step_us, m.rate) / 2) return 0;
    const long step = need - m.frames;
    m.frames = need;
    m.grown_frames += step;
    ++m.grown;
    // The queue follows a frame a block: until it is there, what the takes leave tells
    // nothing new (it would ask for the growth again).
    m.want_peak[0] = m.want_peak[1] = 0;
    m.want_from_us = now_us + frames_us(step * block_size, m.rate);
    return step;
}
