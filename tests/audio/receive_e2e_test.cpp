// The receiver's signal path end to end through a real audio server: an I/Q wave file is
// played into one null sink, the stream on the "pulse" device captures its monitor, the
// DSP thread demodulates, the stream plays the audio into the other null sink, and its
// monitor is recorded and analysed.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/stream.h"
#include "dsp/dsp_thread.h"
#include "dsp/rebuild_filter.h"
#include "dsp/signal_state.h"
#include "platform/critical_section.h"
#include "platform/message_box.h"
#include "platform/realtime.h"
#include "pulse_server.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The sanitizer builds run slower than real time allows for: there the counts are reported
// and checked for consistency, but a block played late (replayed, passed over, the host's
// flags) is not a failure. They are here for the memory and the arithmetic; the plain build
// holds the timing to zero.
#ifdef TOLVAN_REAL_TIME_CHECKS
constexpr bool real_time_checks = true;
#else
constexpr bool real_time_checks = false;
#endif
// [s] of real time the cadence and the 20 ms chunks are watched for: long enough for a rare
// late block where the timing is held to zero, a few seconds where only the counts are.
constexpr double cadence_window_s = real_time_checks ? 10.0 : 3.0;
constexpr double chunk_window_s = real_time_checks ? 20.0 : 4.0;

void sleep_s(double s) {
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

// Test tones on the grid of the DSP's bins, the same audio frequencies at both rates.
constexpr double upper_tone_hz = 1007.8125;  // LO + f1: the upper-sideband signal
constexpr double lower_tone_hz = 1500.0;     // LO - f2: the lower-sideband signal
constexpr double tone_amplitude = 0.1;

// A receiver on its own: the records the callback and the DSP thread share, and the thread.
struct receiver {
    receive_mode_state modes;
    signal_state signal;
    wave_handoff wave;
    manual_event dsp_event, record_event, play_event;
    critical_section dsp_lock;
    audio_context ctx;
    worker_thread dsp;
};

void start_receiver(receiver& r, int32_t selected_mode) {
    reset_mode_table(r.modes);
    r.modes.selected_mode = selected_mode;
    r.modes.rf_gain = 1;
    r.modes.agc_on = 1;
    const mode_family family = family_of_mode(selected_mode);
    reset_signal_state(r.signal);
    set_processing_sizes(r.signal, family.sampling_high != 0);
    r.signal.cw_mode = family.cw_mode;
    r.signal.tuned_bin = 2048;  // the local oscillator
    make_filter(r.signal, selected_entry(r.modes).func);
    rebuild_filter(r.signal, r.modes);
    r.signal.thread_links = {&r.modes,    &r.dsp_event,      &r.record_event, &r.play_event,
                             &r.dsp_lock, &r.wave.recording, &r.wave.playing, &r.ctx.output_ready};
    r.ctx.mode = &r.modes;
    r.ctx.signal = &r.signal.handoff;
    r.ctx.wave = &r.wave;
    r.ctx.dsp_event = &r.dsp_event;
    thread_create(r.dsp, dsp_thread, &r.signal);
    thread_set_priority(r.dsp, thread_priority::time_critical);
    thread_resume(r.dsp);
}

// With the stream stopped no pulse comes any more: the event is left set so the body cannot
// block again in its wait before it sees the stop request.
void stop_receiver(receiver& r) {
    r.dsp.stop_wanted = true;
    event_set(r.dsp_event);
    thread_stop(r.dsp, dsp_thread_wake, &r.signal);
}

// 32-bit float stereo wave file: left = Im, right = Re of
// A exp(+i 2pi f1 t) + A exp(-i 2pi f2 t).
void write_iq_wave(const std::string& path, int rate, double seconds) {
    const uint32_t frames = uint32_t(rate * seconds);
    const uint32_t data_bytes = frames * 8;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + data_bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 8);
    u16(8);
    u16(32);
    f.write("data", 4);
    u32(data_bytes);
    std::vector<float> buf(2 * 4096);
    const double w1 = 2 * M_PI * upper_tone_hz / rate, w2 = 2 * M_PI * lower_tone_hz / rate;
    for (uint32_t n = 0; n < frames;) {
        uint32_t m = 0;
        for (; m < 4096 && n < frames; ++m, ++n) {
            buf[2 * m] = float(tone_amplitude * (std::sin(w1 * n) - std::sin(w2 * n)));
            buf[2 * m + 1] = float(tone_amplitude * (std::cos(w1 * n) + std::cos(w2 * n)));
        }
        f.write(reinterpret_cast<const char*>(buf.data()), std::streamsize(m * 8));
    }
}

// Power [dB] of a windowed (4-term Blackman-Harris) mono signal at frequency f [Hz].
double power_db(const std::vector<double>& x, double f, int rate) {
    const size_t n = x.size();
    double re = 0, im = 0;
    for (size_t k = 0; k < n; ++k) {
        const double p = 2 * M_PI * double(k) / double(n - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
        const double a = 2 * M_PI * f * double(k) / rate;
        re += w * x[k] * std::cos(a);
        im -= w * x[k] * std::sin(a);
    }
    return 10 * std::log10(re * re + im * im + 1e-300);
}

struct output_recording {
    std::vector<float> left, right;
};

// The output sink's monitor, recorded for the whole suite. Streams joining or leaving a
// sink while the receiver's stream runs upset the ALSA pulse plugin, so the player and the
// recorder run from before the first stream to after the last one, and each test takes
// the part of the recording made while it looked.
struct output_tap {
    std::string path;
    int rate = 0;
    pid_t pid = -1;
};

// `fragment_ms`: what the recording asks to be handed at a time.
void tap_start(output_tap& t, const std::string& path, int rate, int fragment_ms) {
    t.path = path;
    t.rate = rate;
    t.pid = spawn({"parec", "-d", "tolvan_out.monitor", "--raw", "--format=float32le",
                   "--rate=" + std::to_string(rate), "--channels=2",
                   "--latency-msec=" + std::to_string(fragment_ms)},
                  path);
}

void tap_stop(output_tap& t) {
    end_child(t.pid);
    t.pid = -1;
    std::remove(t.path.c_str());
}

// [frames] recorded so far.
size_t tap_frames(const output_tap& t) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(t.path, ec);
    return ec ? 0 : size_t(bytes / 8);
}

// What is recorded during the next `seconds`.
output_recording tap_record(const output_tap& t, double seconds) {
    const size_t from = tap_frames(t);
    sleep_s(seconds);
    const size_t to = tap_frames(t);
    output_recording out;
    std::ifstream f(t.path, std::ios::binary);
    f.seekg(std::streamoff(from * 8));
    std::vector<float> v(2 * (to - from));
    f.read(reinterpret_cast<char*>(v.data()), std::streamsize(v.size() * sizeof(float)));
    v.resize(size_t(f.gcount()) / sizeof(float));
    for (size_t k = 0; 2 * k + 1 < v.size(); ++k) {
        out.left.push_back(v[2 * k]);
        out.right.push_back(v[2 * k + 1]);
    }
    return out;
}

struct tone_result {
    double peak_hz = 0;              // strongest bin of the bin grid, in the best window
    double rejection_db = 0;         // wanted tone over the opposite sideband's, best window
    double median_rejection_db = 0;  // the same over all windows
    int windows = 0;
    float max_lr_difference = 0;
    float peak_level = 0;
};

constexpr size_t window_samples = 8192;  // [samples] four blocks
constexpr size_t window_hop = 2048;      // [samples]

// The recording is cut into overlapping windows. A block that the DSP thread missed
// replays an audio block and splatters over the whole band for one window; those windows
// are counted by the stream's counters, so the sideband rejection of the demodulator is
// taken from the cleanest window, and the median is reported beside it.
tone_result analyse(const output_recording& r, int rate, double wanted_hz, double unwanted_hz) {
    tone_result t;
    for (size_t k = 0; k < r.left.size(); ++k) {
        t.max_lr_difference = std::max(t.max_lr_difference, std::abs(r.left[k] - r.right[k]));
        t.peak_level = std::max(t.peak_level, std::abs(r.left[k]));
    }
    const double bin_hz = double(rate) / fft_size;
    std::vector<double> rejections;
    t.rejection_db = -1e300;
    for (size_t start = 0; start + window_samples <= r.left.size(); start += window_hop) {
        std::vector<double> x(r.left.begin() + std::ptrdiff_t(start),
                              r.left.begin() + std::ptrdiff_t(start + window_samples));
        double unwanted = -1e300;
        for (int d = -1; d <= 1; ++d)
            unwanted = std::max(unwanted, power_db(x, unwanted_hz + d * bin_hz, rate));
        const double rejection = power_db(x, wanted_hz, rate) - unwanted;
        rejections.push_back(rejection);
        if (rejection <= t.rejection_db) continue;
        t.rejection_db = rejection;
        double best = -1e300;
        for (int k = 2; k * bin_hz < 4000; ++k) {
            const double p = power_db(x, k * bin_hz, rate);
            if (p > best) {
                best = p;
                t.peak_hz = k * bin_hz;
            }
        }
    }
    t.windows = int(rejections.size());
    if (!rejections.empty()) {
        std::nth_element(rejections.begin(), rejections.begin() + rejections.size() / 2,
                         rejections.end());
        t.median_rejection_db = rejections[rejections.size() / 2];
    }
    return t;
}

// The output margin at the end of a run and the threads' worst lateness, for a run that
// failed: a dry device with a margin at its least tells another story than one at its ceiling.
void print_margin(const receiver& r) {
    const audio_counters& c = r.ctx.counters;
    std::printf(
        "margin %.1f ms (deadline %.1f, take %.1f, floor %.1f, least left after a take %.1f), "
        "grown %u, shrunk %u; stream thread woken at worst %.1f ms late, a block out at worst "
        "%.1f ms after its input\n",
        c.margin_us.load() / 1e3, c.deadline_us.load() / 1e3, c.take_us.load() / 1e3,
        c.floor_us.load() / 1e3, c.left_us.load() / 1e3, unsigned(c.margin_grown.load()),
        unsigned(c.margin_shrunk.load()), c.stream_wake.worst_us.load() / 1e3,
        c.block_age.worst_us.load() / 1e3);
}

struct counter_snapshot {
    clock_type::time_point at;
    uint64_t callbacks, frames, blocks, processed, overflows, underflows, missed, repeats, dropped,
        skipped;
};

counter_snapshot snapshot(const receiver& r) {
    const audio_counters& c = r.ctx.counters;
    return {clock_type::now(),
            c.callbacks.load(),
            c.frames.load(),
            c.blocks.load(),
            r.signal.blocks_done.load(),
            c.input_overflows.load(),
            c.output_underflows.load(),
            c.dsp_missed.load(),
            c.output_repeats.load(),
            c.output_dropped.load(),
            r.signal.input_skipped.load()};
}

// Between a and b the DSP thread missed and skipped nothing; where the timing is real, every
// block was played once and in time and the host's own flags agree.
void expect_nothing_lost(const counter_snapshot& a, const counter_snapshot& b) {
    EXPECT_EQ(b.missed - a.missed, 0u);
    EXPECT_EQ(b.skipped - a.skipped, 0u);
    if (real_time_checks) {
        EXPECT_EQ(b.repeats - a.repeats, 0u);
        EXPECT_EQ(b.dropped - a.dropped, 0u);
        EXPECT_EQ(b.overflows - a.overflows, 0u);
        EXPECT_EQ(b.underflows - a.underflows, 0u);
    }
}

// One server per sample rate: its sinks run at that rate, the I/Q file plays into one of
// them and the other one's monitor is recorded for the whole suite. PulseAudio by default;
// PipeWire with its graph forced to take `chunk_ms` at a time when that is set.
struct server_session {
    pulse_server server;
    audio_stream audio;
    int32_t card = -1;  // the "pulse" device
    pid_t player = -1;
    output_tap tap;
    int chunk_ms = 0;
};

void session_start(server_session& s, int rate, double seconds) {
    s.server.pipewire = s.chunk_ms > 0;
    ASSERT_TRUE(pulse_start(s.server, rate));
    if (s.chunk_ms > 0) {
        const std::string quantum = std::to_string(rate / 1000 * s.chunk_ms);
        ASSERT_EQ(std::system(("PIPEWIRE_RUNTIME_DIR='" + s.server.dir +
                               "' pw-metadata -n settings 0 clock.force-quantum " + quantum +
                               " >/dev/null")
                                  .c_str()),
                  0);
    }
    const std::string wave = s.server.dir + "/iq.wav";
    write_iq_wave(wave, rate, seconds);
    // The player queues 50 ms: with 5 ms it ran short now and then, and the input sink played
    // the gaps into the I/Q (three runs in eight here fell under the sideband floor, the
    // receiver's counts clean).
    s.player = spawn({"paplay", "--latency-msec=50", "-d", "tolvan_iq", wave});
    ASSERT_GT(s.player, 0);
    tap_start(s.tap, s.server.dir + "/out.raw", rate, s.chunk_ms > 0 ? s.chunk_ms : 5);
    ASSERT_GT(s.tap.pid, 0);
    init_audio_library(s.audio);
    std::string names[5];
    s.card = find_card(fill_card_list(s.audio, names), "pulse");
    ASSERT_GE(s.card, 0);
}

void session_stop(server_session& s) {
    stop_stream(s.audio);
    terminate_audio_library(s.audio);
    tap_stop(s.tap);
    end_child(s.player);
    pulse_stop(s.server);
}

// Runs the receiver on the session's server; `during` runs while it receives, once the
// first buffers have arrived and the file's signal is in the input. The stream must run
// through the whole of it: a stream that the server ends is a fault, not a retake.
template <class F>
void receive(server_session& s, int rate, int32_t selected_mode, F during) {
    auto r = std::make_unique<receiver>();
    start_receiver(*r, selected_mode);
    ASSERT_EQ(open_stream(s.audio, r->ctx, s.card, rate), 0);
    const auto until = clock_type::now() + std::chrono::seconds(5);
    while (r->ctx.counters.callbacks.load() < 4 && clock_type::now() < until) sleep_s(0.02);
    EXPECT_GE(r->ctx.counters.callbacks.load(), 4u) << "no buffers from the server";
    if (r->ctx.counters.callbacks.load() >= 4) {
        sleep_s(0.5);
        const uint32_t revivals = s.audio.revivals;
        during(*r);
        EXPECT_TRUE(stream_active(s.audio));
        EXPECT_EQ(s.audio.revivals, revivals) << "the stream stopped and was reopened";
    }
    stop_stream(s.audio);
    stop_receiver(*r);
}

class Receive96k : public ::testing::Test {
  protected:
    static inline server_session session;
    static void SetUpTestSuite() { session_start(session, 96000, 45.0); }
    static void TearDownTestSuite() { session_stop(session); }
    void SetUp() override { ASSERT_GE(session.card, 0); }
    template <class F>
    void run(int32_t mode, F during) {
        receive(session, 96000, mode, during);
    }
    output_recording record(double seconds) { return tap_record(session.tap, seconds); }
};

class Receive48k : public ::testing::Test {
  protected:
    static inline server_session session;
    static void SetUpTestSuite() { session_start(session, 48000, 20.0); }
    static void TearDownTestSuite() { session_stop(session); }
    void SetUp() override { ASSERT_GE(session.card, 0); }
    template <class F>
    void run(int32_t mode, F during) {
        receive(session, 48000, mode, during);
    }
    output_recording record(double seconds) { return tap_record(session.tap, seconds); }
};

void expect_tone(const tone_result& t, double wanted_hz, int rate, const char* what) {
    const double bin_hz = double(rate) / fft_size;
    std::printf(
        "%s: peak %.1f Hz (want %.1f), opposite sideband %.1f dB down (median of %d "
        "windows %.1f dB), level %.3f\n",
        what, t.peak_hz, wanted_hz, t.rejection_db, t.windows, t.median_rejection_db, t.peak_level);
    EXPECT_GT(t.windows, 20) << what;
    EXPECT_LE(std::abs(t.peak_hz - wanted_hz), bin_hz + 1e-9) << what;
    EXPECT_GE(t.rejection_db, 60.0) << what;
    EXPECT_EQ(t.max_lr_difference, 0.0f) << what;  // left and right identical
    EXPECT_GT(t.peak_level, 0.05f) << what;
}

// Upper sideband at 96 kHz, and the stream's timing over cadence_window_s of real time.
TEST_F(Receive96k, UpperSidebandToneAndRealTimeCadence) {
    tone_result t;
    counter_snapshot a{}, b{};
    bool rt = false;
    thread_schedule dsp_schedule, stream_schedule;
    run(5, [&](receiver& r) {
        dsp_schedule = read_schedule(r.dsp.tid.load());
        stream_schedule = read_schedule(session.audio.tid.load());
        a = snapshot(r);
        t = analyse(record(2.5), 96000, upper_tone_hz, lower_tone_hz);
        std::this_thread::sleep_until(a.at + std::chrono::duration<double>(cadence_window_s));
        b = snapshot(r);
        print_margin(r);
        rt = r.dsp.grant.load() == sched_grant::realtime;
    });
    expect_tone(t, upper_tone_hz, 96000, "USB 96 kHz");

    const double seconds = std::chrono::duration<double>(b.at - a.at).count();
    const double expected = seconds * 96000 / block_size;
    const uint64_t calls = b.callbacks - a.callbacks;
    std::printf("DSP thread real-time: %d\n", int(rt));
    // Where the DSP thread is real-time the stream thread is too, one step below it.
    if (rt) {
        EXPECT_EQ(stream_schedule.policy, dsp_schedule.policy);
        EXPECT_EQ(stream_schedule.priority, dsp_schedule.priority - 1);
    }
    std::printf(
        "cadence window: %.3f s, %llu callbacks (%.1f expected), %llu blocks, %llu "
        "processed by the DSP thread, %llu missed by it, %llu skipped by it, %llu audio blocks "
        "replayed, %llu dropped, %llu input overflows, %llu output underflows\n",
        seconds, (unsigned long long)calls, expected, (unsigned long long)(b.blocks - a.blocks),
        (unsigned long long)(b.processed - a.processed), (unsigned long long)(b.missed - a.missed),
        (unsigned long long)(b.skipped - a.skipped), (unsigned long long)(b.repeats - a.repeats),
        (unsigned long long)(b.dropped - a.dropped),
        (unsigned long long)(b.overflows - a.overflows),
        (unsigned long long)(b.underflows - a.underflows));
    EXPECT_NEAR(double(calls), expected, std::max(3.0, 0.01 * expected));
    EXPECT_EQ(b.frames - a.frames, calls * block_size);
    EXPECT_EQ(b.blocks - a.blocks, calls);
    // The DSP thread processed every block, also those the server hands over back to back
    // (one block may be in flight at either end of the window).
    EXPECT_NEAR(double(b.processed - a.processed), double(calls), 1.0);
    expect_nothing_lost(a, b);
}

// A server that takes the output 20 ms at a time (PipeWire with its graph's quantum forced to
// 1920 frames, as a user or another client can make it): chunk_window_s of it cost nothing, no block
// replayed, passed over or lost, no flag from the host.
class Receive96kIn20msChunks : public ::testing::Test {
  protected:
    static inline server_session session;
    static void SetUpTestSuite() {
        session.chunk_ms = 20;
        session_start(session, 96000, 40.0);
    }
    static void TearDownTestSuite() { session_stop(session); }
    void SetUp() override { ASSERT_GE(session.card, 0); }
};

TEST_F(Receive96kIn20msChunks, NothingIsLostOrLateAndTheToneIsClean) {
    tone_result t;
    counter_snapshot a{}, b{};
    receive(session, 96000, 5, [&](receiver& r) {
        sleep_s(2.0);  // the first seconds of a stream on a server with large chunks
        a = snapshot(r);
        t = analyse(tap_record(session.tap, 2.5), 96000, upper_tone_hz, lower_tone_hz);
        std::this_thread::sleep_until(a.at + std::chrono::duration<double>(chunk_window_s));
        b = snapshot(r);
        print_margin(r);
    });
    expect_tone(t, upper_tone_hz, 96000, "USB 96 kHz in 20 ms chunks");
    const uint64_t calls = b.callbacks - a.callbacks;
    std::printf(
        "%.0f s in 20 ms chunks: %llu blocks, %llu missed by the DSP thread, %llu skipped, %llu "
        "replayed, %llu passed over, %llu input overflows, %llu output underflows\n",
        chunk_window_s, (unsigned long long)calls, (unsigned long long)(b.missed - a.missed),
        (unsigned long long)(b.skipped - a.skipped), (unsigned long long)(b.repeats - a.repeats),
        (unsigned long long)(b.dropped - a.dropped),
        (unsigned long long)(b.overflows - a.overflows),
        (unsigned long long)(b.underflows - a.underflows));
    const double expected = chunk_window_s * 96000 / block_size;
    EXPECT_NEAR(double(calls), expected, std::max(3.0, 0.02 * expected));
    expect_nothing_lost(a, b);
}

TEST_F(Receive96k, LowerSidebandTone) {
    tone_result t;
    run(4, [&](receiver&) { t = analyse(record(2.5), 96000, lower_tone_hz, upper_tone_hz); });
    expect_tone(t, lower_tone_hz, 96000, "LSB 96 kHz");
}

TEST_F(Receive96k, RfGainZeroGivesSilence) {
    output_recording rec;
    run(5, [&](receiver& r) {
        r.modes.rf_gain = 0;
        sleep_s(1.0);  // what the sink still held has played out
        const uint64_t before = r.ctx.counters.callbacks.load();
        rec = record(1.5);
        EXPECT_GT(r.ctx.counters.callbacks.load(), before + 50);
    });
    ASSERT_GT(rec.left.size(), 48000u);
    float peak = 0;
    for (size_t k = 0; k < rec.left.size(); ++k)
        peak = std::max({peak, std::abs(rec.left[k]), std::abs(rec.right[k])});
    EXPECT_EQ(peak, 0.0f);
}

TEST_F(Receive48k, UpperSidebandTone) {
    tone_result t;
    run(1, [&](receiver&) { t = analyse(record(2.5), 48000, upper_tone_hz, lower_tone_hz); });
    expect_tone(t, upper_tone_hz, 48000, "USB 48 kHz");
}

}  // namespace

// ---- A card served by a JACK server -------------------------------------------------------

namespace {

// A server name of this run's own: two checkouts testing on one machine each start theirs.
std::string jack_server_name() {
    return "tolvan-test-" + std::to_string(::getpid());
}

// A JACK server of its own (dummy driver: no hardware, real-time pacing) and a client of
// the test's with two outputs that feed the receiver's inputs the I/Q test signal and two
// inputs that record the receiver's outputs.
struct jack_rig {
    pid_t server = -1;
    jack_client_t* client = nullptr;
    jack_port_t* iq_out[2] = {};
    jack_port_t* audio_in[2] = {};
    int rate = 0;
    uint64_t n = 0;                   // JACK thread: next signal sample
    std::vector<float> left, right;   // recorded receiver output, preallocated
    std::atomic<size_t> recorded{0};  // samples of left/right written
    std::atomic<bool> recording{false};
};

int jack_process(jack_nframes_t frames, void* arg) {
    jack_rig& j = *static_cast<jack_rig*>(arg);
    auto* im = static_cast<float*>(jack_port_get_buffer(j.iq_out[0], frames));
    auto* re = static_cast<float*>(jack_port_get_buffer(j.iq_out[1], frames));
    const double w1 = 2 * M_PI * upper_tone_hz / j.rate, w2 = 2 * M_PI * lower_tone_hz / j.rate;
    for (jack_nframes_t k = 0; k < frames; ++k, ++j.n) {
        const double t = double(j.n);
        im[k] = float(tone_amplitude * (std::sin(w1 * t) - std::sin(w2 * t)));
        re[k] = float(tone_amplitude * (std::cos(w1 * t) + std::cos(w2 * t)));
    }
    if (j.recording.load(std::memory_order_acquire)) {
        const auto* l = static_cast<const float*>(jack_port_get_buffer(j.audio_in[0], frames));
        const auto* r = static_cast<const float*>(jack_port_get_buffer(j.audio_in[1], frames));
        size_t at = j.recorded.load(std::memory_order_relaxed);
        for (jack_nframes_t k = 0; k < frames && at < j.left.size(); ++k, ++at) {
            j.left[at] = l[k];
            j.right[at] = r[k];
        }
        j.recorded.store(at, std::memory_order_release);
    }
    return 0;
}

bool jack_start(jack_rig& j, int rate) {
    j.rate = rate;
    const std::string jack_name = jack_server_name();
    setenv("JACK_DEFAULT_SERVER", jack_name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    j.server = spawn({"jackd", "-n", jack_name, "-d", "dummy", "-r", std::to_string(rate), "-p",
                      std::to_string(block_size)},
                     "/dev/null");
    if (j.server <= 0) return false;
    for (int i = 0; i < 100 && !j.client; ++i) {
        jack_status_t status;
        j.client = jack_client_open("tolvan-test-io", JackNoStartServer, &status);
        if (!j.client) sleep_s(0.05);
    }
    if (!j.client) return false;
    for (int c = 0; c < 2; ++c) {
        const std::string n = std::to_string(c);
        j.iq_out[c] = jack_port_register(j.client, ("iq_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsOutput, 0);
        j.audio_in[c] = jack_port_register(j.client, ("audio_" + n).c_str(),
                                           JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    j.left.assign(size_t(rate) * 10, 0.0f);
    j.right.assign(size_t(rate) * 10, 0.0f);
    jack_set_process_callback(j.client, jack_process, &j);
    return jack_activate(j.client) == 0;
}

void jack_stop(jack_rig& j) {
    if (j.client) {
        jack_deactivate(j.client);
        jack_client_close(j.client);
        j.client = nullptr;
    }
    end_child(j.server);
    unsetenv("JACK_DEFAULT_SERVER");
}

// The receiver's ports take the test signal instead of the dummy capture, and its outputs
// go to the test's recorder.
bool jack_wire(jack_rig& j) {
    const char* self = jack_get_client_name(j.client);
    bool ok = true;
    for (int c = 0; c < 2; ++c) {
        const std::string in = "Tolvan:in_" + std::to_string(c);
        const std::string out = "Tolvan:out_" + std::to_string(c);
        jack_disconnect(j.client, ("system:capture_" + std::to_string(c + 1)).c_str(), in.c_str());
        ok = ok && jack_connect(j.client, (std::string(self) + ":iq_" + std::to_string(c)).c_str(),
                                in.c_str()) == 0;
        ok = ok && jack_connect(j.client, out.c_str(),
                                (std::string(self) + ":audio_" + std::to_string(c)).c_str()) == 0;
    }
    return ok;
}

}  // namespace

// A JACK card: listed, driven by its real-time callback, and received end to end.
TEST(ReceiveJack, AJackCardIsListedAndReceivesAtItsCadence) {
    jack_rig j;
    ASSERT_TRUE(jack_start(j, 96000)) << "jackd (dummy driver) did not start";
    audio_stream audio;
    init_audio_library(audio);
    std::string names[5];
    const int32_t card = find_card(fill_card_list(audio, names), "system");
    ASSERT_GE(card, 0) << "no JACK card in the list";
    auto r = std::make_unique<receiver>();
    start_receiver(*r, 5);
    ASSERT_EQ(open_stream(audio, r->ctx, card, 96000), 0);
    EXPECT_EQ(audio.drive, stream_drive::callback);
    ASSERT_TRUE(jack_wire(j));
    sleep_s(1.0);
    const counter_snapshot a = snapshot(*r);
    j.recording.store(true, std::memory_order_release);
    sleep_s(3.0);
    j.recording.store(false, std::memory_order_release);
    const counter_snapshot b = snapshot(*r);
    stop_stream(audio);
    stop_receiver(*r);
    terminate_audio_library(audio);
    jack_stop(j);

    output_recording rec;
    const size_t got = j.recorded.load(std::memory_order_acquire);
    rec.left.assign(j.left.begin(), j.left.begin() + std::ptrdiff_t(got));
    rec.right.assign(j.right.begin(), j.right.begin() + std::ptrdiff_t(got));
    expect_tone(analyse(rec, 96000, upper_tone_hz, lower_tone_hz), upper_tone_hz, 96000,
                "USB 96 kHz through JACK");
    const double seconds = std::chrono::duration<double>(b.at - a.at).count();
    const double expected = seconds * 96000 / block_size;
    EXPECT_NEAR(double(b.callbacks - a.callbacks), expected, std::max(3.0, 0.01 * expected));
    EXPECT_EQ(b.missed - a.missed, 0u);
    EXPECT_EQ(b.skipped - a.skipped, 0u);
    if (real_time_checks) {
        EXPECT_EQ(b.dropped - a.dropped, 0u);
        EXPECT_EQ(b.repeats - a.repeats, 0u);
    }
}
