#pragma once
// Automatic I/Q balance, the part that learns: turns the sums that process_iq_auto gathered
// behind one correction into a better correction.
//
// Behind a correction the remaining mismatch mixes a little of the mirror into each bin:
// Y(f) = S(f) + w(f) conj(S(-f)). The sums give, per mirror pair, E[Y(k) Y(-k)] =
// w(-k) P(k) + w(k) P(-k): one complex equation per pair for two unknowns. A station
// (P(k) >> P(-k)) fixes w at its mirror; noise, equally strong on both sides, fixes only the
// even part. So w is not solved bin by bin but as a model across the slice, the form a
// card's mismatch takes: a real filter on one channel relative to the other (a gain, a
// delay of a fraction of a sample or more, a smooth ripple of gain and phase) and a
// quadrature error. The fit is a least-squares one,
// weighted by how sure each pair is (1 / (P(k) P(-k))), so strong stations count most, and
// a pair whose correlation the model cannot explain (two real stations placed exactly as
// each other's mirror) is left out. A part of the slice that never carried a station is
// corrected by the model.
//
// The fit runs off the DSP thread (the live receiver's fit thread) or between blocks on the
// same thread (the offline demodulator); run_iq_fit does one round of the hand-off.
#include <complex>
#include <cstdint>

#include "dsp/fft.h"
#include "dsp/iq_auto.h"

// Harmonics of the model (see basis in iq_fit.cpp): the second channel's gain ripple, its
// phase ripple besides the delay, and the quadrature error's variation across the slice.
constexpr int32_t iq_fit_gain_order = 4;
constexpr int32_t iq_fit_phase_order = 2;
constexpr int32_t iq_fit_quadrature_order = 0;
constexpr int32_t iq_fit_params =
    (iq_fit_gain_order + 1) + 1 + iq_fit_phase_order + (iq_fit_quadrature_order + 1);

struct iq_fit_state {
    // The correction in use as responses on the statistics' grid, k = 0 .. iq_stats_half at
    // k / iq_stats_points of the sample rate, without the correction's delay:
    // y_im = H x_im + U x_re. Both come from real filters, so H(-k) = conj(H(k)).
    std::complex<double> h[iq_stats_half + 1];
    std::complex<double> u[iq_stats_half + 1];
    uint32_t generation;  // of the correction in use
    int32_t updates;      // corrections made since the reset

    // The correction's parameters (as the steps' ones, from no correction), and what all
    // sums so far say of them: information matrix and right-hand side, older sums fading.
    double theta[iq_fit_params];
    double prior[iq_fit_params];  // what theta is shrunk towards: none, a found or restored one
    double info[iq_fit_params][iq_fit_params];
    double info_rhs[iq_fit_params];

    // Working arrays.
    double taps_h[iq_auto_taps];
    double taps_u[iq_auto_taps];
    double taper[iq_auto_taps];
    double grid[2 * iq_stats_points];
    double wide[fft_doubles];
    int32_t fft_ip[fft_ip_size];
    double fft_w[fft_w_size];
};

// No correction (H = 1, U = 0), generation 0.
void reset_iq_fit(iq_fit_state& f);

// The blocks the sums must cover before the next step: few at first, so that a large
// mismatch goes quickly, more later, so that the last steps are precise.
int32_t iq_fit_blocks_needed(const iq_fit_state& f);

// One step from sums gathered behind the correction in use. Returns true and fills `out`
// (a new generation) when it made one; false when the sums are of an older correction or
// too few.
bool fit_iq(iq_fit_state& f, const iq_auto_stats& sums, iq_auto_filter& out);

// Makes `out` from the correction in use.
void design_iq_filter(iq_fit_state& f, iq_auto_filter& out);

// Starts again from a correction learned before (theta, as iq_fit_state holds it), made
// into `out` with `generation`, which must differ from that of the correction in use.
void restore_iq_fit(iq_fit_state& f, const double* theta, uint32_t generation, iq_auto_filter& out);

// The fit's end of the hand-off: takes the newest sums, and publishes a new correction when
// fit_iq made one. True when it did.
bool run_iq_fit(iq_fit_state& f, iq_auto_state& a);

// The card's image rejection [dB] that the correction in use implies: how far below a
// station at k / iq_stats_points of the rate (k from -(iq_stats_half - 1) to
// iq_stats_half - 1) its mirror lies without the correction.
double learned_image_rejection_db(const iq_fit_state& f, int32_t k);
