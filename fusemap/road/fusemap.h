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
// Enters the row in the used-row list (once) and writes the image.
void fuseWriteRow(const uint8_t* image, uint32_t first, int width);
// A term's row, whatever its terms: written as fuseWriteRow does; true when
// a term wrote the row before and it held other fuses, so that two owners
// ask different things of one row.
bool fuseWriteTermRow(const uint8_t* image, uint32_t first, int width);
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
std::span<const uint8_t> fuseBytesOf(const FuseState& map);
// The state as the build of a section's map changes it: the cursor, the
// PROM map and the flags.
FuseState& fuseBuildState();
