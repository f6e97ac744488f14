#pragma once
// The rig link and the receiver, on the GUI thread, once a frame. Follow: the local
// oscillator follows the rig's frequency (plus the IF offset), so Tolvan is a panadapter on
// the rig's IF. Tune: the rig follows the centre frequency set here (minus the offset). On
// each (re)connect the input is reversed when the rig's IF inverts the spectrum.
#include "receiver/receiver.h"
#include "station/rig_link.h"
#include "station/station_settings.h"

// Takes what the link read since the last call; returns true when it changed the receiver
// (the panel is to be shown again). Never waits on the rig.
bool follow_rig(rig_link& k, receiver& r, const station_settings& st);

// Follow role: asks the rig to move to the frequency Tolvan is tuned to; once the local
// oscillator has followed, follow_rig tunes Tolvan to that frequency again, so the station
// stays under the cursor. Refused when the link does not follow or is not connected.
outcome rig_to_tuning(rig_link& k, receiver& r, const station_settings& st);
