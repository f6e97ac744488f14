/*
 * Runs a body function on its own thread behind a gate. The thread starts parked and enters the
 * body only after thread_resume; the body calls thread_checkpoint to park while suspended or to
 * learn it must return. thread_suspend and thread_stop block until the worker has parked or
 * finished, calling the caller's wake function every 20 ms meanwhile. All flags change under
 * gate_lock: gate wakes the worker, settled wakes the waiting controller.
 */
#include "platform/thread.h"

#include <chrono>

namespace {

constexpr auto nudge_interval = std::chrono::milliseconds(20);  // a body blocked in a wait
                                                                // is woken again this often

void entry(worker_thread* t) {
    {
        // The tid is stored under the lock before settled is notified, so thread_set_priority
        // waiting on it cannot miss it.
        std::lock_guard<std::mutex> lock(t->gate_lock);
        t->tid.store(current_tid(), std::memory_order_release);
    }
    t->settled.notify_all();
    // The first checkpoint parks until resume; a stop before any resume skips the body.
    if (thread_checkpoint(*t)) t->body(*t, t->arg);
    std::lock_guard<std::mutex> lock(t->gate_lock);
    // parked and finished are set together, so a pending suspend or stop both return.
    t->parked.store(true, std::memory_order_release);
    t->finished.store(true, std::memory_order_release);
    t->settled.notify_all();
}

// Waits until `done` holds, waking the body now and then: a nudge that came before the body
// entered its wait is lost, the next one is not.
template <class F>
void wait_settled(worker_thread& t, void (*wake)(void*), void* wake_arg, F done) {
    std::unique_lock<std::mutex> lock(t.gate_lock);
    while (!done()) {
        if (wake) {
            // wake runs without the lock, so a body reaching its checkpoint can take gate_lock.
            lock.unlock();
            wake(wake_arg);
            lock.lock();
        }
        // Returns as soon as done holds, or after the interval so the loop nudges again.
        t.settled.wait_for(lock, nudge_interval, done);
    }
}

}  // namespace

void thread_create(worker_thread& t, void (*body)(worker_thread&, void*), void* arg) {
    t.body = body;
    t.arg = arg;
    t.run_wanted = false;
    t.stop_wanted = false;
    // Starting parked makes thread_is_running false until the body passes its first checkpoint
    // with a resume.
    t.parked = true;
    t.finished = false;
    t.tid = 0;
    t.handle = std::thread(entry, &t);
}

void thread_set_name(worker_thread& t, const char* name) {
    if (t.handle.joinable()) pthread_setname_np(t.handle.native_handle(), name);
}

void thread_set_priority(worker_thread& t, thread_priority p) {
    if (p != thread_priority::time_critical || !t.handle.joinable()) return;
    pid_t tid = 0;
    {
        std::unique_lock<std::mutex> lock(t.gate_lock);
        // Blocks until the new thread has published its kernel id, which make_time_critical needs.
        t.settled.wait(lock, [&] { return (tid = t.tid.load(std::memory_order_acquire)) != 0; });
    }
    t.grant = make_time_critical(tid);
}

void thread_resume(worker_thread& t) {
    {
        std::lock_guard<std::mutex> lock(t.gate_lock);
        t.run_wanted = true;
    }
    t.gate.notify_all();
}

void thread_suspend(worker_thread& t, void (*wake)(void*), void* wake_arg) {
    {
        std::lock_guard<std::mutex> lock(t.gate_lock);
        t.run_wanted = false;
    }
    // The body notices at its next checkpoint; a body blocked in a wait is nudged.
    if (!t.handle.joinable()) return;
    // Returns at once if the worker is already parked or finished.
    wait_settled(t, wake, wake_arg, [&] { return t.parked.load(std::memory_order_acquire); });
}

void thread_stop(worker_thread& t, void (*wake)(void*), void* wake_arg) {
    if (!t.handle.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(t.gate_lock);
        t.stop_wanted = true;
    }
    t.gate.notify_all();
    // A body blocked in a wait is nudged until it has returned.
    wait_settled(t, wake, wake_arg, [&] { return t.finished.load(std::memory_order_acquire); });
    // The body has returned, so this join waits only for the thread's exit.
    t.handle.join();
}

bool thread_checkpoint(worker_thread& t) {
    // Stop is checked first, so a stop wins over a pending resume.
    if (t.stop_wanted.load(std::memory_order_acquire)) return false;
    // While running, the checkpoint takes no lock.
    if (t.run_wanted.load(std::memory_order_acquire)) {
        t.parked.store(false, std::memory_order_release);
        return true;
    }
    std::unique_lock<std::mutex> lock(t.gate_lock);
    // parked is set and announced before waiting, so a suspend waiting on settled returns.
    t.parked.store(true, std::memory_order_release);
    t.settled.notify_all();
    t.gate.wait(lock, [&] { return t.run_wanted.load() || t.stop_wanted.load(); });
    if (t.stop_wanted.load()) return false;
    t.parked.store(false, std::memory_order_release);
    return true;
}

bool thread_stop_requested(const worker_thread& t) {
    return t.stop_wanted.load(std::memory_order_acquire);
}

bool thread_is_running(const worker_thread& t) {
    return t.handle.joinable() && !t.parked.load(std::memory_order_acquire);
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
