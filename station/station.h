#pragma once
// The receiver's place in the station: the rig-control server other programs tune it
// through, and the rig link that follows or tunes a rig through Hamlib. Started after the
// receiver's own start-up, served between frames, stopped at the end. GUI thread.
#include <string>

#include "receiver/receiver.h"
#include "station/rig_commands.h"
#include "station/rig_link.h"
#include "station/rig_server.h"
#include "station/station_settings.h"

struct station {
    station_settings settings;
    rig_server server;
    std::string server_problem;  // why the server does not listen; empty when it does or is off
    rig_link link;
};

// Reads the station's settings from tolvan.conf (problems to standard error, the setting
// at its default) and starts what they ask for. A port that cannot be listened on is said
// on standard error and kept in server_problem; the receiver runs on without the server.
void start_station(station& st, receiver& r);
void stop_station(station& st);

// The settings a user chose: kept in tolvan.conf, and the server and the link restarted
// where theirs changed. A file that cannot be written is said (the settings still apply).
outcome change_station(station& st, receiver& r, const station_settings& chosen);

// Between frames: the requests of other programs answered, and the rig link's news taken.
// True when the receiver may have changed (the panel is then shown again).
bool serve_station(station& st, receiver& r, double (*strength_db)(void*), void* context);

// One line for the window: "rig control: 127.0.0.1:7356, 2 programs connected", or why not.
std::string server_status(const station& st);
// The rig link's line ("rig: connected (Dummy, Hamlib 1)"); empty while its role is off.
std::string link_status_line(station& st);
