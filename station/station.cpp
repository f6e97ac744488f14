/*
 * Keeps the receiver's rig-control server and rig link in step with the station settings.
 * start_station reads the settings from the receiver's extra settings file and starts both.
 * change_station restarts only the part whose own fields differ, then writes the settings back.
 * serve_station runs between frames: the link follows the rig first, then queued server requests
 * are answered against the receiver and the resulting rig state is published. The two status
 * functions turn that state into lines for the window.
 */
#include "station/station.h"

#include <cstdio>

#include "station/rig_follow.h"

namespace {

// Stopping comes first so a changed port or address frees the old listener. The problem is cleared
// so no stale message outlives a restart. With the server off, it stays stopped and no problem is
// kept. A failed start is printed and kept, and the receiver runs on without the server.
void restart_server(station& st) {
    stop_rig_server(st.server);
    st.server_problem.clear();
    if (!st.settings.server_on) return;
    std::string error;
    if (!start_rig_server(st.server, st.settings.server_address, st.settings.server_port, error)) {
        st.server_problem = "the rig-control server cannot listen on " + error;
        std::fprintf(stderr, "tolvan: %s\n", st.server_problem.c_str());
    }
}

void restart_link(station& st) {
    stop_rig_link(st.link);
    // Reset before the new start, so nothing from the previous link carries into it.
    st.link.seen = {};
    start_rig_link(st.link, st.settings);
}

bool same_server(const station_settings& a, const station_settings& b) {
    return a.server_on == b.server_on && a.server_port == b.server_port &&
           a.server_address == b.server_address;
}

// Only these six fields restart the link; changing only the port, for example, restarts the server
// and leaves the link running.
bool same_link(const station_settings& a, const station_settings& b) {
    return a.role == b.role && a.rig_model == b.rig_model && a.rig_device == b.rig_device &&
           a.rig_speed == b.rig_speed && a.if_offset_hz == b.if_offset_hz && a.flip == b.flip;
}

}  // namespace

void start_station(station& st, receiver& r) {
    std::vector<settings_problem> problems;
    st.settings = read_station_settings(r.more, problems);
    for (const settings_problem& p : problems)
        std::fprintf(stderr, "tolvan: %s:%d: %s\n", more_settings_file, p.line, p.what.c_str());
    restart_server(st);
    restart_link(st);
}

void stop_station(station& st) {
    stop_rig_server(st.server);
    stop_rig_link(st.link);
}

outcome change_station(station& st, receiver& r, const station_settings& chosen) {
    // A copy, because st.settings is overwritten next and both restart helpers read st.settings,
    // so it must hold the new choice before they run.
    const station_settings before = st.settings;
    st.settings = chosen;
    if (!same_server(before, chosen)) restart_server(st);
    if (!same_link(before, chosen)) restart_link(st);
    // Restarts happen before the file step, so a failed read or write still leaves the chosen
    // settings in force.
    write_station_settings(r.more, chosen);
    if (r.more.read_failed)
        return failed(
            std::string(more_settings_file) + " was not read, so it is not written either", "");
    if (!save_more_settings(r.more)) return failed("fail to write file", "file error");
    return done();
}

bool serve_station(station& st, receiver& r, double (*strength_db)(void*), void* context) {
    rig_answer_context c{strength_db, context, false};
    // The receiver's oscillator may be moved only while the rig is the front end and actually
    // connected.
    c.may_move_oscillator =
        st.settings.role == link_role::tune && st.link.state == link_state::connected;
    bool changed = follow_rig(st.link, r, st.settings);
    serve_rig_requests(st.server, [&](const rig_request& q) {
        // Once changed is true, changes_nothing is no longer consulted, but every request is still
        // answered.
        changed = changed || !changes_nothing(q.command);
        return answer_rig_request(r, q, c);
    });
    // Published after the requests, so the state includes what they changed.
    publish_rig_state(st.server, current_rig_state(r, c));
    return changed;
}

std::string server_status(const station& st) {
    // A start-up problem is shown in place of the running state.
    if (!st.server_problem.empty()) return st.server_problem;
    if (!server_running(st.server)) return "rig control: off";
    const int n = st.server.clients;
    // For example, 1 client gives "1 program connected"; 0 or 2 give "programs".
    return "rig control: " + st.server.address + ", " + std::to_string(n) +
           (n == 1 ? " program connected" : " programs connected");
}

std::string link_status_line(station& st) {
    if (st.settings.role == link_role::off) return {};
    return rig_status(st.link).text;
}
