#include "app/startup.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "app/latency_report.h"
#include "audio/headless_receive.h"
#include "display/device_callbacks.h"
#include "display/display_context.h"
#include "display/display_state.h"
#include "display/frame.h"
#include "display/scales.h"
#include "gui/framework.h"
#include "panel/card_dialog.h"
#include "panel/card_list.h"
#include "panel/control_events.h"
#include "panel/readouts.h"
#include "panel/refresh.h"
#include "panel/render_dialogs.h"
#include "panel/rig_dialog.h"
#include "panel/window_message_handler.h"
#include "platform/message_box.h"
#include "receiver/recording.h"
#include "receiver/sound_hiccups.h"
#include "station/station.h"

namespace {

receiver the_receiver;  // the receiver record (data_origin) and all the receiver holds
gui::GuiResourceManager dialog_resources;
panel dialogs;
panel_state ui;
station the_station;  // the rig-control server and the rig link
panel_context panel_links{&dialogs, &ui, &the_receiver, &dialog_resources, &the_station};
display_context display_links{&the_receiver, &ui, &dialog_resources};

// [dB relative to S9] the S-meter's last reading, for programs that ask for the strength.
double strength_db(void*) {
    return screen().meter.reading_dbuemf - s9_dbuemf;
}

std::atomic<bool> quit_posted{false};
std::atomic<int> quit_code{0};

// The receiver's one call up: the program is to end.
void post_quit(void*, int exit_code) {
    quit_code = exit_code;
    quit_posted = true;
    gui::post_quit(exit_code);
}

// Each frame: the receiver's own watch (the sound's hiccups, a recording that ended by
// itself, the latency report), the panel's status, the display's picture and the readouts
// it formats.
void frame_move(gui::Device* device, double time_s, float elapsed_s, void*) {
    report_sound_hiccups(the_receiver);
    report_latencies_if_asked(the_receiver.record, the_receiver.audio.counters);
    tell(poll_recording(the_receiver));
    refresh_status(panel_links);
    run_auto_balance(the_receiver);
    if (serve_station(the_station, the_receiver, strength_db, nullptr)) refresh(panel_links);
    refresh_rig_status(panel_links);
    frame_update(device, time_s, elapsed_s, &display_links);
    show_readouts(dialogs, screen().readouts);
}

// The display's own reset, then the panel shown again: the tuning dialog's place and the
// slider's range and state, which a reset may have disturbed.
int reset_device(gui::Device* device, const gui::SurfaceDesc* back_buffer, void* context) {
    const int status = device_reset(device, back_buffer, context);
    if (status >= 0) refresh(panel_links);
    return status;
}

void frame_render(gui::Device* device, double, float elapsed_s, void*) {
    if (!frame_render_picture(device)) return;
    render_dialogs_under_texts(dialogs, elapsed_s);
    draw_scale_texts(device);
    render_dialogs_over_texts(dialogs, ui, elapsed_s);
    device->end_scene();
}

// The display is gone: no frame can be drawn and no box shown. The receiver ends as when
// its window is closed and the process ends here.
void display_lost(void*) {
    set_message_box_handler(nullptr);  // boxes go to standard error
    std::fputs("tolvan: the connection to the display was lost\n", stderr);
    end_without_saving(the_receiver);
    std::fflush(nullptr);
    std::_Exit(1);
}

[[noreturn]] void no_device() {
    message_box("no device\nplease delete Tolvan.ini file", "device error");
    std::fflush(nullptr);
    std::_Exit(0);
}

// The receiver core without a window: streams on the stored card until interrupted.
int run_headless() {
    receiver& r = the_receiver;
    if (!stored_card_exists(r)) no_device();
    r.sound.stream_open = 1;
    const int rc = headless_receive(r.sound, r.audio, r.values.selected_card, r.record.sample_rate,
                                    stderr, &quit_posted);
    r.sound.stream_open = 0;
    return rc;
}

}  // namespace

receiver& app_receiver() {
    return the_receiver;
}

panel_context& app_panel() {
    return panel_links;
}

void start_receiver_core(const startup_options& options) {
    receiver& r = the_receiver;
    link_receiver(r);
    r.hooks = {post_quit, nullptr};
    gui::set_device_created_callback(device_created, nullptr);
    gui::set_device_reset_callback(reset_device, nullptr);
    gui::set_device_lost_callback(device_lost, nullptr);
    gui::set_device_destroyed_callback(device_destroyed, nullptr);
    gui::set_message_callback(window_message_handler, &panel_links);
    gui::set_frame_render_callback(frame_render, nullptr);
    gui::set_frame_move_callback(frame_move, nullptr);
    gui::set_display_lost_callback(display_lost, nullptr);
    display_attach(&display_links);
    install_latency_report_signal();
    panel_handlers handlers;
    handlers.main = main_event_handler;
    handlers.adjust = adjust_event_handler;
    handlers.card = card_event_handler;
    handlers.tuning = tuning_event_handler;
    handlers.rig = rig_event_handler;
    handlers.context = &panel_links;
    create_controls(dialogs, dialog_resources, handlers, true, false);
    start_up(r, options);
    fill_card_combo(dialogs, cards(r), r.values.selected_card);
    refresh(panel_links);
}

int run_receiver_window(int argc, char** argv) {
    gui::set_command_line(argc, argv);
    gui::framework_init(true, true, true, true);
    gui::set_cursor_settings(true, true);
    // Without a window nobody sees the receiver or can end it: the framework has said why.
    if (gui::create_window("Tolvan 1.1") != gui::status_ok) return exit_no_window;
    if (gui::create_device(0, true, 1024, 480, is_device_acceptable, modify_device_settings,
                           nullptr) != gui::status_ok)
        return exit_no_window;
    if (!stored_card_exists(the_receiver)) no_device();
    show_card_name(panel_links);
    the_receiver.core.phase = receiver_phase::idle;
    start_station(the_station, the_receiver);
    const int code = quit_posted ? int(quit_code) : gui::main_loop();
    stop_station(the_station);
    if (the_receiver.core.phase != receiver_phase::shut_down) end_without_saving(the_receiver);
    return code;
}

int run_receiver(int argc, char** argv, const startup_options& options) {
    // Message boxes of the start-up (the sound library's) reach the screen before the
    // window exists.
    gui::set_command_line(argc, argv);
    gui::install_message_boxes();
    start_receiver_core(options);
    // The sound library did not start: it has said so and asked to quit. Its cards are
    // not missing, so there is no "device error", and no window opens.
    if (quit_posted) return quit_code;
    if (!options.open_window) {
        the_receiver.core.phase = receiver_phase::idle;
        const int code = run_headless();
        if (the_receiver.core.phase != receiver_phase::shut_down) end_without_saving(the_receiver);
        return code;
    }
    return run_receiver_window(argc, argv);
}
