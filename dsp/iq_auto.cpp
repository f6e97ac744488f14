#include "dsp/iq_auto.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr int32_t stretches_per_block = 2;  // statistics' transforms per block

// The correction that changes nothing but the delay: y = x[n - iq_auto_delay].
void identity_filter(iq_auto_filter& f) {
    for (int32_t k = 0; k < fft_size; ++k) {
        const double w = -two_pi * double(k) * iq_auto_delay / fft_size;
        f.a[2 * k] = std::cos(w);
        f.a[2 * k + 1] = std::sin(w);
        f.b[2 * k] = 0.0;
        f.b[2 * k + 1] = 0.0;
    }
    f.generation = 0;
}

// 4-term Blackman-Harris: side lobes 92 dB down, so that a strong station's leakage does not
// pass for a correlation between distant bins.
void make_window(double* w, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const double x = two_pi * double(i) / double(n);
        w[i] =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
}

void clear_sums(iq_auto_stats& s, uint32_t generation) {
    std::memset(&s, 0, sizeof s);
    s.generation = generation;
}

// Y(k) = a(k) Z(k) + b(k) conj(Z(-k)) over the whole transform, from z into y.
void apply_filter(const iq_auto_filter& f, const double* z, double* y) {
    for (int32_t k = 0; k < fft_size; ++k) {
        const int32_t m = (fft_size - k) & (fft_size - 1);
        const double zr = z[2 * k], zi = z[2 * k + 1];
        const double cr = z[2 * m], ci = -z[2 * m + 1];
        const double ar = f.a[2 * k], ai = f.a[2 * k + 1];
        const double br = f.b[2 * k], bi = f.b[2 * k + 1];
        y[2 * k] = ar * zr - ai * zi + br * cr - bi * ci;
        y[2 * k + 1] = ar * zi + ai * zr + br * ci + bi * cr;
    }
}

// Adds one windowed stretch of iq_stats_points samples (complex interleaved) to the sums.
void gather(iq_auto_state& s, const double* z) {
    for (int32_t n = 0; n < iq_stats_points; ++n) {
        s.spectrum[2 * n] = z[2 * n] * s.window[n];
        s.spectrum[2 * n + 1] = z[2 * n + 1] * s.window[n];
    }
    complex_fft(2 * iq_stats_points, -1, s.spectrum, s.stats_fft_ip, s.stats_fft_w);
    iq_auto_stats& t = s.sums;
    for (int32_t k = 1; k < iq_stats_half; ++k) {
        const int32_t m = iq_stats_points - k;
        const double pr = s.spectrum[2 * k], pi = s.spectrum[2 * k + 1];
        const double mr = s.spectrum[2 * m], mi = s.spectrum[2 * m + 1];
        t.plus[k] += pr * pr + pi * pi;
        t.minus[k] += mr * mr + mi * mi;
        t.cross_re[k] += pr * mr - pi * mi;
        t.cross_im[k] += pr * mi + pi * mr;
    }
}

}  // namespace

void reset_iq_auto(iq_auto_state& s) {
    for (iq_auto_filter& f : s.filter.slots) identity_filter(f);
    s.filter.middle.store(1);
    s.filter.back = 0;
    s.filter.front = 2;
    for (iq_auto_stats& t : s.stats.slots) clear_sums(t, 0);
    s.stats.middle.store(1);
    s.stats.back = 0;
    s.stats.front = 2;
    std::memset(s.history, 0, sizeof s.history);
    std::memset(s.recent, 0, sizeof s.recent);
    make_window(s.window, iq_stats_points);
    clear_sums(s.sums, 0);
    s.blocks_in_sums = 0;
    s.fft_ip[0] = 0;
    s.stats_fft_ip[0] = 0;
}

void process_iq_auto(iq_auto_state& s, double* re, double* im) {
    if (tb_take(s.filter) && tb_front(s.filter).generation != s.sums.generation) {
        clear_sums(s.sums, tb_front(s.filter).generation);
        s.blocks_in_sums = 0;
    }
    const iq_auto_filter& f = tb_front(s.filter);

    // Overlap-save: the transform covers the previous fft_size - block_size samples and this
    // block; the last block_size outputs are free of wrap-around.
    constexpr int32_t kept = 2 * (fft_size - block_size);
    std::memmove(s.history, s.history + 2 * block_size, sizeof(double) * kept);
    for (int32_t n = 0; n < block_size; ++n) {
        s.history[kept + 2 * n] = re[n];
        s.history[kept + 2 * n + 1] = im[n];
    }
    std::memcpy(s.work, s.history, sizeof s.work);
    complex_fft(fft_doubles, -1, s.work, s.fft_ip, s.fft_w);
    apply_filter(f, s.work, s.filtered);
    complex_fft(fft_doubles, +1, s.filtered, s.fft_ip, s.fft_w);
    constexpr double scale = 1.0 / fft_size;
    // The corrected output goes on after the previous block's in `recent`.
    double* recent = s.recent + 2 * block_size;
    std::memmove(s.recent, recent, sizeof(double) * 2 * block_size);
    const double* y = s.filtered + kept;
    for (int32_t n = 0; n < block_size; ++n) {
        re[n] = y[2 * n] * scale;
        im[n] = y[2 * n + 1] * scale;
        recent[2 * n] = re[n];
        recent[2 * n + 1] = im[n];
    }

    // Stretches overlapping by half: the window wastes less of the signal. Not the stretch
    // that reaches back before the start (the signal's onset in the middle of a stretch
    // spreads every station over the whole slice, mirror included) or before a new
    // correction.
    ++s.blocks_in_sums;
    for (int32_t i = std::min(s.blocks_in_sums, stretches_per_block) - 1; i >= 0; --i)
        gather(s, recent - 2 * i * (block_size / stretches_per_block));
    ++s.sums.blocks;
    if (s.sums.blocks % s.stats_every == 0) {
        tb_back(s.stats) = s.sums;
        tb_publish(s.stats);
    }
}
