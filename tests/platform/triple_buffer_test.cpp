/*
 * Tests two single-producer, single-consumer exchanges of a large record. The triple buffer hands
 * the reader only the newest published value. The bounded block queue delivers every block in
 * order and counts a drop when it is full. The threaded cases check both for torn or reordered
 * records.
 */
#include "platform/triple_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
// The producer fills every element of data with serial, so any element that differs marks a record
// read while it was still being written.
struct record {
    int serial;
    int data[512];
};
}  // namespace

TEST(TripleBuffer, TakeSeesOnlyPublishedValues) {
    triple_buffer<record> b;
    EXPECT_FALSE(tb_take(b));
    tb_back(b).serial = 1;
    tb_publish(b);
    tb_back(b).serial = 2;
    tb_publish(b);
    ASSERT_TRUE(tb_take(b));
    EXPECT_EQ(tb_front(b).serial, 2);  // the newest value wins
    EXPECT_FALSE(tb_take(b));
    EXPECT_EQ(tb_front(b).serial, 2);
}

TEST(TripleBuffer, ConcurrentReaderNeverSeesATornRecord) {
    triple_buffer<record> b;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int n = 1; n <= 20000; ++n) {
            record& r = tb_back(b);
            r.serial = n;
            for (int& d : r.data) d = n;
            tb_publish(b);
        }
        done = true;
    });
    int torn = 0, last = 0, backwards = 0;
    // Keeps reading after the producer finishes while a published value waits; backwards counts
    // any serial older than the one before.
    while (!done || tb_take(b)) {
        if (!tb_take(b)) continue;
        const record& r = tb_front(b);
        for (int d : r.data) torn += d != r.serial;
        backwards += r.serial < last;
        last = r.serial;
    }
    producer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
}

#include "platform/block_queue.h"

TEST(BlockQueue, DeliversBackToBackBlocksInOrderAndDropsOnlyWhenFull) {
    block_queue<record, 4> q;
    EXPECT_FALSE(queue_take(q));
    EXPECT_EQ(queue_front(q).serial, 0);  // nothing taken yet: the empty block
    for (int n = 1; n <= 3; ++n) {
        queue_back(q).serial = n;
        queue_publish(q);
    }
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(queue_take(q));
        EXPECT_EQ(queue_front(q).serial, n);
    }
    EXPECT_FALSE(queue_take(q));
    EXPECT_EQ(queue_front(q).serial, 3);  // still shown
    // One slot is held by the consumer: three more fit, the fourth is dropped.
    for (int n = 4; n <= 7; ++n) {
        queue_back(q).serial = n;
        queue_publish(q);
    }
    // Blocks 4, 5 and 6 fill the three free slots, so 7 is dropped, and skipping the waiting
    // blocks shows the newest, 6.
    EXPECT_EQ(q.dropped, 1u);
    EXPECT_EQ(queue_waiting(q), 3u);
    queue_skip_waiting(q);
    EXPECT_EQ(queue_front(q).serial, 6);
}

TEST(BlockQueue, ConcurrentConsumerGetsEveryBlockOnceAndWhole) {
    block_queue<record, 4> q;
    constexpr int blocks = 20000;
    std::thread producer([&] {
        // The producer waits while four blocks are outstanding, so the queue never fills and
        // nothing is dropped.
        for (int n = 1; n <= blocks; ++n) {
            while (q.head.load() - q.tail.load() >= 4) std::this_thread::yield();
            record& r = queue_back(q);
            r.serial = n;
            for (int& d : r.data) d = n;
            queue_publish(q);
        }
    });
    int expected = 1, torn = 0;
    while (expected <= blocks) {
        if (!queue_take(q)) continue;
        const record& r = queue_front(q);
        EXPECT_EQ(r.serial, expected);
        for (int d : r.data) torn += d != r.serial;
        // Following the received serial makes a lost block fail one check, not every later one.
        expected = r.serial + 1;
    }
    producer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(q.dropped, 0u);
}
