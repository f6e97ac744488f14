#pragma once
// The receiver's life cycle as straight code: its part of start-up (threads, events, the
// settings files, the sound library, the first mode, the sound-card list), "Start" and
// "Quit", and the ends of the program.
#include <optional>
#include <string>
#include <vector>

#include "receiver/receiver.h"

struct startup_options {
    int startup_wait_ms = 1000;  // [ms] each of the two waits after the audio library starts
    bool open_window = true;     // false: run the receiver core without window (tests)
};

// Start-up up to the sound-card list: the state seeded, the mode table reset and the first
// mode applied to the signal chain, the gain and notch defaults, the four worker threads
// (the DSP thread time-critical), the settings files, the sound library and its card list,
// the mode applied again (no stream before "Start"), the DSP and CPU-monitor threads
// resumed. A sound library that does not start has asked to quit (r.quit_asked).
void start_up(receiver& r, const startup_options& options);

// The sound cards start-up found, in the library's order.
const std::vector<sound_card>& cards(const receiver& r);
// The name of the selected card: as start-up listed it, else as the library names it now;
// none for a card that does not exist.
std::optional<std::string> selected_card_name(const receiver& r);
// The stored card exists (else the receiver cannot run: "no device").
bool stored_card_exists(const receiver& r);

// "Quit": the shutdown sequence, then the quit request with exit code 0.
void quit(receiver& r);
// Stops the stream, brings the live mode back from a playback, saves the settings,
// finishes the wave files, stops the threads and releases the sound library, in that order.
void shut_down(receiver& r);
// The same without saving the settings, for an end other than "Quit" (the window closed,
// Esc, the display lost): a running recording is finished all the same.
void end_without_saving(receiver& r);

// The four worker threads (worker_threads.cpp).
void create_worker_threads(receiver& r);
void stop_worker_threads(receiver& r);
