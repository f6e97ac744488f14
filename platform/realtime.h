#pragma once
// Scheduling of the receiver's time-critical threads. A thread that must never be late (the
// DSP thread) asks for real-time scheduling where the user may have it: directly, with
// root's capability or an rtprio limit, else through the desktop's RealtimeKit (rtkit) on
// the system bus; else it takes the highest priority an ordinary thread may have, the
// lowest nice level that the nice limit or rtkit allows. The stream thread, which must wake
// when the device wants its block, asks the same ways for a real-time priority one step
// below the DSP thread's, else a nice level. Nothing here busy-waits; a
// request may wait up to rtkit_timeout_ms for the system bus, so it is made when a thread
// starts, never on a real-time path.
#include <sys/types.h>

#include <cstdint>

enum class sched_grant : uint8_t {
    normal,    // nothing could be raised
    nice,      // a nice level below 0
    realtime,  // SCHED_FIFO or SCHED_RR
};

constexpr int rtkit_timeout_ms = 1000;  // [ms] per call on the system bus

// How a thread is scheduled now, read back from the kernel.
struct thread_schedule {
    int policy = 0;    // SCHED_OTHER, SCHED_FIFO or SCHED_RR
    int priority = 0;  // the real-time priority; 0 for SCHED_OTHER
    int nice = 0;
};

// tid: a thread of this process as gettid() gives it.
thread_schedule read_schedule(pid_t tid);

// Real-time scheduling at `below` steps under the highest priority granted (at least 1),
// else nice level `nice` or the nearest to it allowed.
sched_grant make_realtime(pid_t tid, int below, int nice);

// Real-time scheduling at the highest priority granted, else the lowest nice level allowed.
sched_grant make_time_critical(pid_t tid);

// Nice level `nice` (below 0), or the nearest to it that is allowed.
sched_grant raise_priority(pid_t tid, int nice);

// The calling thread's id.
pid_t current_tid();
