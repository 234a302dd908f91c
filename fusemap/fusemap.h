// The fuse map: one bit per fuse of the device (fuse n is bit n & 7 of byte
// n >> 3; 0 intact, 1 blown), its accessors, the used-row list, the pin maps,
// the initial state (default value, initial ranges, user signature) and the
// patch file fuse.tmp that an outside producer may leave.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "library.h"
#include "termframe.h"

constexpr const char* fusePatchFile = "fuse.tmp";
constexpr int fuseMaxRowWidth = 200;

// Where the programming of one OR-term chain stands.
struct FuseCursor {
    int andCols = 0;      // `jwidth` of the product-term cell
    int orCols = 0;       // its OR columns
    int width = 0;        // fuses of one row
    uint32_t row = 0;     // first fuse of the current row
    uint32_t second = 0;  // first fuse of the second array
    uint32_t orPtr = 0;   // OR column of the current term (arch 1 and 2)
    uint32_t base = 0;    // xl78c800: first fuse of the output's column connections
    int terms = 0;        // terms counted
};

struct FuseState {
    std::vector<uint8_t> bits;               // nfuses + 8 bits
    uint32_t nfuses = 0;
    uint8_t jval = 0;
    std::vector<uint32_t> usedRows;          // first fuse of every row written
    size_t usedRowLimit = 0;                 // `npts`
    std::vector<const SymbolEntry*> inputPins, outputPins;
    std::string prom;                        // PROM map: 128 rows of 14 characters
    bool built = false;                      // the map of the current section is complete
    bool promMode = false;                   // rows go to the PROM map (a PROM-decoded output)
    FuseCursor cursor;
};

void fuseReset();                  // per call: no map
const FuseState& fuseState();
void fuseSetUnbuilt();             // a new section builds its map again

// The accessors. A fuse number at or beyond the map is fatal internal 1028.
void fuseSet(uint32_t fuse, unsigned value);
int fuseGet(uint32_t fuse);
uint32_t fuseCount();
void fuseSetBits(uint32_t first, uint32_t value, int count);
void fuseSetBitsGap(uint32_t first, uint32_t value, int count);
// Copies a row into buffer (one byte per fuse); 1 when every fuse is `jval`.
int fuseReadRow(uint8_t* buffer, uint32_t first, int width);
int fuseRowUsed(uint32_t first);
void fuseWriteRow(const uint8_t* image, uint32_t first, int width);
void promSet(int index, int value);

// The initial map of a section: allocation, `jval`, the FuseRange records,
// the user signature from the Partno text, the pin maps over the symbols.
void fuseInit(const DeviceRecord& device, std::span<const SymbolEntry> symbols, const std::string& partno,
              bool isProm);
// Applies fuse.tmp of the current directory when it exists, then deletes it.
void fusePatch();
// The fuse map bytes, for the writers: (nfuses + 7) / 8 of them, the bits
// beyond the map 0.
std::span<const uint8_t> fuseBytes();

// --- The build of a section's map from the OR-term chains ---
struct SectionContext;
struct FrameRecord;
struct OrTermEntry;

// Builds the map once per section (never on arch 8 or 9): the initial map,
// the xl78c800's buried chains, the v5000 routing, every other chain of
// the OR-term table in cell-id order, the input configuration bits, the
// v2500b steering and fuse.tmp. False when no map is built for the
// section: arch 8 or 9, or slot 8 "1".
bool fuseBuild(SectionContext& sec, LibraryContext& lib);
void fuseProgramEntry(LibraryContext& lib, SectionContext& sec, const OrTermEntry& entry);
void fuseProgramTerm(LibraryContext& lib, SectionContext& sec, const uint16_t* dat, uint16_t* pol, int alternate,
                     int owner);
void fuseProgramOwners(LibraryContext& lib, SectionContext& sec, const uint16_t* var);
// The cell of a symbol's index in the device's table, or null.
const CellRecord* fuseCellAt(const DeviceRecord& device, int index);
// A column of a row named by the device record; one outside the row is
// fatal internal 1028.
int fuseColumn(int col, int width);
// The input record the literal of the column reads (with the alternate
// switch, the last record on its pin) and in invert whether its sense is
// turned on the way: the symbol's dpol, the feedback inversion of its cell
// and of the companion cell its ctype names. Null when the symbol has no
// input record (internal error 1008, counted).
const InputRecord* fuseLiteralInput(LibraryContext& lib, SectionContext& sec, int column, int alternate, int* invert);
void fuseCellConfig(LibraryContext& lib, SectionContext& sec, int owner);
void fuseInputConfig(LibraryContext& lib, SectionContext& sec);

