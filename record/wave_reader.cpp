/*
 * Opens wave files of several layouts for reading as two-channel float blocks. open_wave_source
 * walks the RIFF chunks by seeking, so it needs a stream with a length, and it takes the first
 * format chunk and the first data chunk. It refuses layouts other than stereo 16-, 24- or 32-bit
 * PCM or 32-bit float, given plainly or as an extensible sub-format. A missing or overlong data
 * size is settled against the file length. read_source_block then converts up to 2048 frames at a
 * time into floats, counting down frames_left.
 */
#include "record/wave_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "record/little_endian.h"

namespace {

constexpr uint16_t tag_pcm = 1;
constexpr uint16_t tag_float = 3;
constexpr uint16_t tag_extensible = 0xFFFE;
constexpr uint32_t extensible_format_bytes = 40;
constexpr size_t chunk_header_bytes = 8;
constexpr size_t max_frame_bytes = 8;  // 2 channels of 32 bits
// The extensible sub-format GUID after its first two bytes, which hold the format tag:
// xxxx0000-0000-0010-8000-00AA00389B71.
constexpr uint8_t sub_format_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

sample_kind kind_of(uint16_t tag) {
    return tag == tag_pcm     ? sample_kind::pcm
           : tag == tag_float ? sample_kind::ieee_float
                              : sample_kind::other;
}

// The format chunk's first n (at most 40) bytes; false when too short for its tag.
bool parse_format(const uint8_t* body, size_t n, wave_format& f) {
    // The first 16 bytes are common to every tag. For the extensible tag all 40 are needed, so a
    // shorter chunk fails here.
    byte_reader r{body, n};
    uint32_t bytes_per_second;
    if (!r.u16(f.tag) || !r.u16(f.channels) || !r.u32(f.sample_rate) || !r.u32(bytes_per_second) ||
        !r.u16(f.frame_bytes) || !r.u16(f.bits))
        return false;
    f.kind = kind_of(f.tag);
    if (f.tag != tag_extensible) return true;
    // cbSize, valid bits per sample, channel mask, then the sub-format GUID.
    const uint8_t* guid = r.take(2 + 2 + 4) ? r.take(16) : nullptr;
    if (!guid) return false;
    // Only when the GUID's tail matches does its leading tag decide the kind. Otherwise kind stays
    // other, which is what kind_of gives for the extensible tag itself.
    if (std::memcmp(guid + 2, sub_format_tail, sizeof sub_format_tail) == 0)
        f.kind = kind_of(get_u16(guid));
    return true;
}

// The chunk's four-character name, with anything unprintable shown as '?'.
std::string chunk_name(const uint8_t* id) {
    std::string s(reinterpret_cast<const char*>(id), 4);
    for (char& c : s)
        if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
    return s;
}

wave_source_result refused(std::string why, bool format = false) {
    wave_source_result r;
    r.why = std::move(why);
    r.format_refused = format;
    return r;
}

float sample(const uint8_t* p, const wave_format& f) {
    if (f.kind == sample_kind::ieee_float) return get_float(p);
    switch (f.bits) {
        case 16:
            // 16-bit samples scale into -1 up to just below 1: -32768 gives -1.
            return float(int16_t(get_u16(p))) * (1.0f / 32768);
        case 24: {
            // Into the top three bytes, then shifted down with its sign.
            const int32_t top =
                int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
            // Example: the bytes FF FF FF give top 0xFFFFFF00, which is -256. The arithmetic shift
            // makes it -1, scaled to -1/8388608.
            return float(top >> 8) * (1.0f / 8388608);
        }
        default:
            // The default branch takes 32-bit PCM, the one remaining PCM width that
            // wave_format_readable accepts.
            return float(int32_t(get_u32(p))) * (1.0f / 2147483648.0f);
    }
}

}  // namespace

bool wave_format_readable(const wave_format& f) {
    const bool bits_ok = f.kind == sample_kind::pcm
                             ? (f.bits == 16 || f.bits == 24 || f.bits == 32)
                             : (f.kind == sample_kind::ieee_float && f.bits == 32);
    // The frame size must match exactly, so that half a frame is where the right channel starts
    // and a frame fits max_frame_bytes. Example: a 24-bit stereo frame is 6 bytes.
    return bits_ok && f.channels == 2 && f.frame_bytes == f.channels * f.bits / 8;
}

std::string describe_wave_format(const wave_format& f) {
    char s[160];
    int n = 0;
    if (f.kind == sample_kind::other)
        n = f.tag == tag_extensible
                ? std::snprintf(s, sizeof s,
                                "WAVE_FORMAT_EXTENSIBLE of a sub-format other than "
                                "PCM or float")
                : std::snprintf(s, sizeof s, "format tag %u (neither PCM nor float)",
                                unsigned(f.tag));
    else
        n = std::snprintf(s, sizeof s, "%u-bit %s%s", unsigned(f.bits),
                          f.kind == sample_kind::pcm ? "PCM" : "float",
                          f.tag == tag_extensible ? " (WAVE_FORMAT_EXTENSIBLE)" : "");
    // n is negative only on an encoding error, so it is held at 0 in that case.
    std::string text(s, size_t(std::max(n, 0)));
    std::snprintf(s, sizeof s, ", %u channel%s", unsigned(f.channels), f.channels == 1 ? "" : "s");
    text += s;
    if (f.kind != sample_kind::other && f.frame_bytes != f.channels * f.bits / 8) {
        std::snprintf(s, sizeof s, " in %u-byte frames", unsigned(f.frame_bytes));
        text += s;
    }
    std::snprintf(s, sizeof s, ", %u Hz", unsigned(f.sample_rate));
    return text + s;
}

wave_source_result open_wave_source(std::FILE* stream) {
    if (!stream) return refused("cannot be read");
    wave_file f(stream);
    const int64_t length = wave_length(f);
    // The walk below seeks to each chunk and compares chunk sizes with the length, so a stream
    // without a length is refused first.
    if (length < 0) return refused("has no length (not a file)");
    uint8_t riff[12];
    if (std::fread(riff, 1, sizeof riff, stream) != sizeof riff ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return refused("is not a RIFF/WAVE file");

    std::optional<wave_format> format;
    int64_t data_offset = -1;
    uint32_t data_size = 0;
    // Chunk after chunk until both are found; each chunk of odd size has a pad byte.
    for (int64_t at = sizeof riff; !(format && data_offset >= 0);) {
        uint8_t h[chunk_header_bytes];
        if (!seek_wave(f, at) || std::fread(h, 1, sizeof h, stream) != sizeof h) break;
        const uint32_t size = get_u32(h + 4);
        const int64_t body = at + int64_t(sizeof h);
        // past_end compares the size with the bytes left after the chunk header, so a size near 4
        // GB cannot overflow the test.
        const bool past_end = int64_t(size) > length - body;
        if (std::memcmp(h, "data", 4) == 0) {
            // Only the first data chunk counts. A data chunk that declares 0, or runs past the
            // end, ends the walk, so no chunk after it is read.
            if (data_offset < 0) data_offset = body, data_size = size;
            // Data up to the end of the file (a recording cut off): nothing can follow.
            if (size == 0 || past_end) break;
        } else if (past_end) {
            char why[160];
            std::snprintf(why, sizeof why,
                          "has a '%s' chunk of %u bytes at byte %lld that runs past the end of "
                          "the file (%lld bytes)",
                          chunk_name(h).c_str(), unsigned(size), (long long)at, (long long)length);
            return refused(why);
        } else if (std::memcmp(h, "fmt ", 4) == 0 && !format) {
            uint8_t b[extensible_format_bytes];
            // At most 40 bytes are read. The rest of a longer chunk is skipped by the step to the
            // next chunk.
            const size_t n = std::min<size_t>(size, sizeof b);
            wave_format w;
            if (std::fread(b, 1, n, stream) != n || !parse_format(b, n, w)) {
                char why[96];
                std::snprintf(why, sizeof why, "has a format chunk of only %u bytes",
                              unsigned(size));
                return refused(why);
            }
            format = w;
        }
        // Example: a 'LIST' chunk of 25 bytes at byte 12 has its body at 20, so the next chunk
        // starts at 20 + 25 + 1 = 46.
        at = body + int64_t(size) + int64_t(size & 1);
    }
    if (!format) return refused("has no format chunk");
    if (data_offset < 0) return refused("has no data chunk");
    if (!wave_format_readable(*format)) return refused("is " + describe_wave_format(*format), true);

    wave_source s;
    s.format = *format;
    s.data_offset = data_offset;
    s.declared_data_size = data_size;
    uint64_t bytes = data_size;
    const uint64_t present = uint64_t(length - data_offset);
    // The rule is the same as in settle_data_size. Example: data at 44, length 1000044, declared
    // 0. The 1000000 bytes of 6-byte frames give 166666 frames, and the division drops the rest of
    // a frame.
    if (data_size != 0 ? data_size > present : present != 0) {
        bytes = std::min<uint64_t>(present, wave_max_data_bytes);
        s.size_from_length = true;
    }
    s.frames = s.frames_left = bytes / format->frame_bytes;
    // The walk left the stream past the last chunk it read, so it returns to the first sample.
    if (!seek_wave(f, data_offset)) return refused("cannot be read");
    s.file = std::move(f);
    wave_source_result r;
    r.source = std::move(s);
    return r;
}

int32_t read_source_block(wave_source& s, float* left, float* right) {
    const size_t frame = s.format.frame_bytes;
    // want is bounded by frames_left, so reading stops at the data size even when the file goes on
    // beyond it.
    const size_t want = size_t(std::min<uint64_t>(block_size, s.frames_left));
    uint8_t buf[block_size * max_frame_bytes];
    // Only whole frames count: the bytes of a trailing partial frame are read but not converted.
    const size_t got = s.file.stream ? std::fread(buf, 1, want * frame, s.file.stream) / frame : 0;
    const size_t half = frame / 2;
    for (size_t k = 0; k < got; ++k) {
        left[k] = sample(buf + k * frame, s.format);
        right[k] = sample(buf + k * frame + half, s.format);
    }
    // Frames past got are zeroed, so both buffers always hold block_size values. A return of 0
    // means the data is used up or could not be read.
    std::fill(left + got, left + block_size, 0.0f);
    std::fill(right + got, right + block_size, 0.0f);
    s.frames_left -= got;
    return int32_t(got);
}
