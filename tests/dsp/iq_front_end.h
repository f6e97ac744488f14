#pragma once
// A made-up receiver front end for the I/Q balance tests and benchmark: band noise and
// stations (carriers and keyed CW) at offsets across the slice, passed through the mismatch
// of a real card: a gain error, a quadrature (phase) error, one channel arriving through a
// filter of its own (a delay of a fraction of a sample or more, and a gain ripple), and an
// independent measure of the image any correction leaves, from the mismatch's own filters.
#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "dsp/iq_auto.h"
#include "dsp/iq_fit.h"

struct test_station {
    double offset_hz = 0.0;  // from the local oscillator, either side
    double snr_db = 60.0;    // carrier over the noise in one bin of a block_size transform
    // Keyed: on and off for about half of it each, as an operator keys (the edges wander by
    // up to 20 ms, so they do not fall on the same phase of the carrier each time), with
    // a transmitter's 5 ms rise and fall; 0 = a steady carrier.
    double key_period_s = 0.0;
    double start_s = 0.0;  // silent before
};

struct test_mismatch {
    double gain = 0.02;      // second channel's gain error (0.02 = 2 %)
    double phase_deg = 2.0;  // quadrature error
    double delay = 0.0;      // [samples] the second channel late by this
    double ripple_db = 0.5;  // gain ripple across the band, +-
};

struct test_front_end {
    int32_t rate = 96000;
    std::vector<test_station> stations;
    test_mismatch mismatch;
    double noise_rms = 1e-4;  // per channel
    uint64_t seed = 1;

    // Made by start_front_end.
    std::vector<double> second_filter;   // taps of the second channel's filter
    std::vector<double> hist_i, hist_q;  // recent clean I and Q (filter memory)
    std::vector<double> phase;           // [rad] per station
    std::vector<double> next_edge;       // [s] keyed stations: the next key edge
    std::vector<double> envelope;        // keyed stations: 0 key up .. 1 key down
    std::vector<uint8_t> key_down;
    int64_t sample = 0;
    std::mt19937_64 rng;
};

void start_front_end(test_front_end& fe);
// The next block_size samples as the card delivers them: re = first channel, im = second.
void front_end_block(test_front_end& fe, double* re, double* im);
// Any clean block (s_re + i s_im) through the card's mismatch (stations and noise unused).
void mismatch_block(test_front_end& fe, const double* s_re, const double* s_im, double* re,
                    double* im);

// The pair response of the mismatch at frequency f [Hz]: x(f) = k1 s(f) + k2 conj(s(-f)).
void mismatch_response(const test_front_end& fe, double f_hz, std::complex<double>& k1,
                       std::complex<double>& k2);
// Image rejection [dB] for a station at f [Hz] (a multiple of rate / fft_size) through the
// mismatch and then the correction `filter` (the identity when null).
double image_rejection_db(const test_front_end& fe, const iq_auto_filter* filter, double f_hz);
// The least image rejection over offsets from 1 kHz to 90 % of the half band, both sides,
// and the offset where it is.
double worst_image_rejection_db(const test_front_end& fe, const iq_auto_filter* filter,
                                double* where_hz = nullptr);

// Eight stations across the slice, both sides, 30 to 80 dB over the noise, three keyed.
std::vector<test_station> test_band(int32_t rate);

// The correction and its fit, run block by block as the offline demodulator runs them.
struct iq_learner {
    std::unique_ptr<iq_auto_state> state = std::make_unique<iq_auto_state>();
    std::unique_ptr<iq_fit_state> fit = std::make_unique<iq_fit_state>();
    double re[block_size], im[block_size];
    iq_learner();
    // Runs `seconds` of the front end through the correction, fitting between blocks
    // (learning false: the correction stays as it is).
    void run(test_front_end& fe, double seconds, bool learning = true);
    const iq_auto_filter& filter() const { return tb_front(state->filter); }
};
