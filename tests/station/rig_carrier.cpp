// A steady carrier for the rig-control window test: raw float32 I/Q frames at 96 kHz on
// standard output, the demo's tone 100 spectrum bins (2343.75 Hz) from the local oscillator
// (the receiver shows it below), at the level its S-meter reads as the given dBuEMF.
//   rig_carrier DBUEMF SECONDS
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "app/demo/demo_level.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rig_carrier DBUEMF SECONDS\n");
        return 2;
    }
    auto meter = std::make_unique<level_meter>();
    const double amplitude = tone_amplitude(*meter, std::atof(argv[1]));
    const long frames = std::lround(std::atof(argv[2]) * 96000.0);
    std::vector<float> block(2 * block_size);
    for (long done = 0; done < frames; done += block_size) {
        for (int32_t k = 0; k < block_size; ++k) {
            const long n = done + k;
            const double phase = 2.0 * std::numbers::pi * double((100 * n) % fft_size) / fft_size;
            block[2 * k] = float(amplitude * std::cos(phase));
            block[2 * k + 1] = float(amplitude * std::sin(phase));
        }
        if (std::fwrite(block.data(), sizeof(float), block.size(), stdout) != block.size())
            return 1;
    }
    return 0;
}
