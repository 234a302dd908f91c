// What a JEDEC file of pass C says about the design it belongs to: the lines
// of its header that name the device and the design, and its fuse map (the
// QF, F, L and C fields), read back by pass C before it replaces a file and
// by the simulator before it writes test vectors into one; and the fuse
// map's compile identity that the absolute file carries.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A header text as the header holds it: '*', STX and ETX, which would end
// the header early, become blanks.
std::string jfHeaderSafe(std::string text);
// One labelled header line: the label padded to 16 columns, the text and a
// newline (cut, as the writer's buffer cuts it, at 511 characters).
std::string jfHeaderLine(const char* label, const std::string& text);
// The device line: "Device", the part name, the library's revision text and
// number and the device's revision.
std::string jfDeviceLine(const std::string& part, const std::string& libRev, unsigned libNumber, unsigned devrev);

// The fuse map's identity: CRC-32 (as zlib computes it) of its bytes, fuse n
// in bit n & 7 of byte n >> 3, the bits beyond nfuses taken as 0.
uint32_t jfFuseCrc(std::span<const uint8_t> bytes, uint32_t nfuses);

// The fuse checksum of the C field: the 16-bit sum of the map's bytes, the
// bits beyond nfuses taken as 0.
uint16_t jfFuseSum(std::span<const uint8_t> bytes, uint32_t nfuses);

// A JEDEC text as read (line ends CR LF or LF). Every field is what the file
// says; a field it lacks reads as absent.
struct JedecFacts {
    bool hasEtx = false;    // an STX and an ETX after it
    bool complete = false;  // an STX, a '*' that ends the header, and an ETX after it
    std::string header;     // from the STX to the first '*', carriage returns left out
    bool hasFuseCount = false;
    uint32_t fuseCount = 0;  // QF
    bool hasChecksum = false;
    uint16_t checksum = 0;   // C
    // The map of the L fields over the F default, as jfFuseCrc takes it;
    // false when an L field is not one (a fuse beyond QF, a character other
    // than 0 and 1) or the map was not asked for.
    bool mapRead = false;
    uint32_t fuseCrc = 0;
    uint16_t fuseSum = 0;  // of the map read, as jfFuseSum takes it
    // Complete, and its last field ended: nothing but blanks between the
    // last '*' and the ETX.
    bool fieldsEnded = false;
    // The four hexadecimal digits after the ETX, and the sum of every byte
    // from the STX up to and including the ETX, masked with 127, that they
    // should give. After the ETX stand four digits or none, then only
    // blanks; anything else is no checksum the file could be said to carry.
    bool hasTransmit = false;
    bool transmitMalformed = false;
    uint16_t transmit = 0;
    uint16_t transmitSum = 0;
};
// Reads the fields; the fuse map only when readMap is set and QF is at most
// maxFuses (a damaged count never sizes a buffer).
JedecFacts jfRead(std::string_view text, bool readMap, uint32_t maxFuses);
// The header line that begins with the label padded to 16 columns, without
// its newline; empty when there is none.
std::string jfFindLine(const JedecFacts& facts, const char* label);
// Whether the file's line of the label is the one the writer makes of the
// text (a line the writer cut is compared as far as it reaches).
bool jfLineIs(const JedecFacts& facts, const char* label, const std::string& text);
// The first limit bytes of the regular file at path (never through a link,
// never waiting on a pipe); false when there is none or it cannot be read.
bool jfReadHead(const std::string& path, size_t limit, std::string* text);

// Whether the file's device line names the part.
bool jfDeviceIs(const JedecFacts& facts, const std::string& part);
// The text of the file's line of the label (after the 16 columns) as a
// message quotes it (txtPrintable: a NUL as \x00); empty when there is none.
std::string jfLineText(const JedecFacts& facts, const char* label);
