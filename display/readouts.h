#pragma once
// The S-meter and the texts of main_dialog's readouts: level, level difference, CPU usage,
// recording time, tuned frequency, mode and bandwidth, formatted into the display's record
// each frame (the application hands them to the panel).
#include <cstddef>
#include <cstdint>

#include "display/display_context.h"
#include "display/display_state.h"

constexpr double s_meter_offset_db = 22.6;  // [dB] pass-band peak to dBuEMF
constexpr double dbuemf_to_dbm = 113.0;     // [dB]
constexpr double s9_dbuemf = 40.0;          // [dBuEMF] the S-meter's S9

// One S-meter reading [dBuEMF] from the pass-band peak: averaged over the ring when
// `average`, with the calibration added; the ring index counts down every time.
double s_meter_reading(s_meter_state& m, double passband_peak_db, bool average, double adjust_db);
// The needle's x [px] for a reading [dBuEMF]: 1.3334 px/dB up to S9 (40), 0.8 px/dB above,
// held inside 894..1009.
float needle_position(double reading_dbuemf);

// "%d %03d %03d Hz" with the frequency cut to 10 Hz.
void format_frequency(double frequency_hz, char* out, std::size_t size);

// The CPU readout, and the recording time while the Rec button is on.
void update_cpu_and_record_readouts(display_context& d);
// S-meter steps of a frame: reading, needle (added to frame_lines), level and difference
// texts.
void update_s_meter(display_context& d, display_state& v);
// The frequency, mode and bandwidth readouts for the selected mode.
void update_frequency_readout(display_context& d, display_state& v);
