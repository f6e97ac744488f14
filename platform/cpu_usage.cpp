/*
 * Samples the process's user CPU time and the machine's steal time, each as the change since the
 * previous sample, which the caller keeps in a sampler struct. Steal is read from the first line
 * of /proc/stat.
 */
#include "platform/cpu_usage.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

int64_t process_user_time_us() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec;
}

namespace {
int64_t monotonic_us() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
}  // namespace

int32_t cpu_sample_percent(cpu_sampler& s) {
    const int64_t user = process_user_time_us();
    const int64_t wall = monotonic_us();
    int32_t percent = 0;
    // The first sample (last_user_us still -1), or a clock that has not moved, gives 0. For
    // example, 15,500 us of user time over 100,000 us gives (1,550,000 + 50,000) / 100,000 = 16.
    if (s.last_user_us >= 0 && wall > s.last_wall_us) {
        // Rounded to the nearest percent of one core, like a formatted counter value.
        percent = int32_t(((user - s.last_user_us) * 100 + (wall - s.last_wall_us) / 2) /
                          (wall - s.last_wall_us));
    }
    s.last_user_us = user;
    s.last_wall_us = wall;
    return percent;
}

bool parse_cpu_times(std::string_view line, int64_t& total, int64_t& steal) {
    // Only the all-CPU line starts with "cpu " and a space; per-core lines ("cpu0") are refused.
    if (line.substr(0, 4) != "cpu ") return false;
    line.remove_prefix(4);
    total = 0;
    steal = 0;
    int fields = 0;
    // user nice system idle iowait irq softirq steal [guest guest_nice: inside user, nice]
    for (; fields < 8; ++fields) {
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        // Parsing stops at the first non-digit. With fewer than eight fields, steal stays 0, and
        // with fewer than four the line is refused.
        if (line.empty() || line.front() < '0' || line.front() > '9') break;
        int64_t value = 0;
        while (!line.empty() && line.front() >= '0' && line.front() <= '9') {
            value = value * 10 + (line.front() - '0');
            line.remove_prefix(1);
        }
        total += value;
        if (fields == 7) steal = value;
    }
    return fields >= 4;
}

int32_t steal_sample_permille(steal_sampler& s) {
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return -1;
    char line[256];
    // Only the first line is read, which in /proc/stat is the all-CPU line.
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    int64_t total = 0, steal = 0;
    if (!read || !parse_cpu_times(line, total, steal)) return -1;
    int32_t permille = 0;
    // For example, total grew by 2,000 ticks and steal by 30 gives 30 * 1000 / 2000 = 15 per
    // mille.
    if (s.last_total >= 0 && total > s.last_total)
        permille = int32_t((steal - s.last_steal) * 1000 / (total - s.last_total));
    s.last_total = total;
    s.last_steal = steal;
    return permille;
}
