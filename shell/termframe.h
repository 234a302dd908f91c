// The term-frame file: VM<id>, VC<id> and the absolute file <base>.abs.
// Owns the layout of its records (section header, 64-byte symbol entries,
// term frames, markers) as field tables, encoded byte by byte little-endian,
// the writers every pass uses, and a bounded reader of a whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "passfile.h"

constexpr uint16_t tfMagic = 12222;      // VM and VC, version 0
constexpr uint16_t tfAbsMagic = 23333;   // the absolute file
constexpr uint16_t tfAbsVersion = 5;
constexpr size_t tfEntrySize = 64;
constexpr size_t tfFrameHeaderSize = 12;

// Pseudo-variables: column 0 is the constant 0, column 1 the constant 1.
constexpr int tfColFalse = 0;
constexpr int tfColTrue = 1;

// Row kinds: word 0 of a row's `dat` vector.
constexpr uint16_t tfRowLast = 0;       // last row of the frame
constexpr uint16_t tfRowNext = 1;       // another row follows
constexpr uint16_t tfRowGroupEnd = 2;   // last row of the first group of a kept exclusive-or
constexpr uint16_t tfRowDeleted = 4;    // deleted row (pass C)

// `fflags` bits of a frame header.
constexpr uint16_t tfMinMask = 0x0007;      // minimization level
constexpr uint16_t tfEndOfFile = 0x0010;    // markers only
constexpr uint16_t tfEndOfSection = 0x0020; // markers only
constexpr uint16_t tfFieldFrame = 0x0080;   // FIELD and GROUP frames of the absolute file
constexpr uint16_t tfPolChoice = 0x1000;    // programmable-polarity setting chosen

// `SymbolEntry`, 64 bytes.
namespace tfe {
inline constexpr RecField name{"name", 0, 32, true};
inline constexpr RecField ext{"ext", 32, 10, true};
inline constexpr RecField pin{"pin", 42, 2, false};
inline constexpr RecField type{"type", 44, 1, false};
inline constexpr RecField flags{"flags", 45, 1, false};
inline constexpr RecField ord{"ord", 46, 2, false};
inline constexpr RecField spare{"spare", 48, 2, false};
inline constexpr RecField demorg{"demorg", 50, 1, false};
inline constexpr RecField ff{"ff", 51, 1, false};
inline constexpr RecField lin{"lin", 52, 2, false};        // signed
inline constexpr RecField lcell{"lcell", 54, 2, false};    // signed
inline constexpr RecField lptcell{"lptcell", 56, 2, false};// signed
inline constexpr RecField extcode{"extcode", 58, 2, false};
inline constexpr RecField link{"link", 60, 4, false};      // written as 0, never read
inline constexpr RecField all[] = {name, ext, pin, type, flags, ord, spare, demorg, ff, lin, lcell, lptcell, extcode, link};
}  // namespace tfe

// `TermFrame` header, 12 bytes.
namespace tff {
inline constexpr RecField fflags{"fflags", 0, 2, false};
inline constexpr RecField cell{"cell", 2, 2, false};
inline constexpr RecField nvar{"nvar", 4, 2, false};
inline constexpr RecField cnt{"cnt", 6, 2, false};
inline constexpr RecField xorflag{"xorflag", 8, 2, false};
inline constexpr RecField ptmax{"ptmax", 10, 2, false};
inline constexpr RecField all[] = {fflags, cell, nvar, cnt, xorflag, ptmax};
}  // namespace tff

// `flags` bits of a symbol entry.
constexpr uint8_t tfMinl = 0x07;
constexpr uint8_t tfDpol = 0x10;
constexpr uint8_t tfLpol = 0x20;
constexpr uint8_t tfLhsv = 0x40;  // assigned
constexpr uint8_t tfRhsv = 0x80;  // used

struct SymbolEntry {
    char name[33] = {};  // up to 32 characters, NUL-terminated in memory
    char ext[11] = {};   // up to 10 bytes on file
    uint16_t pin = 0;
    uint8_t type = 0;
    uint8_t flags = 0;
    uint16_t ord = 0;
    uint16_t spare = 0;
    uint8_t demorg = 0;
    uint8_t ff = 0;
    int16_t lin = -1;
    int16_t lcell = -1;
    int16_t lptcell = -1;
    uint16_t extcode = 0;
};

struct FrameHeader {
    uint16_t fflags = 0;
    uint16_t cell = 0;
    uint16_t nvar = 0;
    uint16_t cnt = 0;
    uint16_t xorflag = 0;
    uint16_t ptmax = 0;
};

// Words per bit-vector of a row: ((nvar - 1) >> 4) + 2; a row is three
// vectors (`var`, `dat`, `pol`), word 0 of each a control word.
inline size_t tfPtbase(unsigned nvar) { return nvar == 0 ? 1 : ((nvar - 1) >> 4) + 2; }
inline size_t tfRowWords(unsigned nvar) { return 3 * tfPtbase(nvar); }

// Variable i of a vector: bit (i & 15) of word (i >> 4) + 1.
inline bool tfTestBit(const uint16_t* vec, unsigned i) { return (vec[(i >> 4) + 1] >> (i & 15)) & 1; }
inline void tfSetBit(uint16_t* vec, unsigned i) { vec[(i >> 4) + 1] |= uint16_t(1u << (i & 15)); }
inline void tfClearBit(uint16_t* vec, unsigned i) { vec[(i >> 4) + 1] &= uint16_t(~(1u << (i & 15))); }
// The `dat` and `pol` vectors of a row whose vectors are `width` words each.
inline const uint16_t* tfRowDat(const uint16_t* row, size_t width) { return row + width; }
inline const uint16_t* tfRowPol(const uint16_t* row, size_t width) { return row + 2 * width; }

// A frame as data: its header and `cnt` rows of tfRowWords(nvar) words
// (var, dat, pol in that order for each row).
struct TermFrame {
    FrameHeader header;
    std::vector<uint16_t> body;
    uint16_t* row(size_t r) { return body.data() + r * tfRowWords(header.nvar); }
    const uint16_t* row(size_t r) const { return body.data() + r * tfRowWords(header.nvar); }
};

// Codecs of the records.
void tfEncodeEntry(const SymbolEntry& e, uint8_t out[tfEntrySize]);
SymbolEntry tfDecodeEntry(std::span<const uint8_t, tfEntrySize> in);
void tfEncodeFrameHeader(const FrameHeader& h, uint8_t out[tfFrameHeaderSize]);
FrameHeader tfDecodeFrameHeader(std::span<const uint8_t, tfFrameHeaderSize> in);

// Writers: each writes its record and flushes the stream; false on a short
// write or a stream error after the flush (the caller reports its own
// "disk write error" with the file name).
bool tfWriteHeader(FILE* f, const PassFileHeader& h, const char* texts);  // texts: h.textlen bytes
bool tfWriteEntry(FILE* f, const SymbolEntry& e);
bool tfWriteEntries(FILE* f, std::span<const SymbolEntry> entries);
bool tfWriteFrameHeader(FILE* f, const FrameHeader& h);
bool tfWriteFrameBody(FILE* f, const uint16_t* words, size_t count);  // count 16-bit words
bool tfWriteFrame(FILE* f, const FrameHeader& h, const uint16_t* body);  // cnt * tfRowWords(nvar) words
bool tfWriteMarker(FILE* f, uint16_t flags);  // tfEndOfSection or tfEndOfFile
// Bytes as they are (a record copied unchanged from another file).
bool tfWriteBytes(FILE* f, const void* bytes, size_t size);

// One section of a term-frame file as read back.
struct TfSection {
    PassFileHeader header;
    std::string texts;                  // the HeaderTexts block, textlen bytes
    std::vector<SymbolEntry> entries;   // nsym entries
    std::vector<TermFrame> frames;      // every frame up to the marker
    uint16_t marker = 0;                // tfEndOfSection or tfEndOfFile; 0 when the file ended first
};

struct TfContents {
    std::vector<TfSection> sections;
};

// Reads a whole term-frame file (VM, VC or .abs). Every count is checked
// against the bytes left; a file that ends inside a record stops the reading
// with a message in *error saying where (what was read so far stays in *out).
// Returns true when the file was read to its end marker.
bool tfReadFile(std::span<const uint8_t> data, TfContents* out, std::string* error);
bool tfReadPath(const std::string& path, TfContents* out, std::string* error);
// Writes contents back through the writers: per section header, texts,
// entries, frames and its marker (none when the section had none).
bool tfWriteContents(FILE* f, const TfContents& contents);

// The file as readable text: per section the header fields, the texts, every
// entry field, each frame's header and its rows as three bit strings with
// the row kind. tfdump prints this; the tests compare it with expected files.
std::string tfFormatText(const TfContents& contents);
