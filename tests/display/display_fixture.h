#pragma once
// The display attached to a receiver of its own and drawn on an off-screen 1024 x 480
// device, as the application composes its picture (without the dialogs, which are the
// panel's). Spectra are published the way the DSP thread publishes them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/device_callbacks.h"
#include "display/display_context.h"
#include "display/display_state.h"
#include "display/frame.h"
#include "display/scales.h"
#include "gui/draw.h"
#include "receiver/receiver.h"
#include "tests/gui/png_writer.h"

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_display_state();
        device = gui::create_offscreen_device(1024, 480);
        ASSERT_NE(device, nullptr);
        link_receiver(rx);
        rx.core.play.handoff = wave;
        reset_mode_table(*modes);
        values.display_speed = 0;  // no pacing in tests
        values.show_average = 0;
        display_attach(&ctx);
        ASSERT_EQ(device_created(device.get(), &device->back_buffer_desc(), nullptr),
                  gui::status_ok);
        ASSERT_EQ(device_reset(device.get(), &device->back_buffer_desc(), nullptr), gui::status_ok);
    }
    void TearDown() override {
        device_lost(nullptr);
        device_destroyed(nullptr);
        display_attach(nullptr);
        reset_display_state();
    }

    // Publishes one spectrum: every display bin at `level_db`, then `edit` on the block.
    void publish(double level_db, const std::function<void(spectrum_block&)>& edit = {}) {
        spectrum_block& b = tb_back(signal->spectra);
        for (double& v : b.display_db) v = level_db;
        for (double& v : b.audio_db) v = -1000.0;
        b.passband_bin_count = signal->passband_bin_count;
        if (edit) edit(b);
        tb_publish(signal->spectra);
    }
    // Publishes a new spectrum (its own serial): -40 dB everywhere and `station_db` in the
    // four bins of display column 700.
    void publish_station(double station_db) {
        publish(-40.0, [&](spectrum_block& b) {
            b.serial = ++station_serial;
            for (int k = 0; k < 4; ++k) b.display_db[4 * 700 + k] = station_db;
        });
    }
    // Selects a mode as the mode application would: family, rate, tuning position.
    void select_mode(int m, int slider_pos) {
        modes->selected_mode = m;
        const mode_family f = family_of_mode(m);
        set_processing_sizes(*signal, f.sampling_high);
        signal->cw_mode = f.cw_mode;
        tuning.display_sample_rate = f.sampling_high ? 96000 : 48000;
        rebuild_scales();
        selected_entry(*modes).slider_pos = slider_pos;
    }
    // One frame: the display's step, then its picture and the scale texts.
    void frame() {
        frame_update(device.get(), 0.0, 0.0f, &ctx);
        ASSERT_TRUE(frame_render_picture(device.get()));
        draw_scale_texts(device.get());
        device->end_scene();
        pixels = device->read_pixels();
    }
    gui::Colour at(int x, int y) const { return pixels[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF; }
    // Pixels in [left, right) x [top, bottom) that are not black.
    int lit(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += at(x, y) != 0;
        return n;
    }
    void save(const std::string& name) const {
        write_png((std::string(TOLVAN_ARTIFACTS_DIR) + "/display_" + name + ".png").c_str(),
                  pixels.data(), 1024, 480);
    }
    const readout_texts& readouts() const { return screen().readouts; }

    std::unique_ptr<gui::Device> device;
    std::unique_ptr<receiver> owner = std::make_unique<receiver>();
    receiver& rx = *owner;
    signal_state* signal = &rx.record;
    receive_mode_state* modes = &rx.record;
    wave_handoff* wave = &rx.record;
    persisted_values& values = rx.values;
    tuning_state& tuning = rx.tuning;
    audio_stream& sound = rx.sound;
    relaxed<int32_t>& cpu = rx.core.cpu_usage_percent;
    player& play = rx.core.play;
    relaxed<uint8_t>& record_button = rx.core.record_button_on;
    relaxed<uint16_t>& record_seconds = rx.core.record_seconds;
    panel_state controls;  // the panel's values the display reads (the level marker)
    gui::GuiResourceManager resources;
    display_context ctx{&rx, &controls, &resources};
    std::vector<gui::Colour> pixels;
    uint32_t station_serial = 0;
};
