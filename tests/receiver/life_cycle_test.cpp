// The receiver's life cycle through the core alone, no panel built: start-up on a first run,
// "Start", a file playing, "Quit" as straight code down to the settings files, and the one
// call up, the quit request.
#include "receiver/life_cycle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "receiver/playback.h"
#include "receiver/recording.h"
#include "receiver/switching.h"
#include "record/wave_file.h"
#include "tests/receiver/core_rig.h"
#include "tests/receiver/settings_lines.h"

namespace {

class LifeCycle : public ::testing::Test, public core_rig {
  protected:
    // "temp.wav" is relative: each test works in the rig's folder.
    void SetUp() override {
        before = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        if (rx.core.phase != receiver_phase::shut_down) end_without_saving(rx);
        std::filesystem::current_path(before);
    }
    void start_up_fast() {
        startup_options o;
        o.startup_wait_ms = 0;
        o.open_window = false;
        start_up(rx, o);
    }
    void write_recording(int blocks) {
        auto f = create_wave_file("temp.wav", true);
        ASSERT_TRUE(f.has_value());
        std::vector<float> block(block_size, 0.1f);
        for (int i = 0; i < blocks; ++i) write_wave_block(*f, block.data(), block.data());
        ASSERT_TRUE(finish_wave_file(*f));
    }
    std::filesystem::path before;
};

TEST_F(LifeCycle, FirstRunStateAndOrderlyShutdown) {
    start_up_fast();
    ASSERT_FALSE(rx.quit_asked);
    // A first run without settings files: LSB 2700 Hz Hanning at 96 kHz (entry 4, whose
    // values entry 0 has at 48 kHz), card 0, and no stream before "Start".
    EXPECT_EQ(modes.selected_mode, mode_lsb96);
    EXPECT_EQ(signal.sampling_high, 1);
    EXPECT_EQ(signal.sample_rate, 96000);
    EXPECT_EQ(signal.cw_mode, 0);
    EXPECT_EQ(values.selected_card, 0);
    EXPECT_EQ(values.center_frequency_Hz, 7056212);
    EXPECT_EQ(rx.record.agc_on, 1);
    EXPECT_FLOAT_EQ(rx.record.agc_gain_limit, 70.0f);
    EXPECT_EQ(rx.record.notch_on, 0);
    EXPECT_EQ(rx.record.notch_span, 16);
    EXPECT_EQ(rx.record.notch_position, 500);
    EXPECT_EQ(rx.record.rf_gain, 1);
    EXPECT_EQ(rx.record.playing, 0);
    EXPECT_EQ(rx.record.recording, 0);
    const mode_values m0 = mode_snapshot(modes.mode_table[mode_lsb96]);
    EXPECT_EQ(m0.func, 1);
    EXPECT_EQ(m0.usb, 0);
    EXPECT_EQ(m0.band_width, 2700);
    EXPECT_EQ(m0.slider_pos, 2048);
    EXPECT_EQ(signal.tuned_bin, 2048);
    EXPECT_EQ(signal.passband_low_hz, 50);
    EXPECT_EQ(signal.passband_high_hz, 2700);
    EXPECT_FALSE(started(rx));
    EXPECT_EQ(calls_text().find('o'), std::string::npos) << calls_text();
    // Without a correction file the I/Q gain is unity, not 0.
    for (int i = 0; i < iq_slot_count; ++i) EXPECT_EQ(values.iq_gain_setting[i], 10000);

    // The DSP and CPU-monitor threads run; the player and the recorder stay suspended.
    core_state& core = rx.core;
    for (int i = 0; i < 500 && !(thread_is_running(core.dsp_thread) &&
                                 thread_is_running(core.cpu_monitor_thread));
         ++i)
        sleep_ms(1);
    EXPECT_TRUE(thread_is_running(core.dsp_thread));
    EXPECT_TRUE(thread_is_running(core.cpu_monitor_thread));
    EXPECT_FALSE(thread_is_running(core.wave_player_thread));
    EXPECT_FALSE(thread_is_running(core.recorder_thread));

    // "Start" on a card that opens, CWU, then "Play wave" with a 96 kHz recording: it
    // plays as CWL. Quit must store the live mode, not the file's.
    open_results = {0, 0, 0, 0, 0};
    start(rx);
    ASSERT_TRUE(started(rx));
    write_recording(4);
    ASSERT_TRUE(select_mode(rx, mode_choice::cwu).ok());
    ASSERT_TRUE(play_file(rx).ok());
    EXPECT_TRUE(playing_file(rx));
    EXPECT_EQ(modes.selected_mode, mode_cwl);

    calls.clear();
    quit(rx);
    EXPECT_EQ(core.phase, receiver_phase::shut_down);
    EXPECT_TRUE(quit_posted);
    EXPECT_EQ(quit_code, 0);
    // The stream is stopped and, with the program ending, never opened again: bringing the
    // live mode back after the file stops it once more, and that is all.
    EXPECT_EQ(calls_text(), "s s ");
    EXPECT_FALSE(core.dsp_thread.handle.joinable());
    EXPECT_FALSE(core.cpu_monitor_thread.handle.joinable());
    EXPECT_FALSE(core.wave_player_thread.handle.joinable());
    EXPECT_FALSE(core.recorder_thread.handle.joinable());

    // The first Quit creates both files: 24 pairs and five records of four lines.
    const std::string main_file = folder + "/Tolvan_101.ini";
    EXPECT_EQ(count_lines(main_file), 48);
    EXPECT_EQ(count_lines(folder + "/IQ.ini"), 20);
    // The next start receives as this one did before the file played: CWU at 96 kHz.
    EXPECT_EQ(value_of_pair(main_file, 7), 3);   // selected_mode
    EXPECT_EQ(value_of_pair(main_file, 22), 1);  // sampling high
    EXPECT_EQ(value_of_pair(main_file, 14), 7);  // the CWU radio

    // And it does: a second receiver reading the same folder starts in CWU.
    {
        core_rig next;
        next.rx.folder = folder;
        next.rx.more.folder = folder;
        startup_options o;
        o.startup_wait_ms = 0;
        start_up(next.rx, o);
        EXPECT_EQ(next.modes.selected_mode, mode_cwu);
        EXPECT_EQ(next.signal.cw_mode, 1);
        end_without_saving(next.rx);
    }
    core_rig::current = this;
}

TEST_F(LifeCycle, AnEndOtherThanQuitSavesNothingButFinishesTheRecording) {
    start_up_fast();
    open_results = {0};
    start(rx);
    ASSERT_TRUE(begin_recording(rx).ok());
    end_without_saving(rx);
    EXPECT_EQ(rx.core.phase, receiver_phase::shut_down);
    EXPECT_FALSE(recording(rx));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Tolvan_101.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/IQ.ini"));
    EXPECT_FALSE(quit_posted);  // the end is the caller's own
    // temp.wav is a finished wave file with its header.
    std::ifstream in("temp.wav", std::ios::binary);
    char riff[4] = {};
    in.read(riff, 4);
    EXPECT_EQ(std::string(riff, 4), "RIFF");
}

TEST_F(LifeCycle, TheQuitRequestIsTheOneCallUpAndEndsEveryOpen) {
    reset_mode_table(modes);
    modes.selected_mode = mode_lsb96;
    signal.sampling_high = 1;
    open_results = {0, 0};
    start(rx);
    ASSERT_TRUE(started(rx));
    // The sound library ends the program (a stream that cannot be stopped): the request
    // arrives through the hook with the library's code, and nothing reopens afterwards.
    sound.post_quit(sound.post_quit_context, 3);
    EXPECT_TRUE(quit_posted);
    EXPECT_EQ(quit_code, 3);
    calls.clear();
    EXPECT_TRUE(select_mode(rx, mode_choice::usb).ok());
    start(rx);
    switch_card(rx, {0, false, false});
    EXPECT_EQ(calls_text().find('o'), std::string::npos) << calls_text();
}

}  // namespace
