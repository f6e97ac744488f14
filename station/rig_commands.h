#pragma once
// The rig-control requests carried out on the receiver: the same core functions the
// panel calls, so a change made by another program is one the user could have made.
// GUI thread.
#include "receiver/receiver.h"
#include "station/rig_protocol.h"

// What the requests need beyond the receiver.
struct rig_answer_context {
    // [dB relative to S9] the S-meter's reading, as the window shows it.
    double (*strength_db)(void* context) = nullptr;
    void* context = nullptr;
    // A frequency outside the slice moves the local oscillator (the rig link tunes the
    // front end) instead of being refused.
    bool may_move_oscillator = false;
};

rig_reply answer_rig_request(receiver& r, const rig_request& q, const rig_answer_context& c);

// What the requests that change nothing read, as the GUI thread last published it.
struct rig_state {
    double hz = 0;  // [Hz] tuned, as the readout shows it
    rig_mode mode = rig_mode::usb;
    int32_t passband_hz = 0;
    double strength_db = 0;  // [dB over S9]
};
rig_state current_rig_state(const receiver& r, const rig_answer_context& c);

// The requests that change nothing (every one but F and M), answered from a state alone.
bool changes_nothing(rig_command c);
rig_reply answer_from_state(const rig_request& q, const rig_state& s);

// The receiver's mode in Hamlib's terms.
rig_mode current_rig_mode(const receiver& r);
