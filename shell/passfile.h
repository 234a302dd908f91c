// The fields of the intermediate files' records: a field table entry, its
// little-endian encoding byte by byte, and the 131-byte `PassFileHeader`
// that heads every section of VB, VM, VC and the absolute file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One field of a record: its name, offset and width in bytes; a text field
// is a byte array, every other field an unsigned little-endian number.
struct RecField {
    const char* name;
    uint16_t offset;
    uint16_t width;
    bool text;
};

// Field access on a record; a field outside the record is ignored on write
// and reads as 0 / empty.
void recPutNumber(std::span<uint8_t> record, const RecField& field, uint32_t value);
uint32_t recGetNumber(std::span<const uint8_t> record, const RecField& field);
// Copies at most maxChars characters of text; the rest of the field is 0.
void recPutText(std::span<uint8_t> record, const RecField& field, const char* text, size_t maxChars);
void recPutBytes(std::span<uint8_t> record, const RecField& field, const char* bytes);  // all `width` bytes
std::string recGetText(std::span<const uint8_t> record, const RecField& field);       // up to a NUL or the width

constexpr size_t passHeaderSize = 131;

// `PassFileHeader`, 131 bytes; every byte not in a field is 0.
namespace pfh {
inline constexpr RecField magic{"magic", 0, 2, false};
inline constexpr RecField version{"version", 2, 2, false};
inline constexpr RecField nsym{"nsym", 4, 2, false};
inline constexpr RecField fmt{"fmt", 8, 16, true};
// The absolute file's fuse map identity, in bytes the other files leave 0:
// which map the section programs (pfMap...), its JEDEC fuse checksum, its
// fuse count and the CRC-32 of its fuses.
inline constexpr RecField mapKind{"mapkind", 24, 2, false};
inline constexpr RecField fuseSum{"fusesum", 26, 2, false};
inline constexpr RecField nfuses{"nfuses", 28, 4, false};
inline constexpr RecField fuseCrc{"fusecrc", 32, 4, false};
inline constexpr RecField design{"design", 72, 29, true};
inline constexpr RecField part{"part", 101, 17, true};  // `libent`: a copy of the directory entry
inline constexpr RecField libFlags{"flags", 118, 1, false};
inline constexpr RecField libSize{"size", 119, 4, false};
inline constexpr RecField libOffset{"offset", 123, 4, false};
inline constexpr RecField textlen{"textlen", 129, 2, false};
inline constexpr RecField all[] = {magic, version, nsym, fmt, design, part, libFlags, libSize, libOffset, textlen,
                                   mapKind, fuseSum, nfuses, fuseCrc};
}  // namespace pfh

// `mapKind`: what the identity fields say.
constexpr uint16_t pfMapUnknown = 0;  // nothing: a file written before the fields were
constexpr uint16_t pfMapFuses = 1;    // the section's fuse map, as its JEDEC file holds it
constexpr uint16_t pfMapNone = 2;     // the section has no fuse map of pass C (made outside, if at all)

struct PassFileHeader {
    uint16_t magic = 0;
    uint16_t version = 0;
    uint16_t nsym = 0;
    char fmt[16] = {};
    char design[29] = {};
    char part[17] = {};
    uint8_t libFlags = 0;
    uint32_t libSize = 0;
    uint32_t libOffset = 0;
    uint16_t textlen = 0;
    uint16_t mapKind = pfMapUnknown;
    uint16_t fuseSum = 0;
    uint32_t nfuses = 0;
    uint32_t fuseCrc = 0;
};

void pfEncodeHeader(const PassFileHeader& h, uint8_t out[passHeaderSize]);
PassFileHeader pfDecodeHeader(std::span<const uint8_t, passHeaderSize> in);

// Reads a whole file into *data; false with "cannot open PATH" or "cannot
// read PATH" in *error.
bool recReadWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* error);
