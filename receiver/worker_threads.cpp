// Creation and stopping of the four worker threads.
#include "dsp/dsp_thread.h"
#include "receiver/life_cycle.h"

namespace {

void set_event(void* event) {
    event_set(*static_cast<manual_event*>(event));
}

}  // namespace

void create_worker_threads(receiver& r) {
    receiver_record& d = r.record;
    core_state& core = r.core;
    dsp_thread_links& links = d.thread_links;
    links.modes = &d;
    links.dsp_event = &core.dsp_event;
    links.record_event = &core.record_event;
    links.play_event = &core.play_event;
    links.dsp_lock = &core.dsp_lock;
    links.recording = &d.recording;
    links.playing = &d.playing;
    thread_create(core.dsp_thread, dsp_thread, static_cast<signal_state*>(&d));
    thread_create(core.cpu_monitor_thread, cpu_monitor_thread, &core);
    core.play.handoff = &d;
    core.play.play_event = &core.play_event;
    core.play.thread = &core.wave_player_thread;
    thread_create(core.wave_player_thread, player_thread, &core.play);
    core.rec.handoff = &d;
    core.rec.record_event = &core.record_event;
    core.rec.thread = &core.recorder_thread;
    thread_create(core.recorder_thread, recorder_thread, &core.rec);
    thread_set_name(core.dsp_thread, "tolvan-dsp");
    thread_set_name(core.cpu_monitor_thread, "tolvan-cpu");
    thread_set_name(core.wave_player_thread, "tolvan-player");
    thread_set_name(core.recorder_thread, "tolvan-recorder");
}

// In the order DSP, CPU monitor, wave player, recorder. The stream is stopped, so no
// thread is woken by a block any more; each is nudged out of its wait.
void stop_worker_threads(receiver& r) {
    core_state& core = r.core;
    thread_stop(core.dsp_thread, dsp_thread_wake, static_cast<signal_state*>(&r.record));
    event_set(core.monitor_stop);
    thread_stop(core.cpu_monitor_thread, set_event, &core.monitor_stop);
    thread_stop(core.wave_player_thread, set_event, &core.play_event);
    thread_stop(core.recorder_thread, set_event, &core.record_event);
}
