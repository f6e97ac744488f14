// A steady carrier in faint noise as a mismatched card delivers it (2 % gain, 2 degrees, the
// second channel 0.3 sample late, 0.5 dB ripple), for the automatic I/Q balance window test:
// raw float32 stereo frames at 96 kHz on standard output, left = the second channel, right =
// the first (as the receiver takes them). The carrier is OFFSET_HZ from the local oscillator;
// with KEY_PERIOD_S it is keyed on and off for half of that each (the waterfall's test), and
// with "perfect" the card has no mismatch.
//   mismatched_carrier OFFSET_HZ SECONDS [KEY_PERIOD_S [perfect]]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/dsp/iq_front_end.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5 || (argc == 5 && std::string(argv[4]) != "perfect")) {
        std::fprintf(stderr,
                     "usage: mismatched_carrier OFFSET_HZ SECONDS [KEY_PERIOD_S [perfect]]\n");
        return 2;
    }
    test_front_end fe;
    fe.rate = 96000;
    fe.noise_rms = 1e-5;
    fe.stations = {{std::atof(argv[1]), 90.0, argc >= 4 ? std::atof(argv[3]) : 0.0}};
    fe.mismatch.delay = 0.3;
    if (argc == 5) fe.mismatch = {0.0, 0.0, 0.0, 0.0};
    start_front_end(fe);
    const long blocks = long(std::atof(argv[2]) * fe.rate / block_size);
    double re[block_size], im[block_size];
    std::vector<float> frames(2 * block_size);
    for (long b = 0; b < blocks; ++b) {
        front_end_block(fe, re, im);
        for (int32_t k = 0; k < block_size; ++k) {
            frames[2 * k] = float(im[k]);
            frames[2 * k + 1] = float(re[k]);
        }
        if (std::fwrite(frames.data(), sizeof(float), frames.size(), stdout) != frames.size())
            return 1;
    }
    return 0;
}
