#pragma once
// Little-endian fields of a wave file's header and samples, read from bytes in memory.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t get_u16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

inline uint32_t get_u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline float get_float(const uint8_t* p) {
    return std::bit_cast<float>(get_u32(p));
}

// Sequential reader over header bytes: every take fails cleanly past the end.
struct byte_reader {
    const uint8_t* bytes;
    size_t n;
    size_t at = 0;

    const uint8_t* take(size_t count) {
        if (count > n - at) return nullptr;
        const uint8_t* p = bytes + at;
        at += count;
        return p;
    }
    bool tag(const char* four) {
        const uint8_t* p = take(4);
        return p && std::memcmp(p, four, 4) == 0;
    }
    bool u16(uint16_t& v) {
        const uint8_t* p = take(2);
        if (p) v = get_u16(p);
        return p != nullptr;
    }
    bool u32(uint32_t& v) {
        const uint8_t* p = take(4);
        if (p) v = get_u32(p);
        return p != nullptr;
    }
};
