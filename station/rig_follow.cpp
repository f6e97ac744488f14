/*
 * Ties the rig link to the receiver once per GUI frame through follow_rig. On each new connection
 * it resets what was told to the rig and applies the input reversal; then, depending on the role,
 * it either follows the rig's frequency or tells the rig the centre frequency. The link's seen
 * record holds what this side has already taken or sent, so each reading or centre change is acted
 * on only once. rig_to_tuning starts a retune, which follow completes once the link reports the
 * ask done.
 */
#include "station/rig_follow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "receiver/parameters.h"
#include "receiver/tuning.h"

namespace {

constexpr const char* rig_caption = "rig";

// The local oscillator to `hz` [Hz]; true when it moved.
bool follow_frequency(receiver& r, int64_t hz) {
    const int32_t before = r.values.center_frequency_Hz;
    constexpr int64_t top = std::numeric_limits<int32_t>::max();
    // The frequency is clamped to 0 .. INT32_MAX Hz to fit the centre field; the result is
    // compared with the centre from before, so a request that leaves the same centre counts as no
    // change.
    return set_center_frequency(r, int32_t(std::clamp<int64_t>(hz, 0, top))) != before;
}

bool reached(uint32_t done, uint32_t ask) {
    // Serial numbers are compared through a signed difference, so the count may wrap: done 2
    // against ask 0xFFFFFFFF gives 3, which counts as reached.
    return int32_t(done - ask) >= 0;
}

bool follow(rig_link& k, receiver& r, const station_settings& st) {
    link_seen& seen = k.seen;
    const uint32_t done = k.asks_done.load();  // before the reading: it is at least as new
    const rig_reading now = read_rig(k);
    bool changed = false;
    if (now.hz >= 0 && now.serial != seen.serial) {
        seen.serial = now.serial;
        changed = follow_frequency(r, now.hz + st.if_offset_hz);
    }
    if (seen.retune_pending && reached(done, seen.retune_ask)) {
        seen.retune_pending = false;
        tune_to_frequency(r, seen.retune_hz);
        changed = true;
    }
    return changed;
}

void tell_center(rig_link& k, const receiver& r, const station_settings& st) {
    const int64_t center = r.values.center_frequency_Hz;
    if (center == k.seen.center_told) return;
    k.seen.center_told = center;
    const int64_t rig_hz = center - st.if_offset_hz;
    // A centre at or below the IF offset gives no positive rig frequency, so nothing is sent.
    if (rig_hz > 0) ask_rig_frequency(k, rig_hz);
}

}  // namespace

bool follow_rig(rig_link& k, receiver& r, const station_settings& st) {
    if (st.role == link_role::off) return false;
    const bool connected = k.state.load() == link_state::connected;
    bool changed = false;
    const uint32_t connects = k.connects.load();
    if (connected && connects != k.seen.connects) {
        k.seen.connects = connects;
        // Setting -1 forces the centre to be told to the rig again after each reconnect.
        k.seen.center_told = -1;
        changed = r.record.reverse_input != (st.flip ? 1 : 0);
        set_reverse_input(r, st.flip);
    }
    if (st.role == link_role::follow) changed = follow(k, r, st) || changed;
    if (st.role == link_role::tune && connected) tell_center(k, r, st);
    return changed;
}

outcome rig_to_tuning(rig_link& k, receiver& r, const station_settings& st) {
    if (st.role != link_role::follow)
        return refused("the rig link does not follow the rig", rig_caption);
    if (k.state.load() != link_state::connected) return refused("rig: not connected", rig_caption);
    const double hz = tuned_frequency(r);
    k.seen.retune_hz = hz;
    k.seen.retune_ask = ask_rig_frequency(k, std::llround(hz));
    k.seen.retune_pending = true;
    return done();
}
