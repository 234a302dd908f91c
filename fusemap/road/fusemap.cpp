// The fuse map of a section: the bit array with its accessors, the used-row
// list, the pin maps, the initial state of the map and the patch file.
#include "fusemap.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "errors.h"
#include "output.h"

namespace {

// The single map that every accessor works on; fuseReset and fuseInit replace it whole.
FuseState fuse;

// These size the PROM map string: 128 * 14 = 1792 characters.
constexpr int promRows = 128;
constexpr int promRowWidth = 14;

[[noreturn]] void outsideMap(uint32_t number) {
    errFatal(1028, std::to_string(number).c_str());
}

}  // namespace

void fuseReset() { fuse = FuseState{}; }
const FuseState& fuseState() { return fuse; }
FuseState& fuseBuildState() { return fuse; }
void fuseSetUnbuilt() { fuse.built = false; }
uint32_t fuseCount() { return fuse.nfuses; }

// A value above 1 is reported and written as 0. The range check then makes any fuse number outside
// the map fatal. Fuse 13, for example, is mask 1 << 5 in byte 1.
void fuseSet(uint32_t n, unsigned value) {
    if (value > 1) {
        errReport(1005, "blowing fuse");
        value = 0;
    }
    if (n >= fuse.nfuses) outsideMap(n);
    const uint8_t mask = uint8_t(1u << (n & 7));
    if (value)
        fuse.bits[n >> 3] |= mask;
    else
        fuse.bits[n >> 3] &= uint8_t(~mask);
}

int fuseGet(uint32_t n) {
    if (n >= fuse.nfuses) outsideMap(n);
    return (fuse.bits[n >> 3] >> (n & 7)) & 1;
}

// Fuse first + i takes bit i of value; a count above 32 writes 0 to the fuses past bit 31.
void fuseSetBits(uint32_t first, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) fuseSet(first + i, i < 32 ? (value >> i) & 1 : 0);  // bits past the value are 0
}

// Bit 0 goes to the first fuse; the next count - 1 bits of the low byte go
// to consecutive fuses that start (high byte) + 1 fuses after the first.
void fuseSetBitsGap(uint32_t first, uint32_t value, int count) {
    // Example: value 0x0305 with count 3 sets first to 1, gives a gap of 3 and rest = 2, then
    // writes 0 to first + 4 and 1 to first + 5.
    fuseSet(first, value & 1);
    const uint32_t gap = (value >> 8) & 0xFF;
    const uint32_t rest = (value & 0xFF) >> 1;
    for (int i = 0; i + 1 < count; ++i) fuseSet(first + gap + 1 + i, i < 32 ? (rest >> i) & 1 : 0);
}

// same starts at 1 and drops to 0 at the first fuse that differs from jval, so a width of 0
// reports 1.
int fuseReadRow(uint8_t* buffer, uint32_t first, int width) {
    int same = 1;
    for (int i = 0; i < width; ++i) {
        buffer[i] = uint8_t(fuseGet(first + i));
        if (buffer[i] != fuse.jval) same = 0;
    }
    return same;
}

int fuseRowUsed(uint32_t first) {
    for (uint32_t r : fuse.usedRows)
        if (r == first) return 1;
    return 0;
}

// A row enters the list only the first time it is written. When the list already holds npts rows,
// fatal 1026 is raised before any fuse of the new row is set.
void fuseWriteRow(const uint8_t* image, uint32_t first, int width) {
    if (!fuseRowUsed(first)) {
        if (fuse.usedRows.size() >= fuse.usedRowLimit) errFatal(1026, "");
        fuse.usedRows.push_back(first);
    }
    for (int i = 0; i < width; ++i) fuseSet(first + i, image[i]);
}

// The comparison runs before the write, which overwrites the row; a row not yet in the list never
// counts as different.
bool fuseWriteTermRow(const uint8_t* image, uint32_t first, int width) {
    bool differs = false;
    if (fuseRowUsed(first))
        for (int i = 0; i < width && !differs; ++i) differs = fuseGet(first + uint32_t(i)) != image[i];
    fuseWriteRow(image, first, width);
    return differs;
}

// An index outside the map is ignored, and so is every index when no PROM map was allocated,
// because prom is then empty.
void promSet(int index, int value) {
    if (index >= 0 && index < static_cast<int>(fuse.prom.size())) fuse.prom[index] = char('0' + value);
}

void fuseInit(const DeviceRecord& device, std::span<const SymbolEntry> symbols, const std::string& partno,
              bool isProm) {
    const GeneralRecord& g = device.general;
    uint8_t jval = g.jval;
    if (jval > 1) {
        errReport(1004, "invalid default JEDEC value");
        jval = 0;
    }
    fuse = FuseState{};
    fuse.jval = jval;
    fuse.nfuses = g.nfuses;
    // The array has room for nfuses + 8 bits: 100 fuses take (100 + 8 + 7) / 8 = 14 bytes, while
    // fuseBytes exposes 13 of them.
    fuse.bits.assign((size_t(g.nfuses) + 8 + 7) / 8, 0);
    fuse.usedRowLimit = g.npts;
    fuse.usedRows.reserve(g.npts);
    // The pin maps are indexed by pin number, one slot for each pin and buried resource plus slot
    // 0.
    const size_t pins = size_t(g.npins) + g.nbregs + g.nbcas + g.nbcoms + g.nbins + 1;
    fuse.inputPins.assign(pins, nullptr);
    fuse.outputPins.assign(pins, nullptr);
    if (isProm) fuse.prom.assign(promRows * promRowWidth, char('0' + jval));

    // Every fuse starts at the default value, and the initial ranges then override parts of it.
    for (uint32_t n = 0; n < fuse.nfuses; ++n) fuseSet(n, jval);

    for (const FuseRange& r : device.fuseRanges) {
        // A range whose value is above 1, or whose first or last fuse is outside the map, is
        // reported and skipped whole.
        if (r.value < 2 && r.last < fuse.nfuses && r.first < fuse.nfuses) {
            for (uint32_t n = r.first; n <= r.last; ++n) fuseSet(n, r.value);
        } else {
            errReport(1005, "invalid initial JEDEC value");
        }
    }

    if (g.uesbits != 0) {
        const uint32_t chars = g.uesbits >> 3;
        if (uint64_t(g.uesfuse) + 8ull * chars > fuse.nfuses) {
            errReport(1005, "invalid UES JEDEC number");
            return;
        }
        // Each character fills 8 fuses with its most significant bit first; a Partno shorter than
        // the signature leaves the remaining fuses as they were.
        for (uint32_t c = 0; c < chars && c < partno.size(); ++c) {
            const uint8_t ch = static_cast<uint8_t>(partno[c]);
            for (int b = 0; b < 8; ++b) fuseSet(g.uesfuse + 8 * c + b, (ch >> (7 - b)) & 1);
        }
    }

    // The maps hold pointers into symbols, so the symbol storage must outlive the map. A symbol is
    // an output pin when its cell primitive is 1 and an input pin when its input type is 0.
    for (const SymbolEntry& s : symbols) {
        if (s.pin == 0 || s.pin >= pins) continue;
        if (s.lcell > 0 && size_t(s.lcell) < device.cells.size() && device.cells[s.lcell].prim == 1)
            fuse.outputPins[s.pin] = &s;
        if (s.lin > 0 && size_t(s.lin) < device.inputs.size() && device.inputs[s.lin].itype == 0)
            fuse.inputPins[s.pin] = &s;
    }
}

// Records of 5 bytes: a 32-bit little-endian fuse number and the value.
void fusePatch() {
    FILE* f = std::fopen(fusePatchFile, "rb");
    if (!f) return;
    uint8_t rec[5];
    while (std::fread(rec, 1, 4, f) == 4) {
        const uint32_t n = libGet(rec, 4);
        const int c = std::fgetc(f);
        if (c == EOF) break;  // a record cut short is not applied
        rec[4] = uint8_t(c);
        // A patch value above 1 reaches fuseSet, which reports it and writes 0.
        if (n >= fuse.nfuses) {
            errReport(1005, "invalid fuse.tmp fuse number");
        } else {
            fuseSet(n, rec[4]);
            wpMsgPrintf("WARNING: Fuse %lu is blown to %x\n", static_cast<unsigned long>(n), rec[4]);
        }
    }
    std::fclose(f);
    // The file is deleted after it is read, so each patch is applied only once.
    std::remove(fusePatchFile);
}

// Only (nfuses + 7) / 8 bytes are exposed, which leaves out the extra byte that fuseInit
// allocates.
std::span<const uint8_t> fuseBytesOf(const FuseState& map) {
    return {map.bits.data(), (size_t(map.nfuses) + 7) / 8};
}
std::span<const uint8_t> fuseBytes() { return fuseBytesOf(fuse); }
