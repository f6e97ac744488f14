#pragma once
// The rig link: a thread of its own opens the rig through Hamlib, reads its frequency five
// times a second, sets the frequency the GUI thread asks for, and on failures closes the rig
// and tries again every 2 s. The GUI thread starts and stops it and reads what it found
// through atomics; it never waits on the rig.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "station/rig_link_state.h"
#include "station/station_settings.h"

constexpr int rig_timeout_ms = 500;   // [ms] Hamlib's wait for an answer
constexpr int rig_retries = 0;        // Hamlib's retries of a command that got none
constexpr int64_t rig_read_ms = 200;  // [ms] between two reads of the frequency

// The GUI thread's own bookkeeping of what it took from the link (rig_follow.h).
struct link_seen {
    uint32_t serial = 0;          // of the last frequency applied
    uint32_t connects = 0;        // the link's connects when last looked
    int64_t center_told = -1;     // [Hz] tune role: the centre frequency last asked for
    bool retune_pending = false;  // rig_to_tuning: waiting for the rig to have moved
    uint32_t retune_ask = 0;      // the ask it waits for
    double retune_hz = 0.0;       // [Hz] where to tune then
};

struct rig_link {
    std::thread thread;
    station_settings settings;  // the thread's copy, set before it starts

    std::mutex lock;               // guards stop_asked and report; held only to set or copy
    std::condition_variable wake;  // a stop or an ask for the thread
    bool stop_asked = false;
    std::string report = "rig: off";

    std::atomic<link_state> state{link_state::off};
    std::atomic<int64_t> rig_hz{-1};     // [Hz] the frequency last read; -1: none yet
    std::atomic<uint32_t> serial{0};     // changes whenever rig_hz does
    std::atomic<uint32_t> connects{0};   // times the rig was opened
    std::atomic<int64_t> asked_hz{0};    // [Hz] the frequency the GUI thread asks for
    std::atomic<uint32_t> asks{0};       // counts those asks
    std::atomic<uint32_t> asks_done{0};  // the last ask set and read back (or failed)

    link_seen seen;  // GUI thread only
};

// Starts the link's thread for `st` unless its role is off; a running link is stopped first.
void start_rig_link(rig_link& k, const station_settings& st);
// Stops the thread and waits for it: within about one rig timeout. The rig is closed.
void stop_rig_link(rig_link& k);

// The rig's frequency as last read, and the serial number that changes with it.
struct rig_reading {
    int64_t hz = -1;  // [Hz] -1: none read yet
    uint32_t serial = 0;
};
rig_reading read_rig(const rig_link& k);

// Asks the thread to set the rig to `hz` [Hz]; returns the ask's number (asks_done reaches
// it once the rig has been set and read back). Does not wait.
uint32_t ask_rig_frequency(rig_link& k, int64_t hz);

struct link_status {
    link_state state = link_state::off;
    std::string text;  // link_report's line
};
link_status rig_status(rig_link& k);
