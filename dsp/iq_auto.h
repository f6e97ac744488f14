#pragma once
// Automatic I/Q balance, the part that runs on every input block: the learned correction is
// applied, and the statistics that the next correction is learned from are gathered.
//
// A card's two channels never match: the second one arrives through a slightly different
// filter (gain, phase, a fraction of a sample late, a ripple) and the quadrature is not
// exact. Each station then leaves a mirror image at the opposite frequency. A received
// signal and its mirror are uncorrelated in a balanced receiver, so the mismatch shows as a
// correlation between the bins at +f and -f, whatever is received: stations, noise.
//
// The correction keeps the real part of the block, delayed by iq_auto_delay samples, and
// makes the imaginary part anew from both through two real filters:
//   y_re[n] = x_re[n - iq_auto_delay]
//   y_im[n] = sum_j h[j] x_im[n - j] + sum_j u[j] x_re[n - j],   j = 0 .. iq_auto_taps - 1
// Two real filters describe any linear mismatch of two channels up to a filter common to
// both (which leaves no image). They are applied by fast convolution (overlap-save): what
// crosses from the fit is their frequency response.
//
// Threads: the DSP thread owns the state and calls process_iq_auto; the fit (iq_fit.h) runs
// elsewhere, or on the same thread offline, and meets it only through the two triple
// buffers. Nothing here allocates or waits.
#include <cstdint>

#include "dsp/fft.h"
#include "dsp/sizes.h"
#include "platform/triple_buffer.h"

constexpr int32_t iq_auto_taps = 255;            // length of the two correction filters
constexpr int32_t iq_auto_delay = 127;           // [samples] the correction's delay, its middle tap
constexpr int32_t iq_stats_points = block_size;  // points of the statistics' transform
constexpr int32_t iq_stats_half = iq_stats_points / 2;  // pairs k = 1 .. iq_stats_half - 1

static_assert(iq_auto_taps - 1 <= fft_size - block_size, "overlap-save needs the room");

// The correction as the block's fast convolution uses it: for each of the fft_size bins of
// the overlap-save transform, Y(k) = a(k) Z(k) + b(k) conj(Z(-k)), Z the transform of the
// last fft_size input samples (re + i im). Complex numbers interleaved.
struct iq_auto_filter {
    double a[fft_doubles];
    double b[fft_doubles];
    uint32_t generation;  // counts the fit's corrections; 0 = none (the block only delayed)
};

// Sums over the blocks gathered behind one correction, per mirror pair k (bins +k and -k of
// the statistics' windowed transform of the corrected block; index 0 unused).
struct iq_auto_stats {
    double plus[iq_stats_half];      // |Y(k)|^2
    double minus[iq_stats_half];     // |Y(-k)|^2
    double cross_re[iq_stats_half];  // Y(k) Y(-k)
    double cross_im[iq_stats_half];
    int32_t blocks;       // blocks summed (two stretches each, overlapping by half)
    uint32_t generation;  // of the correction the blocks were corrected with
};

struct iq_auto_state {
    triple_buffer<iq_auto_filter> filter;  // fit -> DSP thread
    triple_buffer<iq_auto_stats> stats;    // DSP thread -> fit
    int32_t stats_every = 4;               // [blocks] between two publications of the sums

    // DSP thread only.
    double history[fft_doubles];  // the last fft_size input samples, complex interleaved
    double work[fft_doubles];
    double filtered[fft_doubles];
    double recent[4 * block_size];  // the last two corrected blocks, complex interleaved
    double spectrum[2 * iq_stats_points];
    double window[iq_stats_points];
    iq_auto_stats sums;
    int32_t blocks_in_sums;  // blocks since the sums were cleared
    int32_t fft_ip[fft_ip_size];
    double fft_w[fft_w_size];
    int32_t stats_fft_ip[fft_ip_size];
    double stats_fft_w[fft_w_size];
};

// Starts from no correction (the block only delayed) and no statistics; the hand-offs
// emptied. Only while no other thread uses the state.
void reset_iq_auto(iq_auto_state& s);

// One block of block_size samples, corrected in place with the newest correction published,
// then added to the statistics; these are published every stats_every blocks.
void process_iq_auto(iq_auto_state& s, double* re, double* im);
