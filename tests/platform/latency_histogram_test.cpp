/*
 * Checks that histogram_add puts each microsecond duration into the bucket bounded above it and
 * keeps the largest, and that histogram_restart waits for the adding thread's next sample.
 */
#include "platform/latency_histogram.h"

#include <gtest/gtest.h>

TEST(LatencyHistogram, EachDurationLandsBelowItsBoundAndTheWorstIsKept) {
    latency_histogram h;
    for (const int64_t us : {0, 49, 50, 99, 19999, 20000, 1000000}) histogram_add(h, us);
    EXPECT_EQ(h.counts[0].load(), 2u);  // < 50
    EXPECT_EQ(h.counts[1].load(), 2u);  // 50 .. 99
    EXPECT_EQ(h.counts[latency_buckets - 2].load(), 1u);  // 10000 .. 19999
    EXPECT_EQ(h.counts[latency_buckets - 1].load(), 2u);  // 20000 and above
    EXPECT_EQ(histogram_total(h), 7u);
    EXPECT_EQ(h.worst_us.load(), 1000000);
}

TEST(LatencyHistogram, ARestartIsMadeByTheAddingThreadAtItsNextSample) {
    latency_histogram h;
    histogram_add(h, 30000);
    histogram_restart(h);
    EXPECT_EQ(histogram_total(h), 1u);  // nothing changes before the next sample
    // This add clears the earlier 30000 first, so the total stays 1 and the worst becomes 60.
    histogram_add(h, 60);
    EXPECT_EQ(histogram_total(h), 1u);
    EXPECT_EQ(h.counts[1].load(), 1u);
    EXPECT_EQ(h.worst_us.load(), 60);
}
