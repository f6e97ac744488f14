#pragma once
// Reading stereo I/Q wave files as other programs write them: the chunks in any order with
// unknown ones (fact, LIST, ...) skipped, 16-, 24- or 32-bit PCM or 32-bit float, plain or
// WAVE_FORMAT_EXTENSIBLE. tolvan-demod reads through this; the wave player keeps to the
// receiver's own layout (record/wave_file.h).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "record/wave_file.h"

enum class sample_kind : uint8_t { pcm, ieee_float, other };

// What the format chunk says.
struct wave_format {
    uint16_t tag = 0;                       // format tag as written (0xFFFE: extensible)
    sample_kind kind = sample_kind::other;  // from the tag, or the extensible sub-format
    uint16_t channels = 0;
    uint32_t sample_rate = 0;  // [Hz]
    uint16_t frame_bytes = 0;  // [bytes] block align
    uint16_t bits = 0;         // [bits] per sample, the container size
};

struct wave_source {
    wave_file file;  // positioned at the next frame to read
    wave_format format;
    int64_t data_offset = 0;          // [bytes] position of the first sample
    uint32_t declared_data_size = 0;  // [bytes] the data chunk size as the header gives it
    bool size_from_length = false;    // the header gave 0 or more than the file holds: the
                                      // frames are what the file holds
    uint64_t frames = 0;              // whole frames in the data
    uint64_t frames_left = 0;         // not read yet
};

struct wave_source_result {
    std::optional<wave_source> source;
    // Without a source: why, to follow the file's name ("has no data chunk", "is 8-bit PCM,
    // 2 channels, 48000 Hz"). format_refused: the file is sound but holds samples that are
    // not read (see wave_format_readable).
    std::string why;
    bool format_refused = false;
};

// 2 channels of 16-, 24- or 32-bit PCM or 32-bit float, packed frames (any rate).
bool wave_format_readable(const wave_format& f);
// "16-bit PCM, 2 channels, 96000 Hz" and the like.
std::string describe_wave_format(const wave_format& f);

// Walks the chunks of an open stream with a length (a file, a memory stream) and takes
// ownership of it. A data size of 0 or beyond the end of the file becomes what the file
// holds, as for the receiver's own recordings; any other chunk running past the end, a
// missing format or data chunk, or samples that are not readable, give no source.
wave_source_result open_wave_source(std::FILE* stream);

// Reads up to 2048 frames into left[k] (first channel) and right[k] as floats in -1..1
// (PCM of b bits divided by 2^(b-1)) and sets the rest of both 2048-entry buffers to 0.
// Returns the frames read: fewer than 2048 at the end of the data or of the file.
int32_t read_source_block(wave_source& s, float* left, float* right);
