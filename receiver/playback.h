#pragma once
// "Play wave" as the receiver sees it: playing temp.wav in place of the card's input, in a
// loop, at the file's own rate, and back to live reception. The live mode and its tuning
// position are kept while a file plays, and the file's own position afterwards.
#include <cstdint>

#include "receiver/receiver.h"

constexpr int playback_settle_ms = 200;  // [ms] after each switch, as after a stream restart
constexpr const char* record_file_name = "temp.wav";

// Plays temp.wav (a recording still being finished is waited for first). Refused while
// recording; failed, with the receiver back in its live mode, when there is no file. A file
// whose recording was cut off plays up to its last whole frame: done, with that said.
outcome play_file(receiver& r);
// Back to live reception in the mode kept.
void stop_playing(receiver& r);
bool playing_file(const receiver& r);

// The loop markers, at a playback bar column x (0..1023); a second click on the same marker
// removes it.
void set_loop_start(receiver& r, int x);
void set_loop_end(receiver& r, int x);

// Chooses the mode for a file at `rate` [Hz] from mode m (at 48 kHz always LSB; at 96 kHz
// CWU plays as CWL and a 48 kHz sideband as its 96 kHz entry) and keeps m as the live mode.
void enter_playback_mode(receiver& r, int32_t m, int32_t rate);
// Back to mode `saved` at its own rate, with its CW pitch and the live tuning position.
void restore_live_mode(receiver& r, int32_t saved);
