#pragma once
// The receiver's parameters: pass band, gains, notch, input, the S-meter's display, the I/Q
// correction, the centre frequency and the corrections of the readout, the latency
// preference. Each takes the value asked for, held to its range where it has one.
#include <cstdint>

#include "receiver/receiver.h"

// The reach of the sliders whose values the receiver keeps.
constexpr int32_t agc_limit_min = 10;
constexpr int32_t agc_limit_max = 300;
constexpr int32_t display_speed_slider_max = 100;  // 0..100
constexpr int32_t rf_gain_slider_min = 1;
constexpr int32_t rf_gain_slider_max = 100;

// The bandwidth radios ("120" .. "3,100", whose ids the mode table stores): the pass band's
// width [Hz]; -1 for another id.
int32_t bandwidth_of_radio(int radio_id);
outcome set_bandwidth(receiver& r, int radio_id);
// [Hz] 50 ("100Hz"), 200 or 300, held to 0..300.
void set_low_cut(receiver& r, int32_t hz);

void set_agc(receiver& r, bool on);
void set_agc_limit(receiver& r, int32_t limit);       // the AGC's ceiling, and the gain with it off
void set_rf_gain(receiver& r, int32_t slider_value);  // the slider's 1..100: rf_gain = value / 10
void set_reverse_input(receiver& r, bool reverse);

void set_notch(receiver& r, bool on);
void place_notch(receiver& r, int32_t x);  // audio-panel column of the notch's upper edge
void set_notch_span(receiver& r, int32_t span);

void set_display_speed(receiver& r, int32_t slider_value);  // delay = 100 - value [ms]
void set_show_average(receiver& r, bool average);
void set_show_dbm(receiver& r, bool dbm);

// The I/Q balance of the selected card: the gain slider's value (-19000..19000, 10000 is
// unity) and the phase's (-28000..28000, [1e-4 rad]), to the audio side and the card's slot.
void set_iq_gain(receiver& r, int32_t value);
void set_iq_phase(receiver& r, int32_t value);

// The local-oscillator frequency and the readout's corrections; each returns the value
// taken (held to its range: 0..2 GHz, +/-1 MHz).
int32_t set_center_frequency(receiver& r, int32_t hz);
enum class correction : uint8_t { ssb96, cw96, ssb48 };
int32_t set_correction(receiver& r, correction which, int32_t hz);
void set_dbm_adjust(receiver& r, double db);

// The output's latency preference: taken by the stream's next (re)open and kept in
// tolvan.conf at once; a file that cannot be written is said so.
outcome set_latency(receiver& r, latency_preference pref);

// Writes tolvan.conf as the receiver holds it now; one that was not read is not written.
outcome save_more(receiver& r);

// The waterfall's settings: the display follows them from its next frame; kept in
// tolvan.conf at once (a file that cannot be written is said so).
outcome set_waterfall(receiver& r, const waterfall_settings& w);
outcome set_waterfall_on(receiver& r, bool on);
