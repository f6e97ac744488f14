#pragma once
// The station's settings, kept in tolvan.conf beside the receiver's own:
//   rig_server = on | off                 the rig-control server (on)
//   rig_server_port = 7356                its TCP port, 1..65535
//   rig_server_address = 127.0.0.1        the address it listens on: 127.0.0.1 (this machine
//                                         only) unless set otherwise, 0.0.0.0 for any
//   rig_link = off | follow | tune        the rig link's role (off)
//   rig_model = 1                         Hamlib's model number of the rig
//   rig_device = /dev/ttyUSB0             its serial device, or host:port for a network rig
//   rig_speed = 0                         [baud] 0: the model's own default
//   rig_if_offset = 0                     [Hz] local oscillator = rig frequency + this
//   rig_flip = no | yes                   the rig's IF inverts the spectrum
#include <cstdint>
#include <string>
#include <vector>

#include "settings/more_settings.h"

constexpr int32_t default_rig_server_port = 7356;
constexpr const char* local_address = "127.0.0.1";

enum class link_role : uint8_t {
    off,
    follow,  // the local oscillator follows the rig's frequency (a panadapter on its IF)
    tune,    // the rig is the front end: the centre frequency set here is set there
};

struct station_settings {
    bool server_on = true;
    int32_t server_port = default_rig_server_port;
    std::string server_address = local_address;
    link_role role = link_role::off;
    int32_t rig_model = 1;  // Hamlib's dummy rig
    std::string rig_device;
    int32_t rig_speed = 0;     // [baud]
    int32_t if_offset_hz = 0;  // [Hz] signed
    bool flip = false;
};

const char* link_role_name(link_role role);

// The reach of the numeric settings, for tolvan.conf and the dialog alike.
struct setting_range {
    int64_t low, high;
};
constexpr setting_range port_range{1, 65535};
constexpr setting_range model_range{1, 99'999'999};                      // Hamlib's model numbers
constexpr setting_range speed_range{0, 10'000'000};                      // [baud]
constexpr setting_range if_offset_range{-1'000'000'000, 1'000'000'000};  // [Hz]

// `text` as a whole number within `range`, nothing else in it; false leaves `out` as it was.
bool whole_number_in(const std::string& text, setting_range range, int32_t& out);

// Reads the station's keys. A value that cannot be taken leaves that setting at its
// default and adds a problem naming the line and the value.
station_settings read_station_settings(const more_settings& s,
                                       std::vector<settings_problem>& problems);
void write_station_settings(more_settings& s, const station_settings& st);
