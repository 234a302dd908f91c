// The POF file of the max5 family (option j): a file header, eleven packets
// of texts, the security flag and the fuse array in the packet layout of
// the EPM5032, and a CRC packet over every byte before it.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "road/view.h"

constexpr int pofPackets = 12;

// One step of the running CRC (start 65535, polynomial 0x8408, lowest bit
// first); the CRC packet holds the result with every bit inverted.
uint16_t pofCrcByte(uint16_t crc, uint8_t byte);

// What the file is made of besides the fuse array.
struct PofJob {
    std::string serial;     // argument slot 7
    std::time_t created = 0;
    std::string texts;      // the section's HeaderTexts block
    bool security = false;  // option g
};
// The whole file from a fuse array; fuses at or beyond nfuses read as 0.
std::vector<uint8_t> pofImage(const PofJob& job, std::span<const uint8_t> fuses, uint32_t nfuses);

// <dir><base>.pof after the source from the section's fuse map (nothing
// without it), an open failure fatal 1, a write error fatal 10 (and no cut
// file left).
void pofWrite(const WriterView& view);
