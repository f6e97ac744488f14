#pragma once
// Whether a network rig's host:port takes a TCP connection, waiting at most a timeout.
// Hamlib's own connect waits as long as the system lets it (minutes for a host that does not
// answer), and the link's thread must stay stoppable.
#include <string>

constexpr int default_rig_net_port = 4532;  // Hamlib's port when the device names none

// "host:port", "[::1]:port" or "host": an empty text when a connection was made (and closed
// again), else why not.
std::string probe_tcp(const std::string& device, int timeout_ms);
