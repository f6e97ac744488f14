// Automatic I/Q balance on made-up front ends: a card's mismatch learned from what is
// received, judged by the image it leaves (worked out from the mismatch's own filters).
#include "dsp/iq_auto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/iq_fit.h"
#include "iq_front_end.h"

// Within 10 s the image is 60 dB down at every offset from 1 kHz to 90 % of the half band,
// where the stations are and where there is none (where a station appearing later falls),
// for a card whose second channel is 0, 0.3 or 1 sample late, at both rates.
TEST(IqAuto, LearnsTheMismatchAcrossTheSlice) {
    for (int32_t rate : {96000, 48000}) {
        for (double delay : {0.0, 0.3, 1.0}) {
            test_front_end fe;
            fe.rate = rate;
            fe.stations = test_band(rate);
            fe.mismatch.delay = delay;
            start_front_end(fe);
            iq_learner l;
            double where = 0.0;
            const double before = worst_image_rejection_db(fe, nullptr, &where);
            l.run(fe, 3.0);
            // Most of it within seconds: the start (the filter's memory still empty) does
            // not mislead the first steps.
            const double early = worst_image_rejection_db(fe, &l.filter());
            EXPECT_GE(early, 55.0) << rate << " Hz, delay " << delay << ", after 3 s";
            l.run(fe, 7.0);
            double after_where = 0.0;
            const double after = worst_image_rejection_db(fe, &l.filter(), &after_where);
            std::printf(
                "%d Hz, delay %.1f: worst image %.1f dB (at %.0f Hz) before, %.1f dB after 3 s, "
                "%.1f dB (at %.0f Hz) after 10 s, %d steps\n",
                rate, delay, before, where, early, after, after_where, l.fit->updates);
            EXPECT_GE(after, 60.0) << rate << " Hz, delay " << delay;
        }
    }
}

// The correction the tests judge from the filters is the one the blocks get: a clean tone
// through the card and the learned correction, measured in the corrected output.
TEST(IqAuto, TheBlocksGetTheCorrectionThatWasLearned) {
    test_front_end fe;
    fe.stations = test_band(fe.rate);
    fe.mismatch.delay = 0.3;
    start_front_end(fe);
    iq_learner l;
    l.run(fe, 10.0);

    const double bin_hz = double(fe.rate) / block_size;
    const double f = 301 * bin_hz;  // on a bin of the measuring transform
    test_front_end tone = fe;
    tone.stations = {{f, 200.0, 0.0}};
    tone.noise_rms = 1e-12;
    start_front_end(tone);
    l.run(tone, 1.0, false);  // the filter memories filled with the tone alone
    front_end_block(tone, l.re, l.im);
    process_iq_auto(*l.state, l.re, l.im);
    // Blackman-Harris window, power at +f and -f.
    double station = 0.0, image = 0.0;
    for (int32_t sign : {1, -1}) {
        std::complex<double> sum = 0.0;
        for (int32_t n = 0; n < block_size; ++n) {
            const double x = 2 * std::numbers::pi * n / block_size;
            const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                             0.01168 * std::cos(3 * x);
            sum += w * std::complex<double>(l.re[n], l.im[n]) *
                   std::polar(1.0, -2 * std::numbers::pi * sign * 301.0 * n / block_size);
        }
        (sign > 0 ? station : image) = std::norm(sum);
    }
    const double measured = 10 * std::log10(station / image);
    const double worked_out = image_rejection_db(fe, &l.filter(), f);
    std::printf("tone at %.0f Hz: image %.1f dB down measured, %.1f dB worked out\n", f, measured,
                worked_out);
    EXPECT_GE(measured, 60.0);
    EXPECT_NEAR(measured, worked_out, 3.0);
}

// A perfect card is left alone: no correction made of estimation noise (images stay 90 dB
// down all the time, the start included); nor is digital silence taken for anything.
TEST(IqAuto, APerfectCardIsLeftAlone) {
    for (int32_t rate : {96000, 48000}) {
        test_front_end fe;
        fe.rate = rate;
        fe.stations = test_band(rate);
        fe.mismatch = {0.0, 0.0, 0.0, 0.0};
        start_front_end(fe);
        iq_learner l;
        double lowest = 1e9;
        const int blocks = int(10.0 * rate / block_size);
        for (int b = 0; b < blocks; ++b) {
            l.run(fe, double(block_size) / rate);
            if (b < 50 || b % 10 == 0)
                lowest = std::min(lowest, worst_image_rejection_db(fe, &l.filter()));
        }
        std::printf("%d Hz, perfect card: worst image %.1f dB at any time in 10 s\n", rate, lowest);
        EXPECT_GE(lowest, 90.0) << rate;
    }
    test_front_end silent;
    silent.stations = {};
    silent.noise_rms = 0.0;
    start_front_end(silent);
    iq_learner l;
    l.run(silent, 3.0);
    EXPECT_EQ(l.fit->updates, 0);
    EXPECT_EQ(l.filter().generation, 0u);
}

// Two real stations exactly at each other's mirror are not an image: the correction does
// not cancel one with the other, and the rest of the slice is learned as without them.
TEST(IqAuto, StationsAtEachOthersMirrorAreKept) {
    for (double weaker_db : {0.0, 20.0}) {
        test_front_end fe;
        fe.stations = test_band(fe.rate);
        const double f = 0.45 * fe.rate / 2;
        fe.stations.push_back({f, 70.0, 0.0});
        fe.stations.push_back({-f, 70.0 - weaker_db, 0.0});
        start_front_end(fe);
        iq_learner l;
        l.run(fe, 10.0);
        const double at_pair = image_rejection_db(fe, &l.filter(), f);
        const double worst = worst_image_rejection_db(fe, &l.filter());
        std::printf(
            "mirror pair (%.0f dB apart) at +-%.0f Hz: image %.1f dB down there, worst "
            "%.1f dB\n",
            weaker_db, f, at_pair, worst);
        EXPECT_GE(at_pair, 60.0);
        EXPECT_GE(worst, 60.0);
    }
}

// A single strong carrier and nothing else: its image goes, and the correction elsewhere
// neither swings from step to step nor becomes worse than the card itself.
TEST(IqAuto, ASingleCarrierDoesNotMakeTheCorrectionSwing) {
    test_front_end fe;
    const double f = 0.3 * fe.rate / 2;
    fe.stations = {{f, 80.0, 0.0}};
    fe.mismatch.delay = 0.3;
    start_front_end(fe);
    const double card = worst_image_rejection_db(fe, nullptr);
    iq_learner l;
    l.run(fe, 10.0);
    double lowest_at_carrier = 1e9, lowest_anywhere = 1e9;
    for (int s = 0; s < 10; ++s) {
        l.run(fe, 1.0);
        lowest_at_carrier = std::min(lowest_at_carrier, image_rejection_db(fe, &l.filter(), f));
        lowest_anywhere = std::min(lowest_anywhere, worst_image_rejection_db(fe, &l.filter()));
    }
    std::printf(
        "single carrier: image at it at least %.1f dB down, anywhere %.1f dB (card "
        "alone %.1f dB)\n",
        lowest_at_carrier, lowest_anywhere, card);
    EXPECT_GE(lowest_at_carrier, 60.0);
    EXPECT_GE(lowest_anywhere, card - 1.0);
}

// A correction learned before (kept in the settings) is there at once, and learning on from
// it keeps it: the next start begins corrected.
TEST(IqAuto, ARestoredCorrectionHoldsFromTheFirstBlock) {
    test_front_end fe;
    fe.stations = test_band(fe.rate);
    fe.mismatch.delay = 0.3;
    start_front_end(fe);
    iq_learner first;
    first.run(fe, 10.0);
    const double learned = worst_image_rejection_db(fe, &first.filter());

    iq_learner next;
    restore_iq_fit(*next.fit, first.fit->theta, 7, tb_back(next.state->filter));
    tb_publish(next.state->filter);
    next.run(fe, 0.1);
    const double at_once = worst_image_rejection_db(fe, &next.filter());
    next.run(fe, 5.0);
    const double later = worst_image_rejection_db(fe, &next.filter());
    std::printf("learned %.1f dB; restored: %.1f dB at once, %.1f dB 5 s later\n", learned, at_once,
                later);
    EXPECT_EQ(next.filter().generation, next.fit->generation);
    EXPECT_NEAR(at_once, learned, 0.5);
    EXPECT_GE(later, 60.0);
}
