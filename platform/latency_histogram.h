#pragma once
// How late a thread is, as counts of durations in buckets that double: the wake-up latency
// of the DSP and stream threads, and how long after its input a block goes out. One thread
// adds; any thread reads (a reader may see a count or two of a sample in flight) and may ask
// for a fresh start, which the adding thread makes at its next sample.
// histogram_add neither allocates, locks nor waits.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/relaxed.h"

// [us] upper bounds of the buckets; the last bucket holds everything above the last bound.
constexpr int64_t latency_bounds_us[] = {50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
constexpr size_t latency_buckets = sizeof latency_bounds_us / sizeof latency_bounds_us[0] + 1;

struct latency_histogram {
    relaxed<uint64_t> counts[latency_buckets];
    relaxed<int64_t> worst_us{0};  // [us] the longest seen
    std::atomic<bool> restart_wanted{false};
};

// Any thread: the counts start again from zero at the next sample.
inline void histogram_restart(latency_histogram& h) {
    h.restart_wanted.store(true, std::memory_order_relaxed);
}

inline void histogram_add(latency_histogram& h, int64_t us) {
    if (h.restart_wanted.exchange(false, std::memory_order_relaxed)) {
        for (auto& c : h.counts) c = 0;
        h.worst_us = 0;
    }
    size_t k = 0;
    while (k + 1 < latency_buckets && us >= latency_bounds_us[k]) ++k;
    ++h.counts[k];
    if (us > h.worst_us.load()) h.worst_us = us;
}

inline uint64_t histogram_total(const latency_histogram& h) {
    uint64_t n = 0;
    for (const auto& c : h.counts) n += c.load();
    return n;
}
