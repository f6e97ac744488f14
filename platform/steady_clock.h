#pragma once
// The monotonic clock every thread of the receiver dates its events with.
#include <chrono>
#include <cstdint>

// [us] of the steady clock.
inline int64_t steady_now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// [ms] of the same clock.
inline int64_t steady_now_ms() {
    return steady_now_us() / 1000;
}
