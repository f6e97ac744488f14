#pragma once
// The process's own user-CPU time as a percentage of one core over the last interval, and
// the host's steal: the time a virtual machine's host gave to other guests.
#include <cstdint>
#include <string_view>

struct cpu_sampler {
    int64_t last_user_us = -1;  // [us] user CPU time at the last sample
    int64_t last_wall_us = 0;   // [us] monotonic clock at the last sample
};

// Takes a sample; returns the percentage since the previous sample (0 at the first one).
int32_t cpu_sample_percent(cpu_sampler& s);
int64_t process_user_time_us();

struct steal_sampler {
    int64_t last_total = -1;  // [clock ticks, all cores] the machine's CPU time at the last sample
    int64_t last_steal = 0;   // [clock ticks] of it stolen by the host
};

// Takes a sample; returns the share of the machine's CPU time the host took since the
// previous sample [per mille], 0 at the first one, -1 where the system does not tell.
int32_t steal_sample_permille(steal_sampler& s);
// One "cpu" line of /proc/stat: all its time and the steal (the eighth field) [clock ticks].
bool parse_cpu_times(std::string_view line, int64_t& total, int64_t& steal);
