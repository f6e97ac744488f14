#pragma once
// Switching the receive mode, the filter window, the sample rate and the sound card, and
// starting the receiver. A switch of rate, family or card stops the stream, makes the
// processing sizes and the band filter for the mode, and opens the stream again while the
// receiver is started (apply_mode).
#include <cstdint>

#include "receiver/receiver.h"

// The mode radios' choices; at 48 kHz CW is not offered.
enum class mode_choice : uint8_t { cwl, cwu, lsb, usb };

// Applies the selected mode: the stream stopped, the sizes and the band filter for its
// rate and window, the tuning computed, the I/Q correction of the card in force, and the
// stream opened again when the receiver is started. An open that fails leaves the receiver
// not started (the next "Start" tries again); r.opens and r.open_failed tell the panel.
void apply_mode(receiver& r);

// "Start": the receiver started, the stream opened through apply_mode.
void start(receiver& r);

// One of the mode radios. CW at 48 kHz is refused (the mode stays as it is), and so is a
// change between the SSB and CW families while recording. The tuning position carries over
// between the two sidebands of one kind.
outcome select_mode(receiver& r, mode_choice choice);

// The filter window (0..4) of the selected mode; the stream is reopened for it.
outcome set_window(receiver& r, int32_t window_type);

// What the card dialog's "OK" asks for.
struct card_choice {
    int32_t card = 0;  // device index
    bool high = true;  // 96 kHz
    bool cw = false;   // the CW family (96 kHz only)
    latency_preference latency = latency_preference::balanced;
};
// Receives with the card, rate and family chosen: the receiver started, the stream opened
// on them. While recording, a change of rate, family or card is refused (later blocks would
// not fit the file's header, or the card's clock); the latency preference is kept in
// tolvan.conf and taken by the next open.
outcome switch_card(receiver& r, const card_choice& choice);

// The I/Q correction of the selected card (its slot of the stored values; unity gain and no
// phase for a card without a slot) to the audio side.
void apply_iq_correction(receiver& r);
