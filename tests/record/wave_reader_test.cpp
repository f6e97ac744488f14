// The lenient wave reader on chunk layouts that no tool here writes, made by hand (sox's
// files are read through tolvan-demod in tests/app), and the player's strict reading beside it.
#include "record/wave_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "record/player.h"
#include "tests/record/sox_file.h"

namespace fs = std::filesystem;

namespace {

// Makes a fresh directory under the system's temporary path through mkdtemp, whose trailing XXXXXX
// it fills in, and removes the directory with everything in it when the object goes out of scope,
// so each test gets its own files.
struct temp_dir {
    fs::path path;
    temp_dir() {
        std::string tmpl = (fs::temp_directory_path() / "tolvan_reader_XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~temp_dir() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

wave_source_result open_source(const std::string& name) {
    return open_wave_source(std::fopen(name.c_str(), "rb"));
}

struct samples {
    std::vector<float> left, right;
};

// Collects every sample of the source by reading blocks of up to block_size frames until
// read_source_block returns 0. The count it returns says how much of each buffer is valid, so a
// short last block adds only its real frames.
samples read_all(wave_source& s) {
    samples got;
    float l[block_size], r[block_size];
    while (int32_t n = read_source_block(s, l, r)) {
        got.left.insert(got.left.end(), l, l + n);
        got.right.insert(got.right.end(), r, r + n);
    }
    return got;
}

// ---- hand-made files ----

void put16(std::vector<uint8_t>& b, uint16_t v) {
    // Writes the low byte first, and put32 writes its low half first, so every field comes out
    // little-endian as a RIFF file needs.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, uint16_t(v));
    put16(b, uint16_t(v >> 16));
}

// A format chunk's body: plain (16 bytes) or extensible (40) with the sub-format's tag.
std::vector<uint8_t> format_body(uint16_t tag, uint16_t bits, uint16_t sub_tag = 0) {
    std::vector<uint8_t> b;
    put16(b, tag);
    put16(b, 2);
    put32(b, 48000);
    // Byte rate and block align for two channels: 48000 × 2 × bits / 8 = 48000 × bits / 4, and 2 ×
    // bits / 8 = bits / 4. At 16 bits that is 192000 bytes a second and 4 bytes a frame.
    put32(b, 48000 * bits / 4);
    put16(b, uint16_t(bits / 4));
    put16(b, bits);
    if (tag != 0xFFFE) return b;
    // The extension adds 22 bytes (valid bits, channel mask, a 2-byte tag and 14 more sub-format
    // bytes), which brings the body from 16 to 40 bytes.
    put16(b, 22);
    put16(b, bits);
    put32(b, 3);  // front left and right
    put16(b, sub_tag);
    for (uint8_t v :
         {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        b.push_back(v);
    return b;
}

struct riff {
    // The RIFF size field stays 0, so these tests also show that the reader accepts a file without
    // relying on that field.
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};

    // A chunk with its pad byte after an odd size; `size` overrides the size field.
    riff& chunk(const char* id, const std::vector<uint8_t>& body, int64_t size = -1) {
        bytes.insert(bytes.end(), id, id + 4);
        put32(bytes, size < 0 ? uint32_t(body.size()) : uint32_t(size));
        bytes.insert(bytes.end(), body.begin(), body.end());
        // The pad byte is not counted in the size field, so a reader that did not skip it would
        // land one byte off at the next chunk.
        if (body.size() % 2) bytes.push_back(0);
        return *this;
    }
    void write(const std::string& name) const {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

// A 17-byte body with an odd length, so it always carries a pad byte after it.
const std::vector<uint8_t> list_body = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 3,
                                        0,   0,   0,   'S', 'D', 'R', 0,   0};

}  // namespace

TEST(WaveReader, UnknownChunksAnywhereAreSkippedWithTheirPadBytes) {
    temp_dir d;
    const std::string name = d.file("t.wav");
    // Frames (-1, 32767/32768), (0.5, -0.5), (1/32768, 0).
    std::vector<uint8_t> data;
    // Little-endian 16-bit values divided by 32768: 0x8000 is -32768, giving -1, and 0x7FFF gives
    // 32767/32768. The first value of each pair is left, the second right.
    for (uint16_t v : {0x8000, 0x7FFF, 0x4000, 0xC000, 0x0001, 0x0000}) put16(data, v);
    riff()
        .chunk("LIST", list_body)  // 17 bytes and a pad byte
        .chunk("fmt ", format_body(1, 16))
        .chunk("junk", {1, 2, 3})
        .chunk("data", data)
        .chunk("LIST", list_body)
        .write(name);
    wave_source_result r = open_source(name);
    ASSERT_TRUE(r.source) << r.why;
    // The RIFF header is 12 bytes. The LIST chunk takes 8 + 17 + 1 pad = 26 bytes, fmt takes 8 +
    // 16 = 24, and junk takes 8 + 3 + 1 pad = 12. The data chunk's own 8-byte header comes last,
    // so the samples start at byte 82.
    EXPECT_EQ(r.source->data_offset, 12 + 26 + 24 + 12 + 8);
    EXPECT_FALSE(r.source->size_from_length);
    ASSERT_EQ(r.source->frames, 3u) << "the LIST after the data is no samples";
    const samples s = read_all(*r.source);
    EXPECT_EQ(s.left, (std::vector<float>{-1.0f, 0.5f, 1.0f / 32768}));
    EXPECT_EQ(s.right, (std::vector<float>{32767.0f / 32768, -0.5f, 0.0f}));

    // The format chunk after the data chunk is found all the same.
    riff().chunk("data", data).chunk("fmt ", format_body(1, 16)).write(name);
    r = open_source(name);
    ASSERT_TRUE(r.source) << r.why;
    EXPECT_EQ(read_all(*r.source).left, (std::vector<float>{-1.0f, 0.5f, 1.0f / 32768}));
}

TEST(WaveReader, ExtensibleFloatAndTwentyFourBitPcmAtFullScale) {
    temp_dir d;
    const std::string name = d.file("t.wav");
    std::vector<uint8_t> data;
    put32(data, std::bit_cast<uint32_t>(0.25f));
    put32(data, std::bit_cast<uint32_t>(-2.0f));  // float beyond full scale is kept as it is
    riff().chunk("fmt ", format_body(0xFFFE, 32, 3)).chunk("data", data).write(name);
    wave_source_result r = open_source(name);
    ASSERT_TRUE(r.source) << r.why;
    EXPECT_EQ(r.source->format.kind, sample_kind::ieee_float);
    samples s = read_all(*r.source);
    EXPECT_EQ(s.left, std::vector<float>{0.25f});
    EXPECT_EQ(s.right, std::vector<float>{-2.0f});

    // 24 bits: 0x800000 is -1, 0x7FFFFF just below 1, 0xFFFFFF one step below 0.
    data = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x40};
    riff().chunk("fmt ", format_body(0xFFFE, 24, 1)).chunk("data", data).write(name);
    r = open_source(name);
    ASSERT_TRUE(r.source) << r.why;
    s = read_all(*r.source);
    EXPECT_EQ(s.left, (std::vector<float>{-1.0f, -1.0f / 8388608}));
    EXPECT_EQ(s.right, (std::vector<float>{8388607.0f / 8388608, 0.5f}));

    // Any other sub-format is refused for what it is.
    riff().chunk("fmt ", format_body(0xFFFE, 16, 2)).chunk("data", {}).write(name);
    r = open_source(name);
    EXPECT_FALSE(r.source);
    EXPECT_TRUE(r.format_refused);
    EXPECT_EQ(r.why,
              "is WAVE_FORMAT_EXTENSIBLE of a sub-format other than PCM or float, 2 channels, "
              "48000 Hz");
}

TEST(WaveReader, BrokenLayoutsAreRefusedWithTheirReason) {
    temp_dir d;
    const std::string name = d.file("t.wav");
    // Writes the layout, opens it, checks that it was refused for its structure rather than its
    // format, and returns the stated reason.
    auto why = [&](const riff& f) {
        f.write(name);
        wave_source_result r = open_source(name);
        EXPECT_FALSE(r.source);
        EXPECT_FALSE(r.format_refused);
        return r.why;
    };
    const std::vector<uint8_t> frame = {1, 0, 2, 0};
    EXPECT_EQ(why(riff().chunk("fmt ", format_body(1, 16)).chunk("LIST", list_body)),
              "has no data chunk");
    EXPECT_EQ(why(riff().chunk("LIST", list_body).chunk("data", frame)), "has no format chunk");
    // The LIST chunk starts after the 12-byte header and the 24-byte format chunk, at byte 36. The
    // whole file is 12 + 24 + 26 + 12 = 74 bytes, far short of the 1000 declared.
    EXPECT_EQ(why(riff()
                      .chunk("fmt ", format_body(1, 16))
                      .chunk("LIST", list_body, 1000)
                      .chunk("data", frame)),
              "has a 'LIST' chunk of 1000 bytes at byte 36 that runs past the end of the file "
              "(74 bytes)");
    std::vector<uint8_t> short_format = format_body(1, 16);
    // At 14 bytes the bits-per-sample field is cut off.
    short_format.resize(14);
    EXPECT_EQ(why(riff().chunk("fmt ", short_format).chunk("data", frame)),
              "has a format chunk of only 14 bytes");
}

TEST(WaveReader, ThePlayerStillRefusesWhatOnlyThisReaderReads) {
    temp_dir d;
    const std::string name = d.file("sox.wav");
    // The same rate, channel count and float samples that the recorder writes, so the player's
    // refusal comes from sox's chunk layout rather than from the format.
    ASSERT_TRUE(make_with_sox(name, 96000, 2, "-b 32 -e floating-point"));
    player p;
    EXPECT_FALSE(open_playback(p, name.c_str())) << "sox's fact chunk";
    EXPECT_TRUE(open_source(name).source);
}
