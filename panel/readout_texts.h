#pragma once
// The text readouts of main_dialog as the display formats them each frame: the tuned
// frequency, mode and bandwidth, the level and its difference to the marker, the CPU usage
// and the recording time. Values only: the display fills them, the panel shows them.
#include <cstddef>

constexpr std::size_t readout_chars = 200;  // [characters] at most, as the shared text held

struct readout_texts {
    char frequency[readout_chars + 1] = "";
    char mode[readout_chars + 1] = "";
    char bandwidth[readout_chars + 1] = "";
    char level[readout_chars + 1] = "";  // empty: not shown this frame (no stream), kept as is
    char marker[readout_chars + 1] = "";
    bool marker_shown = false;
    char cpu[readout_chars + 1] = "";
    char rec_time[readout_chars + 1] = "";  // empty: not recording, kept as is
};
