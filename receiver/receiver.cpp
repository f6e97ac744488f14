#include "receiver/receiver.h"

namespace {

// The sound library's own failures (a stream that cannot be stopped, a library that does
// not start) end the program through the receiver's quit request.
void library_quit(void* context, int exit_code) {
    request_quit(*static_cast<receiver*>(context), exit_code);
}

}  // namespace

void link_receiver(receiver& r) {
    receiver_record& d = r.record;
    r.audio.mode = &d;
    r.audio.signal = &d.handoff;
    r.audio.wave = &d;
    r.audio.dsp_event = &r.core.dsp_event;
    r.audio.host_starved_us = &r.core.host_starved_us;
    d.thread_links.output_event = &r.audio.output_ready;
    r.sound.post_quit = library_quit;
    r.sound.post_quit_context = &r;
}

void request_quit(receiver& r, int exit_code) {
    r.quit_asked = true;
    if (r.hooks.quit) r.hooks.quit(r.hooks.context, exit_code);
}

bool started(const receiver& r) {
    return r.sound.stream_open.load() != 0;
}
