#pragma once
// The rig link's state, apart from the rig: off, connecting (opening the rig), connected
// (reading its frequency), lost (closed, waiting to try again). The link's thread feeds it
// what happened and does what the new state asks; the window shows its report.
#include <cstdint>
#include <string>

enum class link_state : uint8_t { off, connecting, connected, lost };

enum class link_event : uint8_t {
    started,
    opened,
    open_failed,
    read_ok,
    read_failed,
    retry_due,  // the clock reached retry_at_ms (earlier: nothing happens)
    stopped,
};

constexpr int64_t retry_interval_ms = 2000;  // [ms] from losing the rig to the next try
constexpr int32_t failures_to_lose = 3;      // reads failed in a row that lose the rig

struct link_machine {
    link_state state = link_state::off;
    int32_t failures = 0;     // reads failed in a row while connected
    int64_t retry_at_ms = 0;  // [ms, steady clock] lost: when to try again
};

// Takes one event at `now_ms` [ms, steady clock]; returns true when the state changed.
bool step(link_machine& m, link_event e, int64_t now_ms);

// What the report names: the rig (Hamlib's model name and number), where it is reached
// (empty: a rig without a port, such as the dummy) and the last error, Hamlib's own text.
struct link_names {
    std::string model;  // "Dummy"
    int32_t number = 0;
    std::string device;
    std::string error;
};

// The window's line: "rig: off", "rig: connecting to /dev/ttyUSB0", "rig: connected (Dummy,
// Hamlib 1)", "rig: no answer from /dev/ttyUSB0 (IO error); trying again".
std::string link_report(link_state s, const link_names& n);
const char* link_state_name(link_state s);
