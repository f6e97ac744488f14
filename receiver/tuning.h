#pragma once
// The tuning relation: the tuning position of the selected mode becomes the tuned bin, the
// pass band in display columns and the frequency the readout shows. The core holds the
// position to its range and stores it; a slider or a click only asks for one.
#include <cstdint>

#include "receiver/receiver.h"

// The highest tuning position of the selected family: 4095 in SSB (four bins a display
// column), 1023 in CW (one bin a column, the part of the spectrum the CW display shows).
int32_t tuning_max(const receiver& r);

// The offset [bins] that CW adds to the tuning position for mode entry m: the pitch above
// the tuning for CWL, below it for CWU, none for the SSB entries.
double cw_offset_of_mode(const receive_mode_state& modes, int32_t m);

// tuned_bin, passband_start_px and passband_width_px from slider_pos and cw_offset_bins.
void compute_tuning(receiver& r);

// Tunes the selected mode to `position`, held to 0..tuning_max; returns the position taken.
int32_t tune(receiver& r, int32_t position);
// A click at display column x tunes there: one column is a position in CW, four in SSB.
int32_t tune_to_column(receiver& r, int x);

// The frequency [Hz] the readout shows for a tuning position.
double tuned_frequency(int32_t slider_pos, int32_t center_hz, bool cw_mode, bool sampling_high,
                       int32_t ssb96_adjust_hz, int32_t cw96_adjust_hz, int32_t ssb48_adjust_hz);
// The same for the receiver as it is tuned now.
double tuned_frequency(const receiver& r);
// Tunes to the position nearest to `hz` [Hz]; refused when it lies outside the slice the
// receiver takes in.
outcome tune_to_frequency(receiver& r, double hz);
