#pragma once
// The automatic I/Q balance on the receiver's side: the "auto" switch, the fit run between
// frames on the GUI thread (the DSP thread applies the correction and gathers its sums,
// dsp/iq_auto.h), and the correction learned for each card, rate and input order, kept in
// tolvan.conf so that the next start begins corrected:
//
//   iq_auto = on | off
//   iq_auto_<rate>_<normal|reversed>_<card index> = <9 numbers> | <card name>
//
// A correction is used only for the card whose name it was learned with, at its rate and
// input order; a file being played is learned on its own, from nothing, and not kept.
// GUI thread.
#include <cstdint>
#include <memory>
#include <string>

#include "dsp/iq_fit.h"

struct receiver;
struct outcome;

struct auto_balance {
    std::unique_ptr<iq_fit_state> fit;  // made when first needed
    std::string key;                    // tolvan.conf key of what is being learned; "" none yet
    std::string card_name;              // the card it is learned for
    bool keep = false;                  // kept in tolvan.conf (not a file being played)
    int64_t kept_ms = 0;                // [ms, steady clock] when it was last written there
    int32_t kept_updates = 0;           // the fit's steps then
};

// The switch: with it off the two sliders alone balance the card, as always. Kept in
// tolvan.conf at once; a file that cannot be written is said so.
outcome set_iq_auto(receiver& r, bool on);
bool iq_auto_on(const receiver& r);

// Reads the switch from tolvan.conf (start-up, after load_more). A bad value is said on
// stderr and leaves it off.
void load_iq_auto(receiver& r);

// Each frame: follows a change of card, rate, input order or playback (keeping what was
// learned and taking up what was learned before for the new one), makes one step of the
// fit when new sums are there, and keeps the correction in tolvan.conf now and then.
void run_auto_balance(receiver& r);

// Writes what has been learned to tolvan.conf now (at quit). Nothing to write is done.
outcome keep_auto_balance(receiver& r);
