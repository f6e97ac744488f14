/*
 * Runs the rig connection on a thread of its own. run steps a link_machine through connecting,
 * connected and lost: it opens the rig through Hamlib, reads its frequency every rig_read_ms and
 * retries after a loss. The GUI thread talks to it through the rig_link's atomics and its lock.
 * ask_rig_frequency posts a frequency and wakes the thread; serve sets that frequency and stores
 * asks_done; publish_frequency bumps serial when the read frequency changes; read_rig and
 * rig_status read the results. start_rig_link stops any running thread before it starts a new one.
 */
#include "station/rig_link.h"

#include <hamlib/rig.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/steady_clock.h"
#include "station/hamlib_setup.h"
#include "station/tcp_probe.h"

namespace {

// The state and its line to the window, copied together.
void publish(rig_link& k, link_state s, const link_names& n) {
    std::string text = link_report(s, n);
    // The text is built before the lock is taken, so the lock is held only while report and state
    // are stored together.
    std::lock_guard<std::mutex> g(k.lock);
    k.report = std::move(text);
    k.state.store(s);
}

void publish_frequency(rig_link& k, freq_t f) {
    const int64_t hz = std::llround(f);
    // Only a change in the whole-Hz frequency bumps serial, so follow_rig acts once per change
    // rather than once per read.
    if (hz == k.rig_hz.load()) return;
    k.rig_hz.store(hz);
    k.serial.fetch_add(1, std::memory_order_release);
}

bool stopping(rig_link& k) {
    std::lock_guard<std::mutex> g(k.lock);
    return k.stop_asked;
}

// Waits up to `ms` [ms] for a stop or, with `on_ask`, an ask not yet handled.
void rest(rig_link& k, int64_t ms, bool on_ask, uint32_t handled) {
    std::unique_lock<std::mutex> g(k.lock);
    // A negative wait, as when a retry time has already passed, becomes 0, so the loop goes on at
    // once.
    k.wake.wait_for(g, std::chrono::milliseconds(std::max<int64_t>(ms, 0)),
                    [&] { return k.stop_asked || (on_ask && k.asks.load() != handled); });
}

// A rig opened as the settings say, or nullptr with Hamlib's reason in `error`.
RIG* open_rig(const station_settings& st, std::string& error) {
    const rig_caps* caps = rig_get_caps(st.rig_model);
    if (!caps) {
        error = "Hamlib has no model " + std::to_string(st.rig_model);
        return nullptr;
    }
    // For a network rig with a device given, a TCP probe runs first; when its text is not empty,
    // that text is the error and no rig is made.
    if (caps->port_type == RIG_PORT_NETWORK && !st.rig_device.empty()) {
        error = probe_tcp(st.rig_device, rig_timeout_ms);
        if (!error.empty()) return nullptr;
    }
    // Setup and open run under hamlib_lock, because Hamlib's error texts come from buffers that
    // every rig shares.
    std::lock_guard<std::mutex> g(hamlib_lock());
    RIG* rig = rig_init(st.rig_model);
    if (!rig) {
        error = "Hamlib could not set up model " + std::to_string(st.rig_model);
        return nullptr;
    }
    hamlib_port_t& port = rig->state.rigport;
    if (!st.rig_device.empty()) {
        // The device is cut to fit pathname and always ends with a terminator.
        std::strncpy(port.pathname, st.rig_device.c_str(), sizeof port.pathname - 1);
        port.pathname[sizeof port.pathname - 1] = '\0';
    }
    if (st.rig_speed > 0) port.parm.serial.rate = st.rig_speed;
    port.timeout = rig_timeout_ms;
    port.retry = rig_retries;
    rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);  // every read asks the rig
    const int rc = rig_open(rig);
    if (rc != RIG_OK) {
        error = hamlib_error(rc);
        // A failed open still frees what rig_init made.
        rig_cleanup(rig);
        return nullptr;
    }
    error.clear();
    return rig;
}

void close_rig(RIG*& rig) {
    if (!rig) return;
    std::lock_guard<std::mutex> g(hamlib_lock());
    rig_close(rig);
    rig_cleanup(rig);
    rig = nullptr;
}

// Sets an ask not yet handled, reads the frequency; returns false with Hamlib's reason
// when the read failed.
bool serve(rig_link& k, RIG* rig, uint32_t& handled, std::string& error) {
    const uint32_t ask = k.asks.load();
    std::lock_guard<std::mutex> g(hamlib_lock());
    // The ask count is read once, before the Hamlib lock; an ask posted after that waits for the
    // next pass, because handled is set only to this value.
    if (ask != handled) rig_set_freq(rig, RIG_VFO_CURR, freq_t(k.asked_hz.load()));
    freq_t f = 0;
    const int rc = rig_get_freq(rig, RIG_VFO_CURR, &f);
    if (rc == RIG_OK) publish_frequency(k, f);
    // asks_done is stored after the read is published, so once follow sees the ask done, the
    // frequency it reads comes from after the set.
    if (ask != handled) k.asks_done.store(ask);
    handled = ask;
    if (rc != RIG_OK) error = hamlib_error(rc);
    return rc == RIG_OK;
}

void run(rig_link& k) {
    const station_settings& st = k.settings;
    const rig_caps* caps = rig_get_caps(st.rig_model);
    link_names names{
        caps && caps->model_name ? caps->model_name : "model", st.rig_model, st.rig_device, {}};
    link_machine m;
    RIG* rig = nullptr;
    // Asks made before the thread started count as handled, so no earlier frequency is set when
    // the rig connects.
    uint32_t handled = k.asks.load();
    step(m, link_event::started, steady_now_ms());
    publish(k, m.state, names);
    while (!stopping(k)) {
        if (m.state == link_state::connecting) {
            rig = open_rig(st, names.error);
            if (rig) k.connects.fetch_add(1);
            step(m, rig ? link_event::opened : link_event::open_failed, steady_now_ms());
            publish(k, m.state, names);
        } else if (m.state == link_state::connected) {
            const bool ok = serve(k, rig, handled, names.error);
            // When step returns true, the rig is closed and the new state published; otherwise the
            // thread rests for rig_read_ms, woken early by a stop or a new ask.
            if (step(m, ok ? link_event::read_ok : link_event::read_failed, steady_now_ms())) {
                close_rig(rig);
                publish(k, m.state, names);
            } else {
                rest(k, rig_read_ms, true, handled);
            }
        } else if (m.state == link_state::lost) {
            rest(k, m.retry_at_ms - steady_now_ms(), false, handled);
            if (step(m, link_event::retry_due, steady_now_ms())) publish(k, m.state, names);
        } else {
            // Any other state ends the loop, and the rig is closed below.
            break;
        }
    }
    close_rig(rig);
    step(m, link_event::stopped, steady_now_ms());
    publish(k, m.state, names);
}

}  // namespace

void start_rig_link(rig_link& k, const station_settings& st) {
    stop_rig_link(k);
    k.settings = st;
    {
        std::lock_guard<std::mutex> g(k.lock);
        k.stop_asked = false;
    }
    // With the role off, no thread is started, and stop_asked is already cleared for a later
    // start.
    if (st.role == link_role::off) return;
    prepare_hamlib();
    k.thread = std::thread(run, std::ref(k));
}

void stop_rig_link(rig_link& k) {
    {
        std::lock_guard<std::mutex> g(k.lock);
        k.stop_asked = true;
    }
    k.wake.notify_all();
    if (k.thread.joinable()) k.thread.join();  // the thread reports "off" as it ends
}

rig_reading read_rig(const rig_link& k) {
    rig_reading r;
    r.serial = k.serial.load(std::memory_order_acquire);
    r.hz = k.rig_hz.load();
    return r;
}

uint32_t ask_rig_frequency(rig_link& k, int64_t hz) {
    k.asked_hz.store(hz);
    uint32_t n = 0;
    {
        std::lock_guard<std::mutex> g(k.lock);
        // The ask count changes under the lock, so a thread in rest either sees the new count in
        // its predicate or is woken by the notify below.
        n = k.asks.fetch_add(1) + 1;
    }
    k.wake.notify_all();
    return n;
}

link_status rig_status(rig_link& k) {
    std::lock_guard<std::mutex> g(k.lock);
    return {k.state.load(), k.report};
}
