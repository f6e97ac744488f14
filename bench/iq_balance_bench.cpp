// Figures of the automatic I/Q balance on made-up cards (tests/dsp/iq_front_end.h): the
// image left at every offset from 1 kHz to 90 % of the half band, worked out from the
// mismatch's own filters and the correction in force, after each second of learning; for a
// mismatch of 2 % gain, 2 degrees, +-0.5 dB ripple and an inter-channel delay of 0, 0.3 and
// 1 sample at both rates (eight stations, 30-80 dB over the noise, three keyed), a perfect
// card, and the demo recording's CW stations and carrier through the same mismatch.
//   bench_iq_balance [SECONDS]   (default 20)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/demo/demo_signal.h"
#include "dsp/iq_auto.h"
#include "dsp/iq_fit.h"
#include "platform/steady_clock.h"
#include "tests/dsp/iq_front_end.h"

namespace {

// Runs `seconds`, a block at a time through `next`, and prints the worst image each second.
template <class Next>
void report(const char* what, test_front_end& fe, double seconds, Next next) {
    iq_learner l;
    double re[block_size], im[block_size];
    const double card = worst_image_rejection_db(fe, nullptr);
    std::printf("%-34s card %6.1f dB |", what, card);
    const int per_second = int(fe.rate / block_size);
    int64_t fit_us = 0, fits = 0;
    double first_60 = -1;
    for (int s = 1; s <= int(seconds); ++s) {
        for (int b = 0; b < per_second; ++b) {
            next(re, im);
            process_iq_auto(*l.state, re, im);
            const int64_t t0 = steady_now_us();
            if (run_iq_fit(*l.fit, *l.state)) {
                fit_us += steady_now_us() - t0;
                ++fits;
            }
        }
        const double w = worst_image_rejection_db(fe, &l.filter());
        if (w >= 60.0 && first_60 < 0) first_60 = s;
        if (w < 60.0) first_60 = -1;
        if (s <= 10 || s % 5 == 0) std::printf(" %2ds %5.1f", s, w);
    }
    std::printf(" | 60 dB from %s s on, fit step %.2f ms\n",
                first_60 < 0 ? "-" : std::to_string(int(first_60)).c_str(),
                fits ? double(fit_us) / fits / 1000.0 : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    std::printf("worst image rejection [dB] over 1 kHz .. 90 %% of the half band, both sides\n");
    for (int32_t rate : {96000, 48000}) {
        for (double delay : {0.0, 0.3, 1.0}) {
            test_front_end fe;
            fe.rate = rate;
            fe.stations = test_band(rate);
            fe.mismatch.delay = delay;
            start_front_end(fe);
            const std::string what = std::to_string(rate) + " Hz, delay " +
                                     std::to_string(delay).substr(0, 3) + " sample";
            report(what.c_str(), fe, seconds,
                   [&](double* re, double* im) { front_end_block(fe, re, im); });
        }
        test_front_end perfect;
        perfect.rate = rate;
        perfect.stations = test_band(rate);
        perfect.mismatch = {0.0, 0.0, 0.0, 0.0};
        start_front_end(perfect);
        const std::string what = std::to_string(rate) + " Hz, perfect card";
        report(what.c_str(), perfect, seconds,
               [&](double* re, double* im) { front_end_block(perfect, re, im); });
    }

    // The demo recording (its CW stations and carrier, with its band noise) through the
    // mismatch with a 0.3 sample delay.
    demo_choice choice;
    for (const demo_station& s : demo_stations())
        if (s.kind == station_kind::cw || s.kind == station_kind::carrier)
            choice.only.push_back(s.name);
    demo_signal demo;
    std::string why;
    if (!make_demo_signal({}, choice, demo, why)) {
        std::printf("demo recording: %s\n", why.c_str());
        return 1;
    }
    test_front_end fe;
    fe.rate = 96000;
    fe.mismatch.delay = 0.3;
    start_front_end(fe);
    int64_t b = 0;
    float left[block_size], right[block_size];
    double s_re[block_size], s_im[block_size];
    report("demo recording, delay 0.3 sample", fe, seconds, [&](double* re, double* im) {
        demo_block(demo, b++, left, right);
        for (int32_t n = 0; n < block_size; ++n) {
            s_re[n] = right[n];
            s_im[n] = left[n];
        }
        mismatch_block(fe, s_re, s_im, re, im);
    });
    return 0;
}
