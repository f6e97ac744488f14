#include "platform/cpu_usage.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/thread.h"

TEST(CpuUsage, FirstSampleIsZero) {
    cpu_sampler s;
    EXPECT_EQ(cpu_sample_percent(s), 0);
}

TEST(CpuUsage, IdleProcessIsNearZero) {
    cpu_sampler s;
    cpu_sample_percent(s);
    sleep_ms(300);
    EXPECT_LE(cpu_sample_percent(s), 10);
}

TEST(CpuUsage, BusyLoopIsNearOneCore) {
    cpu_sampler s;
    cpu_sample_percent(s);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    volatile double x = 0;
    while (std::chrono::steady_clock::now() < end) x = x + 1.0;
    const int p = cpu_sample_percent(s);
    EXPECT_GE(p, 25);  // sanitizers and other processes take some of it
    EXPECT_LE(p, 110);
}

// The host's steal is the eighth field of /proc/stat's "cpu" line; older kernels without
// it (four to seven fields) tell none, and anything else is not a line to read.
TEST(StealSample, TheCpuLineIsRead) {
    int64_t total = 0, steal = 0;
    ASSERT_TRUE(parse_cpu_times("cpu  100 2 30 800 5 1 2 60 9 0\n", total, steal));
    EXPECT_EQ(total, 100 + 2 + 30 + 800 + 5 + 1 + 2 + 60);  // guest time is inside user's
    EXPECT_EQ(steal, 60);
    ASSERT_TRUE(parse_cpu_times("cpu 10 0 5 85", total, steal));
    EXPECT_EQ(total, 100);
    EXPECT_EQ(steal, 0);
    EXPECT_FALSE(parse_cpu_times("cpu0 10 0 5 85 0 0 0 7", total, steal));
    EXPECT_FALSE(parse_cpu_times("intr 12345", total, steal));
    EXPECT_FALSE(parse_cpu_times("cpu  10 x", total, steal));

    steal_sampler s;
    EXPECT_EQ(steal_sample_permille(s), 0);  // the first sample has nothing to compare
    const int32_t permille = steal_sample_permille(s);
    EXPECT_GE(permille, 0);
    EXPECT_LE(permille, 1000);
}
