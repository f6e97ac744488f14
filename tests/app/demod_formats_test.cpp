// tolvan-demod on recordings made by other programs: sox's files of every depth give the
// audio of the same signal stored in the receiver's own layout; other files are refused,
// saying what they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "record/wave_file.h"
#include "tests/app/demod_exe.h"
#include "tests/record/sox_file.h"
#include "tests/record/wave_bytes.h"

namespace fs = std::filesystem;

namespace {

const char* const accepted =
    "; tolvan-demod reads 16-, 24- or 32-bit PCM or 32-bit float, 2 channels, 48000 or 96000 Hz\n";

// sox's tone as raw floats, stored as the receiver's Rec stores it.
void write_own_recording(const std::string& name, int rate, const temp_dir& d) {
    const std::string raw = d.file("tone.raw");
    ASSERT_TRUE(make_with_sox(raw, rate, 2, "-b 32 -e floating-point -t raw"));
    const std::vector<uint8_t> b = read_bytes(raw);
    std::optional<wave_file> f = create_wave_file(name.c_str(), rate == 96000);
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f->stream), b.size());
    ASSERT_TRUE(finish_wave_file(*f));
}

// The audio tolvan-demod makes of `in` at a fixed gain, so that a wrong sample scale shows.
std::vector<float> demodulate(const std::string& in, const temp_dir& d) {
    const std::string out = d.file("out.wav");
    run_result run = run_demod_exe({"--quiet", "--agc", "off", "--gain-limit", "10", in, out}, d);
    EXPECT_EQ(run.status, 0) << in << ": " << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    std::vector<float> audio;
    std::optional<opened_wave> w = open_wave_file(out.c_str());
    if (!w) return audio;
    float l[block_size], r[block_size];
    while (read_wave_block(w->file, l, r)) audio.insert(audio.end(), l, l + block_size);
    return audio;
}

float peak(const std::vector<float>& x) {
    float most = 0;
    for (float v : x) most = std::max(most, std::abs(v));
    return most;
}

float max_difference(const std::vector<float>& a, const std::vector<float>& b) {
    float most = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        most = std::max(most, std::abs(a[k] - b[k]));
    return most;
}

struct DemodFormats : ::testing::Test {
    temp_dir d;
    std::string own = d.file("own.wav"), other = d.file("other.wav");

    // Runs tolvan-demod on `in`, which it must refuse, and returns what it said.
    std::string refusal(const std::string& in) {
        run_result r = run_demod_exe({"--quiet", in, d.file("out.wav")}, d);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_FALSE(fs::exists(d.file("out.wav")));
        return r.err;
    }
};

TEST_F(DemodFormats, SoxRecordingsOfEveryDepthGiveTheAudioOfTheOwnLayout) {
    for (int rate : {48000, 96000}) {
        write_own_recording(own, rate, d);
        const std::vector<float> reference = demodulate(own, d);
        ASSERT_EQ(reference.size(), size_t(block_size) * (rate / 10 / block_size + 1));
        const float full = peak(reference);
        ASSERT_GT(full, 1.0f) << "the tone is heard";

        ASSERT_TRUE(make_with_sox(other, rate, 2, "-b 32 -e floating-point"));
        EXPECT_EQ(demodulate(other, d), reference) << "float with a fact chunk, at " << rate;

        // Each input sample is off by at most a step; the audio, at a gain of full / 0.5, by a
        // few of them added up through the filter and by the float arithmetic's own rounding.
        struct depth {
            int bits;
            float step;  // the PCM step; at 32 bits the float's, finer than PCM's
        };
        for (depth dp :
             {depth{16, 1.0f / 32768}, depth{24, 1.0f / 8388608}, depth{32, 1.0f / 16777216}}) {
            const std::string bits = "-b " + std::to_string(dp.bits) + " -e signed-integer";
            ASSERT_TRUE(make_with_sox(other, rate, 2, bits));
            const std::vector<float> audio = demodulate(other, d);
            ASSERT_EQ(audio.size(), reference.size());
            EXPECT_LE(max_difference(audio, reference), full * (8 * dp.step + 1e-5f))
                << dp.bits << " bits at " << rate;
        }
    }
}

TEST_F(DemodFormats, OtherFilesAreRefusedSayingWhatTheyAre) {
    ASSERT_TRUE(make_with_sox(other, 48000, 2, "-b 8 -e unsigned-integer"));
    EXPECT_EQ(refusal(other),
              "tolvan-demod: " + other + " is 8-bit PCM, 2 channels, 48000 Hz" + accepted);
    ASSERT_TRUE(make_with_sox(other, 44100, 2, "-b 16 -e signed-integer"));
    EXPECT_EQ(refusal(other),
              "tolvan-demod: " + other + " is 16-bit PCM, 2 channels, 44100 Hz" + accepted);
    ASSERT_TRUE(make_with_sox(other, 96000, 1, "-b 16 -e signed-integer"));
    EXPECT_EQ(refusal(other),
              "tolvan-demod: " + other + " is 16-bit PCM, 1 channel, 96000 Hz" + accepted);

    // The header cut off before the data chunk.
    ASSERT_TRUE(make_with_sox(other, 96000, 2, "-b 16 -e signed-integer"));
    fs::resize_file(other, 40);
    EXPECT_EQ(refusal(other), "tolvan-demod: " + other + " has no data chunk\n");
}

}  // namespace
