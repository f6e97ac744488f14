#pragma once
// A receiver core of a test's own, in a folder of its own, with the test's stream
// operations: every stop and open is logged with the sizes the receiver had set up at that
// moment, and an open fails (as with a card that refuses the rate) unless the test lets it
// succeed. The quit request is recorded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "receiver/receiver.h"
#include "receiver/switching.h"
#include "receiver/tuning.h"

// One stream operation as the core asked for it.
struct stream_call {
    char op;                   // 's' stop, 'o' open
    int32_t card;              // open: the card asked for
    int32_t rate;              // open: the rate asked for [Hz]; stop: -1
    int32_t sample_rate;       // [Hz] the signal path's rate at that moment
    int32_t selected_mode;     // the mode in force at that moment
    int32_t passband_high_hz;  // [Hz] the filter's upper edge at that moment
    bool cw_mode;              // the CW family at that moment
};

struct core_rig {
    core_rig() {
        char pattern[] = "/tmp/tolvan-core-XXXXXX";
        if (mkdtemp(pattern)) folder = pattern;
        rx.folder = folder;
        rx.more.folder = folder;
        link_receiver(rx);
        rx.streams.stop = fake_stop;
        rx.streams.open = fake_open;
        rx.hooks = {[](void* self, int code) {
                        auto* rig = static_cast<core_rig*>(self);
                        rig->quit_posted = true;
                        rig->quit_code = code;
                    },
                    this};
        rx.core.play.handoff = &rx.record;
        current = this;
    }
    ~core_rig() {
        current = nullptr;
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    core_rig(const core_rig&) = delete;
    core_rig& operator=(const core_rig&) = delete;

    // The mode and the rate agree with the mode families: 0, 1 at 48 kHz; 2, 3 CW at
    // 96 kHz; 4, 5 SSB at 96 kHz.
    void expect_family_kept(const char* where) const {
        const mode_family f = family_of_mode(modes.selected_mode);
        EXPECT_EQ(signal.sampling_high, f.sampling_high) << where;
        EXPECT_EQ(signal.cw_mode, f.cw_mode) << where;
        EXPECT_EQ(signal.sample_rate, f.sampling_high ? 96000 : 48000) << where;
    }
    // The receiver switched to mode m at its own rate; with `open`, the stream is open and
    // the stop and open of the switch are not logged.
    void receive_in(int32_t m, bool open = true) {
        const mode_family f = family_of_mode(m);
        signal.sampling_high = f.sampling_high;
        signal.cw_mode = f.cw_mode;
        modes.selected_mode = m;
        tuning.cw_offset_bins = cw_offset_of_mode(modes, m);
        if (open) {
            sound.stream_open = 1;
            open_results = {0};
        }
        apply_mode(rx);
        if (open) calls.clear();
    }
    std::string calls_text() const {
        std::string t;
        for (const stream_call& c : calls) {
            t += c.op;
            if (c.op == 'o') t += std::to_string(c.rate);
            t += ' ';
        }
        return t;
    }

    static void fake_stop(audio_stream&) {
        current->log('s', -1, -1);
        if (current->stop_fails) current->sound.post_quit(current->sound.post_quit_context, 0);
    }
    static int32_t fake_open(audio_stream&, audio_context&, int32_t card, int32_t rate) {
        current->log('o', card, rate);
        const int32_t r = current->open_results.empty() ? 1 : current->open_results.front();
        if (!current->open_results.empty())
            current->open_results.erase(current->open_results.begin());
        return r;
    }
    void log(char op, int32_t card, int32_t rate) {
        calls.push_back({op, card, rate, signal.sample_rate, modes.selected_mode,
                         signal.passband_high_hz, signal.cw_mode != 0});
    }

    static inline core_rig* current = nullptr;

    std::string folder;
    std::unique_ptr<receiver> owner = std::make_unique<receiver>();
    receiver& rx = *owner;
    receive_mode_state& modes = rx.record;
    signal_state& signal = rx.record;
    persisted_values& values = rx.values;
    audio_stream& sound = rx.sound;
    audio_context& audio = rx.audio;
    tuning_state& tuning = rx.tuning;
    player& play = rx.core.play;

    std::vector<stream_call> calls;
    std::vector<int32_t> open_results;  // of the next opens, in order; then every open fails
    bool stop_fails = false;
    bool quit_posted = false;
    int quit_code = -1;
};
