/*
 * Turns the link's events into state changes with a small state machine, and words each state for
 * the window. step ignores any event that does not fit the current state, so the thread may report
 * what happened without checking first; only stopped applies in every state.
 */
#include "station/rig_link_state.h"

namespace {

// Losing the rig clears the run of failures and schedules the next try retry_interval_ms on: lost
// at 10000 ms, retry_due starts connecting at 12000 ms or later.
void lose(link_machine& m, int64_t now_ms) {
    m.state = link_state::lost;
    m.failures = 0;
    m.retry_at_ms = now_ms + retry_interval_ms;
}

}  // namespace

bool step(link_machine& m, link_event e, int64_t now_ms) {
    const link_state before = m.state;
    switch (e) {
        case link_event::started:
            if (m.state == link_state::off) m.state = link_state::connecting;
            break;
        case link_event::opened:
            if (m.state == link_state::connecting) {
                m.state = link_state::connected;
                m.failures = 0;
            }
            break;
        case link_event::open_failed:
            if (m.state == link_state::connecting) lose(m, now_ms);
            break;
        case link_event::read_ok:
            if (m.state == link_state::connected) m.failures = 0;
            break;
        case link_event::read_failed:
            // Counts only while connected: with failures_to_lose at 3, the third failure in a row
            // loses the rig, and a read_ok in between starts the count again.
            if (m.state == link_state::connected && ++m.failures >= failures_to_lose)
                lose(m, now_ms);
            break;
        case link_event::retry_due:
            if (m.state == link_state::lost && now_ms >= m.retry_at_ms)
                m.state = link_state::connecting;
            break;
        case link_event::stopped:
            m = link_machine{};
            break;
    }
    // Only the state counts: a failure that merely raises the count returns false.
    return m.state != before;
}

std::string link_report(link_state s, const link_names& n) {
    // A rig without a port is named by its model, so the dummy reads "rig: connecting to Dummy".
    const std::string where = n.device.empty() ? n.model : n.device;
    switch (s) {
        case link_state::off:
            return "rig: off";
        case link_state::connecting:
            return "rig: connecting to " + where;
        case link_state::connected:
            return "rig: connected (" + n.model + ", Hamlib " + std::to_string(n.number) + ")";
        case link_state::lost:
            return "rig: no answer from " + where + (n.error.empty() ? "" : " (" + n.error + ")") +
                   "; trying again";
    }
    return {};
}

const char* link_state_name(link_state s) {
    switch (s) {
        case link_state::off:
            return "off";
        case link_state::connecting:
            return "connecting";
        case link_state::connected:
            return "connected";
        case link_state::lost:
            return "lost";
    }
    return "?";
}
