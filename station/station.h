#pragma once
// The receiver's place in the station: the rig-control server other programs tune it
// through. Started after the receiver's own start-up, served between frames, stopped at
// the end. GUI thread.
#include <string>

#include "receiver/receiver.h"
#include "station/rig_commands.h"
#include "station/rig_server.h"
#include "station/station_settings.h"

struct station {
    station_settings settings;
    rig_server server;
    std::string server_problem;  // why the server does not listen; empty when it does or is off
};

// Reads the station's settings from tolvan.conf (problems to standard error, the setting
// at its default) and starts what they ask for. A port that cannot be listened on is said
// on standard error and kept in server_problem; the receiver runs on without the server.
void start_station(station& st, receiver& r);
// Starts (or stops) the server as st.settings say now.
void restart_rig_server(station& st);
void stop_station(station& st);

// Between frames: the requests of other programs answered. True when one of them may have
// changed the receiver (the panel is then shown again).
bool serve_station(station& st, receiver& r, const rig_answer_context& c);

// One line for the window: "rig control: 127.0.0.1:7356, 2 programs connected", or why not.
std::string server_status(const station& st);
