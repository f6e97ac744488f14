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

// The receiver's mode in Hamlib's terms, and its pass band [Hz].
rig_mode current_rig_mode(const receiver& r);
