#include "dsp/iq_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using cplx = std::complex<double>;
constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr int32_t P = iq_fit_params;
using matrix = std::array<std::array<double, P>, P>;
constexpr int32_t gain_order = iq_fit_gain_order;
constexpr int32_t phase_order = iq_fit_phase_order;
constexpr int32_t quadrature_order = iq_fit_quadrature_order;

// The taps' taper: flat over the middle (the ripple and delay taps kept as designed), a
// Kaiser window's half (side lobes ~80 dB down) over the rest.
constexpr double taper_beta = 8.0;
constexpr double taper_flat = 0.3;  // part of each half that is flat
// What a card's mismatch is expected to be at most, per parameter: the prior's standard
// deviation around the correction started from (none, a found delay, a restored one). Its
// information (1 / sd^2) keeps a part the sums hardly show where it was.
constexpr double expected_ripple = 0.05;     // gain and phase harmonics, relative
constexpr double expected_delay = 0.5;       // [samples] beyond what was found
constexpr double expected_quadrature = 0.1;  // [rad]

double prior_information(int32_t p) {
    const double sd = p == gain_order + 1                ? expected_delay
                      : p > gain_order + 1 + phase_order ? expected_quadrature
                                                         : expected_ripple;
    return 1.0 / (sd * sd);
}
constexpr double fading = 0.97;  // weight of all earlier sums at each step
// Estimates near their noise count for little: a part of the solution estimated at z standard
// deviations is taken with the factor z^2 / (z^2 + shrink_sigmas^2). A perfect card is left
// alone instead of being given a correction made of estimation noise, and a part that grows
// significant comes in gradually, not at a jump.
constexpr double shrink_sigmas = 3.0;
// A step sees large errors only roughly (it works to first order): no step changes w by more
// than this anywhere.
constexpr double largest_change = 0.05;
// Steps a restored correction counts as: past those with few blocks.
constexpr int32_t theta_restored_updates = 20;
constexpr double power_floor = 1e-12;  // relative to the mean bin power: digital silence
// A pair whose correlation the fitted model leaves unexplained by more than this part of its
// stronger side's power is no image (the model has brought those far lower): two real
// stations at each other's mirror. Judged only once the first steps are done.
constexpr double outlier_level = 0.03;
constexpr double outlier_sigmas = 8.0;
constexpr int32_t outlier_after_updates = 6;
// The first step looks for the delay between the channels outright: a step of the
// least-squares kind sees only small errors, and a card may sample one channel a whole
// sample or more after the other.
constexpr double delay_reach = 3.0;      // [samples] either way
constexpr double delay_spacing = 0.05;   // [samples]
constexpr double delay_gain = 0.5;       // the image left must halve to take a delay
constexpr double delay_near_best = 1.5;  // leaving at most this much more image than the best

// Modified Bessel function I0, for the Kaiser window.
double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// What parameter p contributes to w(+k) and w(-k) at nu = 2 pi k / points. The parameters:
// the change of H (relative): cosines m = 0..gain_order (even, real: the gain), a delay term
// i nu and sines m = 1..phase_order (odd, imaginary: the phase); the change of U: cosines
// m = 0..quadrature_order (real: the quadrature error, the same for both halves of the slice
// as a mixer's is). w = (dH - i dU) / 2.
void basis(double nu, std::array<cplx, P>& plus, std::array<cplx, P>& minus) {
    int32_t p = 0;
    const cplx i(0.0, 1.0);
    for (int32_t m = 0; m <= gain_order; ++m, ++p) plus[p] = minus[p] = std::cos(m * nu) / 2.0;
    plus[p] = i * nu / 2.0;
    minus[p] = -plus[p];
    ++p;
    for (int32_t m = 1; m <= phase_order; ++m, ++p) {
        plus[p] = i * std::sin(m * nu) / 2.0;
        minus[p] = -plus[p];
    }
    for (int32_t m = 0; m <= quadrature_order; ++m, ++p)
        plus[p] = minus[p] = -i * std::cos(m * nu) / 2.0;
}

// dH and dU at nu from the parameters.
void changes(const double* x, double nu, cplx& dh, cplx& du) {
    int32_t p = 0;
    double even = 0.0, odd = 0.0;
    for (int32_t m = 0; m <= gain_order; ++m) even += x[p++] * std::cos(m * nu);
    odd += x[p++] * nu;
    for (int32_t m = 1; m <= phase_order; ++m) odd += x[p++] * std::sin(m * nu);
    dh = cplx(even, odd);
    even = 0.0;
    for (int32_t m = 0; m <= quadrature_order; ++m) even += x[p++] * std::cos(m * nu);
    du = cplx(even, 0.0);
}

constexpr int32_t delay_param = gain_order + 1;

void responses_of_theta(iq_fit_state& f) {
    for (int32_t k = 0; k <= iq_stats_half; ++k) {
        cplx dh, du;
        changes(f.theta, two_pi * k / iq_stats_points, dh, du);
        f.h[k] = std::exp(dh);
        f.u[k] = du;
    }
}

// Solves a x = r for symmetric positive definite a (P x P, overwritten). False if singular.
bool solve(matrix& a, std::array<double, P>& r, double* x) {
    for (int32_t j = 0; j < P; ++j) {
        double d = a[j][j];
        for (int32_t k = 0; k < j; ++k) d -= a[j][k] * a[j][k];
        if (!(d > 0.0)) return false;
        a[j][j] = std::sqrt(d);
        for (int32_t i = j + 1; i < P; ++i) {
            double s = a[i][j];
            for (int32_t k = 0; k < j; ++k) s -= a[i][k] * a[j][k];
            a[i][j] = s / a[j][j];
        }
    }
    for (int32_t i = 0; i < P; ++i) {
        double s = r[i];
        for (int32_t k = 0; k < i; ++k) s -= a[i][k] * x[k];
        x[i] = s / a[i][i];
    }
    for (int32_t i = P - 1; i >= 0; --i) {
        double s = x[i];
        for (int32_t k = i + 1; k < P; ++k) s -= a[k][i] * x[k];
        x[i] = s / a[i][i];
    }
    return true;
}

// Scales the step from `from` to `to` down so that w changes by at most largest_change.
void limit_change(const double* from, double* to) {
    double d[P];
    for (int32_t p = 0; p < P; ++p) d[p] = to[p] - from[p];
    double most = 0.0;
    std::array<cplx, P> wp, wm;
    for (int32_t k = 1; k < iq_stats_half; k += 8) {
        basis(two_pi * k / iq_stats_points, wp, wm);
        cplx a = 0.0, b = 0.0;
        for (int32_t p = 0; p < P; ++p) {
            a += d[p] * wp[p];
            b += d[p] * wm[p];
        }
        most = std::max({most, std::abs(a), std::abs(b)});
    }
    if (most <= largest_change) return;
    for (int32_t p = 0; p < P; ++p) to[p] = from[p] + d[p] * largest_change / most;
}

// Eigenvalues l and eigenvectors (columns of v) of symmetric a, by cyclic Jacobi rotations.
void eigen(matrix a, matrix& v, std::array<double, P>& l) {
    v = {};
    for (int32_t i = 0; i < P; ++i) v[i][i] = 1.0;
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = 0.0, diag = 0.0;
        for (int32_t i = 0; i < P; ++i) {
            diag += a[i][i] * a[i][i];
            for (int32_t j = i + 1; j < P; ++j) off += a[i][j] * a[i][j];
        }
        if (off <= 1e-30 * diag) break;
        for (int32_t p = 0; p < P; ++p)
            for (int32_t q = p + 1; q < P; ++q) {
                if (a[p][q] == 0.0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c;
                for (int32_t k = 0; k < P; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - sn * akq;
                    a[k][q] = sn * akp + c * akq;
                }
                for (int32_t k = 0; k < P; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - sn * aqk;
                    a[q][k] = sn * apk + c * aqk;
                }
                for (int32_t k = 0; k < P; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - sn * vkq;
                    v[k][q] = sn * vkp + c * vkq;
                }
            }
    }
    for (int32_t i = 0; i < P; ++i) l[i] = a[i][i];
}

// The solution of a x = r (a the information, symmetric positive definite) as its departure
// from `prior`, each part along an eigenvector shrunk by how clearly the sums show it.
void significant_solution(const matrix& a, std::array<double, P> r, const double* prior,
                          double* x) {
    for (int32_t p = 0; p < P; ++p)
        for (int32_t t = 0; t < P; ++t) r[p] -= a[p][t] * prior[t];
    matrix v;
    std::array<double, P> l;
    eigen(a, v, l);
    std::copy(prior, prior + P, x);
    for (int32_t i = 0; i < P; ++i) {
        if (!(l[i] > 0.0)) continue;
        double proj = 0.0;
        for (int32_t k = 0; k < P; ++k) proj += v[k][i] * r[k];
        // Estimate proj / l with standard deviation 1 / sqrt(l).
        const double z2 = proj * proj / l[i];
        const double taken = std::max(0.0, 1.0 - shrink_sigmas * shrink_sigmas / z2);
        for (int32_t k = 0; k < P; ++k) x[k] += v[k][i] * proj / l[i] * taken;
    }
}

struct pair_sums {
    double plus, minus;
    cplx cross;
};

pair_sums pair_at(const iq_auto_stats& s, int32_t k, double floor) {
    return {std::max(s.plus[k], floor), std::max(s.minus[k], floor),
            cplx(s.cross_re[k], s.cross_im[k])};
}

// The normal equations of the weighted least-squares step over the pairs that `use` admits
// (all when null): a x = r, x the change that would remove what the sums show.
void normal_equations(const iq_auto_stats& s, double floor, const uint8_t* use, matrix& a,
                      std::array<double, P>& r) {
    a = {};
    r = {};
    std::array<cplx, P> wp, wm, psi;
    for (int32_t k = 1; k < iq_stats_half; ++k) {
        if (use && !use[k]) continue;
        const pair_sums q = pair_at(s, k, floor);
        const double weight = s.blocks / (q.plus * q.minus);
        basis(two_pi * k / iq_stats_points, wp, wm);
        for (int32_t p = 0; p < P; ++p) psi[p] = wm[p] * q.plus + wp[p] * q.minus;
        for (int32_t p = 0; p < P; ++p) {
            const cplx cp = std::conj(psi[p]) * weight;
            for (int32_t t = 0; t <= p; ++t) a[p][t] += (cp * psi[t]).real();
            r[p] += (cp * q.cross).real();
        }
    }
    for (int32_t p = 0; p < P; ++p)
        for (int32_t t = p + 1; t < P; ++t) a[p][t] = a[t][p];
}

bool step(const iq_auto_stats& s, double floor, const uint8_t* use, double* x) {
    matrix a;
    std::array<double, P> r;
    normal_equations(s, floor, use, a, r);
    for (int32_t p = 0; p < P; ++p) a[p][p] += prior_information(p);
    return solve(a, r, x);
}

// Whether the step leaves a pair's correlation unexplained: by more than outlier_level of
// its stronger side's power, and by more than chance would (outlier_sigmas standard
// deviations; a pair of noise is as correlated as 1 / sqrt(blocks) by chance).
bool unexplained(const iq_auto_stats& s, double floor, int32_t k, const double* x) {
    std::array<cplx, P> wp, wm;
    basis(two_pi * k / iq_stats_points, wp, wm);
    const pair_sums q = pair_at(s, k, floor);
    cplx model = 0.0;
    for (int32_t p = 0; p < P; ++p) model += x[p] * (wm[p] * q.plus + wp[p] * q.minus);
    const double left = std::norm(q.cross - model);
    const double strong = std::max(q.plus, q.minus);
    return left > outlier_level * outlier_level * strong * strong &&
           left * s.blocks > outlier_sigmas * outlier_sigmas * q.plus * q.minus;
}

// How much image a pure delay correction of `delay` samples would leave, from sums gathered
// behind no correction: the power-weighted correlation of the pairs after it, worked out
// exactly from the sums (y(k) = alpha x(k) + beta conj(x(-k)) for each pair).
double image_after_delay(const iq_auto_stats& s, double floor, double delay) {
    double sum = 0.0;
    for (int32_t k = 1; k < iq_stats_half; ++k) {
        const pair_sums q = pair_at(s, k, floor);
        const cplx h = std::polar(1.0, two_pi * k / iq_stats_points * delay);
        const cplx ap = (1.0 + h) / 2.0, bp = (1.0 - h) / 2.0;  // at +k
        const cplx am = std::conj(ap), bm = std::conj(bp);      // at -k
        const cplx c =
            ap * am * q.cross + ap * bm * q.plus + bp * am * q.minus + bp * bm * std::conj(q.cross);
        const double pp = std::norm(ap) * q.plus + std::norm(bp) * q.minus +
                          2.0 * (ap * std::conj(bp) * q.cross).real();
        const double pm = std::norm(am) * q.minus + std::norm(bm) * q.plus +
                          2.0 * (am * std::conj(bm) * q.cross).real();
        sum += std::norm(c) / std::max(pp + pm, floor);
    }
    return sum;
}

// The delay [samples] that leaves the least image, 0 unless it clearly beats none. A delay
// off by half a period at some frequency swaps the two sides there, which leaves a pair just
// as uncorrelated: with stations at a few frequencies only, a large delay can look as good
// as the true one. Of the delays about as good as the best, the smallest is taken: a card's
// channels are a fraction of a sample apart, or about one.
double find_delay(const iq_auto_stats& s, double floor) {
    constexpr int32_t steps = int32_t(delay_reach / delay_spacing + 0.5);
    double image[2 * steps + 1];
    double least = 1e300;
    for (int32_t i = -steps; i <= steps; ++i) {
        image[i + steps] = image_after_delay(s, floor, i * delay_spacing);
        least = std::min(least, image[i + steps]);
    }
    if (!(least < delay_gain * image[steps])) return 0.0;
    for (int32_t d = 0; d <= steps; ++d)
        for (int32_t i : {steps - d, steps + d})
            if (image[i] <= delay_near_best * least) return (i - steps) * delay_spacing;
    return 0.0;
}

// A Hermitian response on the statistics' grid (k = 0 .. half) with the correction's delay,
// turned into iq_auto_taps tapered real taps.
void taps_of(iq_fit_state& f, const cplx* resp, double* taps) {
    const int32_t n = iq_stats_points;
    for (int32_t k = 0; k < n; ++k) {
        const cplx v = k <= n / 2 ? resp[k] : std::conj(resp[n - k]);
        const cplx d = v * std::polar(1.0, -two_pi * double(k) * iq_auto_delay / n);
        f.grid[2 * k] = d.real();
        f.grid[2 * k + 1] = k == n / 2 ? 0.0 : d.imag();
    }
    complex_fft(2 * n, +1, f.grid, f.fft_ip, f.fft_w);
    for (int32_t j = 0; j < iq_auto_taps; ++j) taps[j] = f.grid[2 * j] / n * f.taper[j];
}

}  // namespace

void reset_iq_fit(iq_fit_state& f) {
    std::fill(f.h, f.h + iq_stats_half + 1, cplx(1.0, 0.0));
    std::fill(f.u, f.u + iq_stats_half + 1, cplx(0.0, 0.0));
    f.generation = 0;
    f.updates = 0;
    std::fill(f.theta, f.theta + P, 0.0);
    std::fill(f.prior, f.prior + P, 0.0);
    std::fill(f.info_rhs, f.info_rhs + P, 0.0);
    for (auto& row : f.info) std::fill(row, row + P, 0.0);
    const double i0 = bessel_i0(taper_beta);
    const double half = (iq_auto_taps - 1) / 2.0;
    for (int32_t j = 0; j < iq_auto_taps; ++j) {
        const double t =
            std::max(0.0, (std::abs(j - half) / half - taper_flat) / (1.0 - taper_flat));
        f.taper[j] = bessel_i0(taper_beta * std::sqrt(std::max(0.0, 1.0 - t * t))) / i0;
    }
    f.fft_ip[0] = 0;
}

int32_t iq_fit_blocks_needed(const iq_fit_state& f) {
    if (f.updates < 6) return 4;
    if (f.updates < 10) return 8;
    return 16;
}

bool fit_iq(iq_fit_state& f, const iq_auto_stats& s, iq_auto_filter& out) {
    if (s.generation != f.generation || s.blocks < iq_fit_blocks_needed(f)) return false;
    double mean = 0.0;
    for (int32_t k = 1; k < iq_stats_half; ++k) mean += s.plus[k] + s.minus[k];
    mean /= 2.0 * (iq_stats_half - 1);
    if (!(mean > 0.0) || !std::isfinite(mean)) return false;  // silence, or no numbers
    const double floor = mean * power_floor;

    if (f.updates == 0) {
        const double delay = find_delay(s, floor);
        if (delay != 0.0) {
            f.theta[delay_param] = delay;
            f.prior[delay_param] = delay;
            responses_of_theta(f);
            ++f.updates;
            ++f.generation;
            design_iq_filter(f, out);
            return true;
        }
    }

    double x[P];
    if (!step(s, floor, nullptr, x)) return false;
    uint8_t use[iq_stats_half];
    bool all = true;
    if (f.updates >= outlier_after_updates) {
        for (int32_t k = 1; k < iq_stats_half; ++k) {
            use[k] = !unexplained(s, floor, k, x);
            all = all && use[k];
        }
    }
    matrix a;
    std::array<double, P> r;
    normal_equations(s, floor, all ? nullptr : use, a, r);

    // These sums measured the correction theta: they say theta + a^-1 r is right. Added to
    // what the earlier ones said, faded.
    for (int32_t p = 0; p < P; ++p) {
        double at = 0.0;
        for (int32_t t = 0; t < P; ++t) at += a[p][t] * f.theta[t];
        f.info_rhs[p] = fading * f.info_rhs[p] + at + r[p];
        for (int32_t t = 0; t < P; ++t) f.info[p][t] = fading * f.info[p][t] + a[p][t];
    }
    matrix total;
    std::array<double, P> rhs;
    for (int32_t p = 0; p < P; ++p) {
        for (int32_t t = 0; t < P; ++t) total[p][t] = f.info[p][t];
        total[p][p] += prior_information(p);
        rhs[p] = f.info_rhs[p] + prior_information(p) * f.prior[p];
    }
    double theta[P];
    significant_solution(total, rhs, f.prior, theta);
    for (double v : theta)
        if (!std::isfinite(v)) return false;
    limit_change(f.theta, theta);
    std::copy(theta, theta + P, f.theta);
    responses_of_theta(f);
    ++f.updates;
    ++f.generation;
    design_iq_filter(f, out);
    return true;
}

void design_iq_filter(iq_fit_state& f, iq_auto_filter& out) {
    taps_of(f, f.h, f.taps_h);
    taps_of(f, f.u, f.taps_u);

    // On the overlap-save grid: Z = H4 + i U4 from the two real tap sets at once.
    std::fill(f.wide, f.wide + fft_doubles, 0.0);
    for (int32_t j = 0; j < iq_auto_taps; ++j) {
        f.wide[2 * j] = f.taps_h[j];
        f.wide[2 * j + 1] = f.taps_u[j];
    }
    complex_fft(fft_doubles, -1, f.wide, f.fft_ip, f.fft_w);
    for (int32_t k = 0; k < fft_size; ++k) {
        const int32_t m = (fft_size - k) & (fft_size - 1);
        const cplx z(f.wide[2 * k], f.wide[2 * k + 1]);
        const cplx zm = std::conj(cplx(f.wide[2 * m], f.wide[2 * m + 1]));
        const cplx h4 = (z + zm) / 2.0;
        const cplx u4 = (z - zm) / cplx(0.0, 2.0);
        const cplx e = std::polar(1.0, -two_pi * double(k) * iq_auto_delay / fft_size);
        const cplx a = (e + cplx(0.0, 1.0) * u4 + h4) / 2.0;
        const cplx b = (e + cplx(0.0, 1.0) * u4 - h4) / 2.0;
        out.a[2 * k] = a.real();
        out.a[2 * k + 1] = a.imag();
        out.b[2 * k] = b.real();
        out.b[2 * k + 1] = b.imag();
    }
    out.generation = f.generation;
}

void restore_iq_fit(iq_fit_state& f, const double* theta, uint32_t generation,
                    iq_auto_filter& out) {
    reset_iq_fit(f);
    std::copy(theta, theta + P, f.theta);
    std::copy(theta, theta + P, f.prior);
    // Past the first step: the delay is not looked for again, nor taken from rough steps.
    f.updates = theta_restored_updates;
    f.generation = generation;
    responses_of_theta(f);
    design_iq_filter(f, out);
}

bool run_iq_fit(iq_fit_state& f, iq_auto_state& a) {
    if (!tb_take(a.stats)) return false;
    if (!fit_iq(f, tb_front(a.stats), tb_back(a.filter))) return false;
    tb_publish(a.filter);
    return true;
}

double learned_image_rejection_db(const iq_fit_state& f, int32_t k) {
    // The station at k has its mirror at -k; there the correction takes
    // y = alpha x + beta conj(x(-f)), and the card's own rejection is |alpha / beta|^2.
    const int32_t m = std::abs(k);
    const cplx h = k > 0 ? std::conj(f.h[m]) : f.h[m];
    const cplx u = k > 0 ? std::conj(f.u[m]) : f.u[m];
    const cplx i(0.0, 1.0);
    const double alpha = std::abs((1.0 + h + i * u) / 2.0);
    const double beta = std::abs((1.0 - h + i * u) / 2.0);
    return 20.0 * std::log10(alpha / std::max(beta, 1e-300));
}
