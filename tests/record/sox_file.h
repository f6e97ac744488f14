#pragma once
// Wave files made by sox, the tool other programs' recordings are checked against.
#include <cstdlib>
#include <string>

// 0.1 s of a complex tone at half of full scale: I = sin, Q = cos of 1000 Hz.
inline const char* const sox_tone = "synth 0.1 sine 1000 sine 1000 0 25 vol 0.5";

// Makes `name` from `signal` (sox's synth effect) made at the file's own rate and channel
// count (no resampling) and stored as `encoding` (sox's -b / -e options), without dither,
// so that every encoding holds the same signal rounded. True when sox succeeded.
inline bool make_with_sox(const std::string& name, int rate, int channels,
                          const std::string& encoding, const std::string& signal = sox_tone) {
    const std::string command = "sox -D -r " + std::to_string(rate) + " -c " +
                                std::to_string(channels) + " -n " + encoding + " " + name + " " +
                                signal;
    return std::system(command.c_str()) == 0;
}
