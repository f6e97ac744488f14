// tolvan-demod --iq-auto on a recording of a mismatched card: what it reports learning is
// the card's own image rejection, and the image of a station goes from the audio.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "demod_exe.h"
#include "record/wave_file.h"
#include "tests/dsp/iq_front_end.h"

namespace {

constexpr int32_t rate = 48000;
constexpr double seconds = 14.0;

// The made-up card's recording, as the receiver's Rec stores it.
void write_recording(test_front_end& fe, const std::string& name) {
    std::optional<wave_file> f = create_wave_file(name.c_str(), false);
    ASSERT_TRUE(f);
    double re[block_size], im[block_size];
    float left[block_size], right[block_size];
    for (int b = 0; b < int(seconds * rate / block_size); ++b) {
        front_end_block(fe, re, im);
        // Right = the first channel (the real part), left = the second, as correct_iq takes
        // them (the complex sample is right + i left).
        for (int32_t n = 0; n < block_size; ++n) {
            right[n] = float(re[n]);
            left[n] = float(im[n]);
        }
        ASSERT_TRUE(write_wave_block(*f, left, right));
    }
    ASSERT_TRUE(finish_wave_file(*f));
}

std::map<long, double> read_report(const std::string& name) {
    std::map<long, double> r;
    std::ifstream in(name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        double f, db;
        if (s >> f >> db) r[std::lround(f)] = db;
    }
    return r;
}

// RMS of the audio over its last `tail` seconds.
double tail_rms(const std::string& name, double tail) {
    std::optional<opened_wave> w = open_wave_file(name.c_str());
    if (!w) return -1;
    std::vector<float> audio;
    float l[block_size], r[block_size];
    while (read_wave_block(w->file, l, r)) audio.insert(audio.end(), l, l + block_size);
    const size_t n = size_t(tail * rate);
    double sum = 0;
    for (size_t k = audio.size() - n; k < audio.size(); ++k) sum += double(audio[k]) * audio[k];
    return std::sqrt(sum / double(n));
}

}  // namespace

TEST(DemodIqAuto, LearnsTheCardAndTakesTheImageOut) {
    temp_dir d;
    test_front_end fe;
    fe.rate = rate;
    const double h = rate / 2.0;
    fe.stations = {{0.11 * h, 80.0, 0.0},  {-0.23 * h, 60.0, 1.0}, {0.37 * h, 45.0, 0.0},
                   {-0.52 * h, 70.0, 0.0}, {0.66 * h, 30.0, 2.0},  {-0.79 * h, 55.0, 0.0}};
    fe.mismatch.delay = 0.3;
    start_front_end(fe);
    const std::string in = d.file("card.wav");
    write_recording(fe, in);

    // The 80 dB station's image 1 kHz up in USB: tuned 1 kHz below it.
    const double bin_hz = double(rate) / fft_size;
    const int32_t tuned = 2 * int32_t(std::lround((2048 - 0.11 * h / bin_hz - 1000 / bin_hz) / 2));
    const std::vector<std::string> common = {
        "--quiet", "--agc", "off", "--gain-limit", "1", "--tuned-bin", std::to_string(tuned)};
    auto args = [&](std::vector<std::string> more) {
        std::vector<std::string> a = common;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const std::string plain = d.file("plain.wav"), fixed = d.file("auto.wav");
    const std::string report = d.file("report.txt");
    run_result r = run_demod_exe(args({in, plain}), d);
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_demod_exe(args({"--iq-report", report, in, fixed}), d);
    ASSERT_EQ(r.status, 0) << r.err;

    const double without = tail_rms(plain, 4.0), with = tail_rms(fixed, 4.0);
    std::printf("image of the 80 dB station in USB: %.1f dB quieter with --iq-auto\n",
                20 * std::log10(without / with));
    EXPECT_GE(20 * std::log10(without / with), 30.0);

    const std::map<long, double> learned = read_report(report);
    ASSERT_EQ(learned.size(), 2047u);
    double worst = 0;
    for (const auto& [f, db] : learned) {
        if (std::abs(f) < 1000 || std::abs(f) > 0.9 * h) continue;
        // The report's offsets are rounded to whole hertz.
        const double truth = image_rejection_db(fe, nullptr, double(f));
        worst = std::max(worst, std::abs(db - truth));
    }
    std::printf("reported image rejection of the card within %.2f dB of the truth\n", worst);
    EXPECT_LE(worst, 1.0);

    // A report that cannot be written is an error, and says so.
    r = run_demod_exe(args({"--iq-report", d.file("no/such/folder/r.txt"), in, fixed}), d);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}
