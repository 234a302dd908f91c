// The JEDEC programming file: header texts, the Q, G and F fields, one L
// row per 32 fuses (rows of 0 left out), the fuse checksum, and the
// transmission checksum of every byte from STX through ETX.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <vector>

constexpr int jedLabels = 8;  // Name, Partno, Revision, Date, Designer, Company, Assembly, Location
extern const char* const jedLabelNames[jedLabels];

// What one JEDEC file is written from.
struct JedecJob {
    std::string sourcePath;      // argument slot 5
    std::string design;          // the section's design name
    bool nameFromSource = false; // option n
    bool security = false;       // option g
    FILE* listing = nullptr;     // option l: the checksum lines go there
    std::string device;          // the `part` of the section's directory entry
    std::string libRev;          // the library header's `rev`
    unsigned libNumber = 0;      // the library header's number after its magic
    unsigned devrev = 0;
    std::time_t created = 0;     // start of the call
    std::string texts;           // the section's HeaderTexts block
    unsigned npins = 0;
};

struct JedecSums {
    uint16_t fuse = 0;
    uint16_t transmit = 0;
};

void jedReset();
// The local time t as Www Mmm dd hh:mm:ss yyyy and a newline, the day
// padded with a blank: the "Created" line of every output header.
std::string jedCreatedText(std::time_t t);
// The header block after STX: the device and library line, the creation
// date and the eight header texts (a header text's '*', STX and ETX made
// blanks when safe is set, so that it cannot end the JEDEC header).
std::string jedHeaderBlock(const JedecJob& job, bool safe);
// The k-th NUL-terminated text of a HeaderTexts block ("" past its end).
std::string jedHeaderText(const std::string& block, int k);
// <dir><base>.jed after the source with option n, else after the design
// name; "no_name" gives warning 9 first.
std::string jedFileName(const JedecJob& job);
// The name of a download file of the extension (with its dot), as the JEDEC
// file's; the warning then names the file no_name<extension>.
std::string jedOutputName(const std::string& sourcePath, const std::string& design, bool fromSource,
                          const char* extension);
// The fuse checksum of a map: bytes of 8 fuses, fuse 8k in bit 0 of byte k.
uint16_t jedFuseChecksum(std::span<const uint8_t> bytes, uint32_t nfuses);
// The first fuse at or after from whose value is 1; nfuses + 1 when none.
uint32_t jedNextSetFuse(std::span<const uint8_t> bytes, uint32_t from, uint32_t nfuses);
// Writes the whole file to an open text stream from the fuse map bytes.
JedecSums jedWriteStream(FILE* stream, const JedecJob& job, std::span<const uint8_t> bytes, uint32_t nfuses);
// Creates the file, writes it from the current fuse map (built by the
// caller) and closes it. Open failure is fatal 1, a write error fatal 10;
// a fatal error while the file is open removes it.
JedecSums jedWrite(const JedecJob& job);

// Whether the file the job's JEDEC file would replace holds another design:
// a JEDEC file whose Name line is not the job's. Error 26 then names the
// file and that design, and the caller writes nothing (the call fails, and
// every earlier file stays). A file named after the source (option n) is the
// source's own, and "no_name" designs share theirs.
bool jedHoldsOtherDesign(const JedecJob& job);

struct WriterView;
// What the JEDEC file of a section is written from.
JedecJob jedJobOf(const WriterView& view);
// The JEDEC file of a section (option j): nothing on arch 9, or when the
// section's fuse map is not built (arch 8, slot 8 "1"), or when the name
// holds another design's file.
void jedWriteSection(const WriterView& view);
// The JEDEC files the call wrote, for their lock at the commit.
std::vector<std::string> jedWrittenNames();
// The check of jedHoldsOtherDesign again, on every JEDEC file the call
// wrote, as the names stand at the commit (under their lock): the text of
// error 26 for each name that now holds another design's file.
std::vector<std::string> jedWrittenHeldByOthers();
