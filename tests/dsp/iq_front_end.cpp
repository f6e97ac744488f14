/*
 * Simulates a card's I/Q front end. start_front_end builds the second channel's filter (a
 * Kaiser-windowed sinc fractional delay convolved with a short ripple filter), clears the filter
 * memories and seeds the per-station phases and key state; it must run before front_end_block,
 * which makes noise plus stations and passes them through mismatch_block. mismatch_response gives
 * the same mismatch analytically per frequency, so image_rejection_db can combine it with a
 * correction's per-bin a and b without running samples. iq_learner::run feeds blocks through
 * process_iq_auto and then run_iq_fit.
 */
#include "iq_front_end.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using cplx = std::complex<double>;
constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr int32_t delay_taps = 255;  // the fractional delay's windowed sinc
constexpr int32_t ripple_reach = 3;  // [samples] the ripple filter's taps either side
// 255 + 2 * 3 = 261: the full length of the delay taps convolved with the 7 ripple taps.
constexpr int32_t filter_taps = delay_taps + 2 * ripple_reach;
// 261 / 2 = 130, the centre of the combined filter (delay centre 127 plus ripple centre 3), so
// with zero delay both channels come out equally late.
constexpr int32_t first_delay = filter_taps / 2;  // [samples] the first channel's delay

// Guards x = 0, where the quotient would be 0/0.
double sinc(double x) {
    return std::abs(x) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

// Power series of I0: each term is the last times (x/2k)^2, summed over 39 terms.
double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

constexpr double key_rise_s = 0.005;    // [s] a transmitter's keying rise and fall
constexpr double key_wander_s = 0.020;  // [s] how far a key edge falls from its even spacing

double edge_wander(std::mt19937_64& rng) {
    return std::uniform_real_distribution<double>(-key_wander_s, key_wander_s)(rng);
}

int32_t grid_index(const test_front_end& fe, double f_hz) {
    // Rounds to the nearest bin of an fft_size transform and wraps negatives, so k = -5 becomes
    // fft_size - 5.
    const long k = std::lround(f_hz * fft_size / fe.rate);
    return int32_t(((k % fft_size) + fft_size) % fft_size);
}

// Complex values are stored as interleaved re, im pairs.
cplx at(const double* v, int32_t k) {
    return {v[2 * k], v[2 * k + 1]};
}

}  // namespace

void start_front_end(test_front_end& fe) {
    const test_mismatch& m = fe.mismatch;
    std::vector<double> delay(delay_taps);
    const double beta = 10.0, half = (delay_taps - 1) / 2.0;
    for (int32_t n = 0; n < delay_taps; ++n) {
        // t runs from -1 to 1 across the taps, so the window's edges meet the sinc's tails.
        const double t = (n - half) / half;
        delay[n] = sinc(n - half - m.delay) *
                   bessel_i0(beta * std::sqrt(std::max(0.0, 1.0 - t * t))) / bessel_i0(beta);
    }
    // Gain ripple from a short filter, as two channels' filters differ: cosines of 2 and 3
    // samples' period share the +-ripple_db, and a little phase ripple comes with them.
    const double c = (std::pow(10.0, m.ripple_db / 20.0) - 1.0) / 2.0;
    std::vector<double> ripple(2 * ripple_reach + 1, 0.0);
    ripple[ripple_reach] = 1.0;
    ripple[ripple_reach - 2] = ripple[ripple_reach + 2] = 0.6 * c;
    ripple[ripple_reach - 3] = ripple[ripple_reach + 3] = 0.4 * c;
    // This odd pair cancels at DC and adds an imaginary part to the response: the phase ripple.
    ripple[ripple_reach + 1] = 0.2 * c;
    ripple[ripple_reach - 1] = -0.2 * c;
    fe.second_filter.assign(filter_taps, 0.0);
    for (int32_t i = 0; i < delay_taps; ++i)
        for (int32_t j = 0; j < int32_t(ripple.size()); ++j)
            fe.second_filter[i + j] += delay[i] * ripple[j];
    fe.hist_i.assign(filter_taps, 0.0);
    fe.hist_q.assign(filter_taps, 0.0);
    fe.phase.assign(fe.stations.size(), 0.0);
    // Reseeding makes every start with the same seed give the same noise, keying wander and
    // phases.
    fe.rng.seed(fe.seed);
    for (double& p : fe.phase) p = std::uniform_real_distribution<double>(0.0, two_pi)(fe.rng);
    fe.next_edge.assign(fe.stations.size(), 0.0);
    fe.envelope.assign(fe.stations.size(), 1.0);
    fe.key_down.assign(fe.stations.size(), 1);
    for (size_t k = 0; k < fe.stations.size(); ++k)
        fe.next_edge[k] = fe.stations[k].start_s + fe.stations[k].key_period_s / 2.0;
    fe.sample = 0;
}

void front_end_block(test_front_end& fe, double* re, double* im) {
    std::normal_distribution<double> noise(0.0, fe.noise_rms);
    std::vector<double> amplitude(fe.stations.size()), step(fe.stations.size());
    const double noise_var = 2.0 * fe.noise_rms * fe.noise_rms;  // complex
    for (size_t s = 0; s < fe.stations.size(); ++s) {
        const double snr = std::pow(10.0, fe.stations[s].snr_db / 10.0);
        // A carrier's bin power is A^2 N^2 and noise's is N * 2 sigma^2 over N = block_size
        // samples, so A = sqrt(snr * 2 sigma^2 / N) gives snr_db in one bin.
        amplitude[s] = std::sqrt(snr * noise_var / block_size);
        step[s] = two_pi * fe.stations[s].offset_hz / fe.rate;
    }
    double clean_re[block_size], clean_im[block_size];
    for (int32_t n = 0; n < block_size; ++n) {
        const double t = double(fe.sample + n) / fe.rate;
        cplx s(noise(fe.rng), noise(fe.rng));
        for (size_t k = 0; k < fe.stations.size(); ++k) {
            const test_station& st = fe.stations[k];
            // The phase runs on before start_s too, so it stays continuous whenever the station
            // begins.
            fe.phase[k] = std::fmod(fe.phase[k] + step[k], two_pi);
            if (t < st.start_s) continue;
            double level = 1.0;
            if (st.key_period_s > 0.0) {
                if (t >= fe.next_edge[k]) {
                    fe.key_down[k] ^= 1;
                    fe.next_edge[k] += st.key_period_s / 2.0 + edge_wander(fe.rng);
                }
                // A per-sample step taking 5 ms from 0 to 1: at 96000 Hz, 1/480.
                const double ramp = 1.0 / (key_rise_s * fe.rate);
                fe.envelope[k] =
                    std::clamp(fe.envelope[k] + (fe.key_down[k] ? ramp : -ramp), 0.0, 1.0);
                level = fe.envelope[k];
            }
            s += std::polar(amplitude[k] * level, fe.phase[k]);
        }
        clean_re[n] = s.real();
        clean_im[n] = s.imag();
    }
    mismatch_block(fe, clean_re, clean_im, re, im);
}

void mismatch_block(test_front_end& fe, const double* s_re, const double* s_im, double* re,
                    double* im) {
    const test_mismatch& m = fe.mismatch;
    const double phi = m.phase_deg * std::numbers::pi / 180.0;
    const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
    // fe.sample advances here, so the next front_end_block's times follow on.
    for (int32_t n = 0; n < block_size; ++n, ++fe.sample) {
        // Newest first.
        std::move_backward(fe.hist_i.begin(), fe.hist_i.end() - 1, fe.hist_i.end());
        std::move_backward(fe.hist_q.begin(), fe.hist_q.end() - 1, fe.hist_q.end());
        fe.hist_i[0] = s_re[n];
        fe.hist_q[0] = cos_phi * s_im[n] - sin_phi * s_re[n];
        double q = 0.0;
        for (int32_t j = 0; j < filter_taps; ++j) q += fe.second_filter[j] * fe.hist_q[j];
        re[n] = fe.hist_i[first_delay];
        im[n] = (1.0 + m.gain) * q;
    }
}

void mismatch_response(const test_front_end& fe, double f_hz, cplx& k1, cplx& k2) {
    const double nu = two_pi * f_hz / fe.rate;
    const double phi = fe.mismatch.phase_deg * std::numbers::pi / 180.0;
    cplx g = 0.0;
    // g is the second filter's frequency response at nu.
    for (int32_t j = 0; j < filter_taps; ++j) g += fe.second_filter[j] * std::polar(1.0, -nu * j);
    const cplx a_i = std::polar(1.0, -nu * first_delay);
    const cplx a_q = (1.0 + fe.mismatch.gain) * g * std::cos(phi);
    const cplx a_x = -(1.0 + fe.mismatch.gain) * g * std::sin(phi);
    const cplx i(0.0, 1.0);
    // Writing I = (s + conj s) / 2 and Q = (s - conj s) / 2i in re + i im splits the output into
    // the s term k1 and the conj(s(-f)) term k2.
    k1 = (a_i + a_q + i * a_x) / 2.0;
    k2 = (a_i - a_q + i * a_x) / 2.0;
}

double image_rejection_db(const test_front_end& fe, const iq_auto_filter* filter, double f_hz) {
    cplx k1p, k2p, k1m, k2m;
    mismatch_response(fe, f_hz, k1p, k2p);
    mismatch_response(fe, -f_hz, k1m, k2m);
    const int32_t kp = grid_index(fe, f_hz), km = grid_index(fe, -f_hz);
    const cplx ap = filter ? at(filter->a, kp) : 1.0, bp = filter ? at(filter->b, kp) : 0.0;
    const cplx am = filter ? at(filter->a, km) : 1.0, bm = filter ? at(filter->b, km) : 0.0;
    // The station s at +f comes out at +f as t1 s and at -f as t2 conj(s).
    const cplx t1 = ap * k1p + bp * std::conj(k2m);
    const cplx t2 = am * k2m + bm * std::conj(k1p);
    // An image of exactly zero gives a very large finite value instead of infinity.
    return 20.0 * std::log10(std::abs(t1) / std::max(std::abs(t2), 1e-300));
}

double worst_image_rejection_db(const test_front_end& fe, const iq_auto_filter* filter,
                                double* where_hz) {
    double worst = 1e300;
    const double bin = double(fe.rate) / fft_size;
    // Bins 1 to fft_size/2 - 1, so DC and the Nyquist bin are never judged.
    for (int32_t k = 1; k < fft_size / 2; ++k) {
        const double f = k * bin;
        // At 96000 Hz this keeps 1000 to 43200 Hz.
        if (f < 1000.0 || f > 0.9 * fe.rate / 2.0) continue;
        for (double sf : {f, -f}) {
            const double r = image_rejection_db(fe, filter, sf);
            if (r < worst) {
                worst = r;
                if (where_hz) *where_hz = sf;
            }
        }
    }
    return worst;
}

std::vector<test_station> test_band(int32_t rate) {
    // Each station is an offset as a fraction of the half band, an SNR and a key period; at 48000
    // Hz, -0.04 * h is -960 Hz.
    const double h = rate / 2.0;
    return {{0.11 * h, 80.0, 0.0},  {-0.23 * h, 60.0, 1.0}, {0.37 * h, 45.0, 0.0},
            {-0.52 * h, 70.0, 0.0}, {0.66 * h, 30.0, 2.0},  {-0.79 * h, 55.0, 0.0},
            {0.86 * h, 65.0, 1.5},  {-0.04 * h, 40.0, 0.0}};
}

iq_learner::iq_learner() {
    reset_iq_auto(*state);
    reset_iq_fit(*fit);
}

void iq_learner::run(test_front_end& fe, double seconds, bool learning) {
    // Rounded to whole blocks, so a fraction of a block counts as one from one half up.
    const int blocks = int(seconds * fe.rate / block_size + 0.5);
    for (int b = 0; b < blocks; ++b) {
        front_end_block(fe, re, im);
        process_iq_auto(*state, re, im);
        // The fit runs after each block's correction, reading the state it left.
        if (learning) run_iq_fit(*fit, *state);
    }
}
