#pragma once
// Loading the settings files into the receiver at start-up and saving them at shutdown. The
// main settings file holds only the selected mode's entry of the mode table, and the two
// slider positions of the display speed and the AGC limit.
#include <string>

#include "receiver/receiver.h"
#include "settings/settings_store.h"

// The values of the main settings file as the receiver holds them now.
main_settings collect_main_settings(const receive_mode_state& modes, const signal_state& signal,
                                    const persisted_values& values);

// Reads "IQ.ini", then "Tolvan_101.ini", from the receiver's folder and stores the values
// they hold. Without the I/Q file nothing is loaded; without the main file only the I/Q
// values are. The loaded mode fixes the rate and the family. Runs once, after the
// mode-table reset.
//
// A stored selected_mode outside 0..5 is taken as 0; a stored mode-entry field outside
// what the receiver can produce is replaced by that entry's default (window type 0..4,
// sideband and carrier 0/1, width 1..24000 Hz, pitch -24000..24000 Hz, tuning position
// 0..4095, mode radio 6..9, bandwidth radio 11..18); rf_gain is kept within the RF-gain
// slider's reach, 0..10, and the two slider positions within their sliders' (display speed
// 0..100, AGC limit 10..300). The centre frequency, the three corrections and the low
// cut-off are clamped to their ranges (settings/persisted_values.h).
settings_load_result load_settings(receiver& r);

// Writes both files into the receiver's folder (atomically; a failure shows "fail to write
// file" / "file error" for that file and the other is still written).
settings_save_result save_settings(const receiver& r);

// Reads tolvan.conf from the receiver's folder and sets the stream's latency preference
// from it. Each problem goes to stderr ("tolvan: tolvan.conf:3: ...") and leaves that
// setting at its default; nothing is written back until the user changes a setting in it.
void load_more(receiver& r);
