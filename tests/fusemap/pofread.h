// The tests' own POF reader: the file header and the packets as tag, place
// and data; and an independent CRC-16/X.25 to judge the CRC packet.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// CRC-16/X.25 written the other way round: bytes and result reflected
// around the polynomial 0x1021 taken most significant bit first.
inline uint16_t crcX25(const uint8_t* p, size_t n) {
    auto reflect = [](uint32_t v, int bits) {
        uint32_t r = 0;
        for (int i = 0; i < bits; ++i)
            if (v & (1u << i)) r |= 1u << (bits - 1 - i);
        return r;
    };
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint16_t(reflect(p[i], 8) << 8);
        for (int k = 0; k < 8; ++k) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return uint16_t(reflect(crc, 16) ^ 0xFFFF);
}

struct Packet {
    uint16_t tag = 0;
    size_t at = 0;  // offset of the tag in the file
    std::vector<uint8_t> data;
};

struct PofFile {
    std::string magic;
    unsigned count = 0;
    std::vector<Packet> packets;
};

inline unsigned le(const std::vector<uint8_t>& b, size_t at, int n) {
    unsigned v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + size_t(i));
    return v;
}

inline ::testing::AssertionResult readPof(const std::vector<uint8_t>& b, PofFile& out) {
    if (b.size() < 12) return ::testing::AssertionFailure() << "short header";
    out.magic.assign(b.begin(), b.begin() + 4);
    if (le(b, 4, 2) != 0 || le(b, 6, 2) != 1) return ::testing::AssertionFailure() << "header words";
    out.count = le(b, 8, 4);
    size_t p = 12;
    while (p < b.size()) {
        if (p + 6 > b.size()) return ::testing::AssertionFailure() << "cut packet head at " << p;
        Packet k;
        k.tag = uint16_t(le(b, p, 2));
        k.at = p;
        const size_t len = le(b, p + 2, 4);
        if (p + 6 + len > b.size()) return ::testing::AssertionFailure() << "packet past the end at " << p;
        k.data.assign(b.begin() + long(p + 6), b.begin() + long(p + 6 + len));
        out.packets.push_back(k);
        p += 6 + len;
    }
    return ::testing::AssertionSuccess();
}
