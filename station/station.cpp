#include "station/station.h"

#include <cstdio>

namespace {

bool changes_receiver(rig_command c) {
    return c == rig_command::set_freq || c == rig_command::set_mode;
}

}  // namespace

void start_station(station& st, receiver& r) {
    std::vector<settings_problem> problems;
    st.settings = read_station_settings(r.more, problems);
    for (const settings_problem& p : problems)
        std::fprintf(stderr, "tolvan: %s:%d: %s\n", more_settings_file, p.line, p.what.c_str());
    restart_rig_server(st);
}

void restart_rig_server(station& st) {
    stop_rig_server(st.server);
    st.server_problem.clear();
    if (!st.settings.server_on) return;
    std::string error;
    if (!start_rig_server(st.server, st.settings.server_address, st.settings.server_port, error)) {
        st.server_problem = "the rig-control server cannot listen on " + error;
        std::fprintf(stderr, "tolvan: %s\n", st.server_problem.c_str());
    }
}

void stop_station(station& st) {
    stop_rig_server(st.server);
}

bool serve_station(station& st, receiver& r, const rig_answer_context& c) {
    bool changed = false;
    serve_rig_requests(st.server, [&](const rig_request& q) {
        changed = changed || changes_receiver(q.command);
        return answer_rig_request(r, q, c);
    });
    return changed;
}

std::string server_status(const station& st) {
    if (!st.server_problem.empty()) return st.server_problem;
    if (!server_running(st.server)) return "rig control: off";
    const int n = st.server.clients;
    return "rig control: " + st.server.address + ", " + std::to_string(n) +
           (n == 1 ? " program connected" : " programs connected");
}
