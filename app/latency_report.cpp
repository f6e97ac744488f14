/*
 * Prints how late the receiver's threads woke whenever SIGUSR1 asks for it. The handler only sets
 * an atomic flag. report_latencies_if_asked, called from an ordinary thread, swaps the flag back
 * to false. If it was set, the function writes three histogram lines and one line of output-margin
 * figures to stderr, then restarts the three histograms so the next report covers only the time
 * since this one. Several signals arriving before one call produce a single report.
 */
#include "app/latency_report.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> report_asked{false};

void on_report_signal(int) {
    report_asked.store(true, std::memory_order_relaxed);
}

}  // namespace

void install_latency_report_signal() {
    struct sigaction sa {};
    sa.sa_handler = on_report_signal;
    sigemptyset(&sa.sa_mask);
    // With SA_RESTART, system calls interrupted by SIGUSR1 are restarted instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
}

std::string histogram_line(const char* what, const latency_histogram& h) {
    std::string line = std::string(what) + " [us]:";
    char part[48];
    for (size_t k = 0; k < latency_buckets; ++k) {
        // Every bucket but the last prints "<bound count", and the last prints ">=" with the
        // previous bucket's bound. With bounds 50 and 100 and three buckets, the line reads "<50
        // a, <100 b, >=100 c".
        if (k + 1 < latency_buckets)
            std::snprintf(part, sizeof part, "%s <%lld %llu", k ? "," : "",
                          (long long)latency_bounds_us[k], (unsigned long long)h.counts[k].load());
        else
            std::snprintf(part, sizeof part, ", >=%lld %llu", (long long)latency_bounds_us[k - 1],
                          (unsigned long long)h.counts[k].load());
        line += part;
    }
    std::snprintf(part, sizeof part, "; worst %lld (%llu in all)", (long long)h.worst_us.load(),
                  (unsigned long long)histogram_total(h));
    return line + part;
}

void report_latencies_if_asked(signal_state& signal, audio_counters& audio) {
    // exchange reads the flag and clears it in one step, so a signal that arrives after this point
    // is kept for the next call.
    if (!report_asked.exchange(false, std::memory_order_relaxed)) return;
    std::fprintf(stderr, "tolvan: %s\n",
                 histogram_line("DSP thread woken after the input block", signal.dsp_wake).c_str());
    std::fprintf(stderr, "tolvan: %s\n",
                 histogram_line("stream thread woken after its time", audio.stream_wake).c_str());
    std::fprintf(stderr, "tolvan: %s\n",
                 histogram_line("block out after its input", audio.block_age).c_str());
    std::fprintf(stderr,
                 "tolvan: output margin %.1f ms, deadline %.1f ms, take %.1f ms, floor %.1f ms, "
                 "least left after a take %.1f ms; "
                 "grown %u times, shrunk %u times since the stream started\n",
                 double(audio.margin_us.load()) / 1000.0, double(audio.deadline_us.load()) / 1000.0,
                 double(audio.take_us.load()) / 1000.0, double(audio.floor_us.load()) / 1000.0,
                 double(audio.left_us.load()) / 1000.0,
                 unsigned(audio.margin_grown.load()), unsigned(audio.margin_shrunk.load()));
    // Only the three histograms are restarted. The margin and take figures and the grown and
    // shrunk counts are printed as they stand.
    for (latency_histogram* h : {&signal.dsp_wake, &audio.stream_wake, &audio.block_age})
        histogram_restart(*h);
}
