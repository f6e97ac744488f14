#include "display/frame.h"

#include "display/display_context.h"
#include "display/display_state.h"
#include "display/readouts.h"
#include "display/scales.h"
#include "display/spectrum_trace.h"
#include "platform/thread.h"

using namespace gui;

namespace {

constexpr int spectrum_box_top = 0;
constexpr int cpu_green_end = 40;  // [%]
constexpr int cpu_yellow_end = 70;
constexpr int cpu_full = 100;

Colour choose_trace_colour(const display_context& d) {
    if (d.rx->core.play.play_button_on) return trace_playback;
    return d.rx->record.sampling_high ? trace_96k : trace_48k;
}

// The pass band as a box over the spectrum, by mode: lower sideband left of the tuning
// position, upper sideband right of it, CW a one-pixel marker.
void add_passband_box(display_context& d, display_state& v) {
    const receiver& r = *d.rx;
    const int32_t rate = r.tuning.display_sample_rate;
    if (rate <= 0) return;
    const int p = selected_entry(r.record).slider_pos;
    const int w = selected_entry(r.record).band_width * 1024 / rate;
    float left = 0, right = 0;
    Colour colour = passband_box_ssb;
    switch (r.record.selected_mode) {
        case mode_lsb48:
        case mode_lsb96:
            left = float(p / 4);
            right = float(p / 4 - w);
            break;
        case mode_usb48:
        case mode_usb96:
            left = float(p / 4);
            right = float(p / 4 + w);
            break;
        case mode_cwl:
        case mode_cwu:
            left = float(p);
            right = float(p + 1);
            colour = passband_box_cw;
            break;
        default:
            return;
    }
    v.frame_lines.add_rectangle(nullptr, left, float(spectrum_box_top), right,
                                float(spectrum_bottom_y), colour, 1.0f, 1.0f, false);
}

// SSB: column maxima, pass-band peak, audio trace, notch box, and the main trace while the
// stream is open.
void make_ssb_traces(display_context& d, display_state& v, const spectrum_block& sp, int32_t start,
                     int32_t width, int32_t usb) {
    const signal_state& s = d.rx->record;
    const bool high = s.sampling_high;
    const double adjust = d.rx->values.dBm_adjust_value;
    const bool over_waterfall = d.rx->waterfall.on;
    fill_column_db(sp.display_db, v.column_db);
    v.meter.passband_peak_db = passband_peak(v.column_db, display_columns, start, width, usb);
    v.audio_vertex_count = make_audio_trace(sp.audio_db, sp.passband_bin_count, high, adjust,
                                            v.audio_vertices, audio_vertex_room);
    if (s.notch_on == 1) {
        const int32_t r = s.notch_position;
        const int left = notch_left_edge(r, s.notch_span, sp.passband_bin_count, high);
        if (r > left)
            v.frame_lines.add_rectangle(nullptr, float(left), float(audio_panel.top), float(r),
                                        float(audio_panel.bottom), colour_red, 1.0f, 1.0f, false);
    }
    if (started(*d.rx))
        for (int c = 0; c < display_columns; ++c)
            v.spectrum_vertices[c] =
                PointF{float(c), spectrum_y(v.column_db[c], adjust, over_waterfall)};
}

// A line of the waterfall from the frame's spectrum (levels a column), while it is on; off,
// the next switch-on starts a new picture.
void feed_waterfall(display_context& d, display_state& v, const double* column_db, uint32_t serial,
                    double now_s) {
    const receiver& r = *d.rx;
    if (!r.waterfall.on) {
        v.waterfall.key = UINT64_MAX;
        return;
    }
    const int32_t rate = r.tuning.display_sample_rate;
    const bool cw = r.record.cw_mode;
    waterfall_follow(v.waterfall, waterfall_key(rate, cw, is_playing(r.core.play)),
                     r.values.center_frequency_Hz, waterfall_hz_per_column(rate, cw),
                     waterfall_rows);
    if (!started(r)) return;
    double line[display_columns];
    const double to_dbm = r.values.dBm_adjust_value + dbm_of_zero_db;
    for (int c = 0; c < display_columns; ++c) line[c] = column_db[c] + to_dbm;
    waterfall_take(v.waterfall, r.waterfall, line, serial, now_s);
}

// The level marker's lines as the panel last set them; none that a lost device took away
// until the next right click sets them again.
void copy_marker_lines(display_context& d, display_state& v) {
    v.marker_lines.remove_all();
    if (!d.ui || d.ui->marker_serial == v.marker_serial_gone) return;
    for (const marker_line& m : d.ui->marker) {
        const PointF pts[2] = {m.from, m.to};
        v.marker_lines.add_line(nullptr, pts, 2, m.colour, 1.0f, 1.0f, false);
    }
}

}  // namespace

void fill_cpu_bar(Device& device, int u) {
    auto seg = [&](int from, int to, Colour c) {
        device.clear_rect(Rect{from, cpu_background.top, to, cpu_background.bottom}, c);
    };
    const int x0 = cpu_background.left;
    if (u < 0 || u > cpu_full) return;
    if (u <= cpu_green_end) {
        seg(x0, x0 + u, colour_green);
    } else if (u <= cpu_yellow_end) {
        seg(x0, x0 + cpu_green_end, colour_green);
        seg(x0 + cpu_green_end, x0 + u, colour_yellow);
    } else {
        seg(x0, 155, colour_green);
        seg(155, 175, colour_yellow);
        seg(175, x0 + u, colour_red);
    }
}

void fill_playback_bar(Device& device, uint32_t n, uint32_t heard, bool start_on,
                       uint32_t start_block, bool end_on, uint32_t end_block) {
    if (n == 0) return;  // a file without whole blocks has no position to show
    const int play_px = int(heard * 1024u / n);
    int bar_start = 0;
    if (start_on) {
        const int x = int(start_block * 1024u / n);
        device.clear_rect(Rect{x, loop_mark_top, x + loop_mark_width, loop_mark_bottom},
                          colour_yellow);
        bar_start = x + loop_mark_width;
    }
    if (end_on) {
        const int x = int(end_block * 1024u / n);
        device.clear_rect(Rect{x, loop_mark_top, x + loop_mark_width, loop_mark_bottom},
                          colour_red);
    }
    device.clear_rect(Rect{bar_start, playback_bar_top, play_px, playback_bar_bottom},
                      playback_bar);
}

void frame_update(Device*, double now_s, float, void*) {
    display_context& d = display();
    if (!d.rx) return;
    display_state& v = screen();
    signal_state& s = d.rx->record;
    rebuild_scales_if_changed();
    update_cpu_and_record_readouts(d);
    v.trace_colour = choose_trace_colour(d);  // by rate, and while a file plays
    v.frame_lines.remove_all();
    v.meter.passband_peak_db = -1000.0;  // nothing in the pass band until the traces say
    // The newest spectra the DSP thread has published.
    tb_take(s.spectra);
    const spectrum_block& sp = tb_front(s.spectra);
    const int32_t start = d.rx->tuning.passband_start_px;
    const int32_t width = d.rx->tuning.passband_width_px;
    const int32_t usb = selected_entry(d.rx->record).usb;
    const bool cw = s.cw_mode;
    const double adjust = d.rx->values.dBm_adjust_value;
    const bool over_waterfall = d.rx->waterfall.on;
    if (!cw) {  // four bins a column, and the audio panel's trace
        make_ssb_traces(d, v, sp, start, width, usb);
    } else {  // one bin a column
        for (int c = 0; c < display_columns; ++c)
            v.spectrum_vertices[c] =
                PointF{float(c), spectrum_y(sp.display_db[c], adjust, over_waterfall)};
        v.meter.passband_peak_db = passband_peak(sp.display_db, fft_size, start, width, usb);
    }
    feed_waterfall(d, v, cw ? sp.display_db : v.column_db, sp.serial, now_s);
    v.frame_lines.add_line(nullptr, v.spectrum_vertices, display_columns, v.trace_colour, 1.0f,
                           1.0f, false);
    if (!cw && v.audio_vertex_count > 0)
        v.frame_lines.add_line(nullptr, v.audio_vertices, size_t(v.audio_vertex_count),
                               v.trace_colour, 1.0f, 1.0f, false);
    add_passband_box(d, v);
    update_frequency_readout(d, v);
    update_s_meter(d, v);
    copy_marker_lines(d, v);
    // The only pacing of the display; a higher speed slider gives a shorter delay.
    sleep_ms(d.rx->values.display_speed);
}

bool frame_render_picture(Device* device) {
    if (!device) return false;
    display_context& d = display();
    display_state& v = screen();
    device->clear(background_colour);
    device->clear_rect(spectrum_panel, panel_black);
    device->clear_rect(cpu_background, panel_black);
    if (d.rx && is_playing(d.rx->core.play)) {
        const player& pb = d.rx->core.play;
        fill_playback_bar(*device, pb.total_blocks, block_heard(pb), pb.start_marker_on,
                          pb.start_block, pb.end_marker_on, pb.end_block);
    }
    if (d.rx) fill_cpu_bar(*device, d.rx->core.cpu_usage_percent);
    if (d.rx && !d.rx->record.cw_mode) device->clear_rect(audio_panel, panel_black);
    // The clears above are fills; the picture, the grid and the lines are drawn in a scene.
    if (!device->begin_scene()) return false;
    if (d.rx && d.rx->waterfall.on && v.waterfall.picture)
        device->draw_rolling(*v.waterfall.picture, 0, waterfall_top_y);
    if (v.scale_picture && v.back_buffer)  // the S-meter's scale
        v.back_buffer->draw_picture(*v.scale_picture, v.scale_picture_rect.left,
                                    v.scale_picture_rect.top);
    v.grid_lines.render();
    v.frame_lines.render();
    if (d.ui && d.ui->marker_on) v.marker_lines.render();
    return true;
}
