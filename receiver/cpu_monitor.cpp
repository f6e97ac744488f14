/*
 * Samples the user-CPU percentage, the virtual machine's steal time and the recording's seconds
 * once a second on its own thread. monitor_stop cuts the sleep short, so the loop reaches
 * thread_checkpoint at shutdown.
 */
#include "receiver/core_state.h"

#include "platform/steady_clock.h"

void cpu_monitor_step(core_state& core) {
    core.cpu_usage_percent = cpu_sample_percent(core.cpu);
    if (steal_sample_permille(core.steal) >= host_starved_permille) core.host_starved_us = steady_now_us();
    // The count wraps to 0 after 65535 s.
    if (core.record_button_on) core.record_seconds = uint16_t(core.record_seconds + 1);
}

void cpu_monitor_thread(worker_thread& self, void* arg) {
    auto& core = *static_cast<core_state*>(arg);
    while (thread_checkpoint(self)) {
        // A one-second sleep that shutdown can cut short.
        if (event_wait_for(core.monitor_stop, 1000)) continue;
        cpu_monitor_step(core);
    }
}
