// The routing tables pass C carries for the families whose programming the
// row-by-row build does not cover: product-term groups that ep312 and ep324
// outputs lend each other, the steering fuses of the v2500b, the lcc
// packages' pin numbers; the connection bits of cells that carry them; and
// the outputs decoded from a PROM-like array.
#pragma once

#include <cstdint>
#include <vector>

#include "road/section.h"

// Six 16-bit words, then rows, term counts and selector fuses of the four
// groups. The v2500b reads the alias as its partner pin, neighbour B as its
// flag, rows 1 and 2 as its fuses B and C and selector 1 as its fuse F.
struct RouteEntry {
    uint16_t pin, alias, nbA, nbB, avail, req;
    uint32_t row[4], count[4], sel[4];
};

// An lcc package's replacement of an entry's first four words.
struct LccPins {
    uint16_t pin, alias, nbA, nbB;
};

void rtReset();
// The section's table as delivered (none outside the three families),
// renumbered for an lcc package: counts used up, requests and loans of an
// earlier section never reach the next one.
void rtSelect(const DeviceFamily& family);
const std::vector<RouteEntry>& rtTable();
void rtRenumberLcc(const LccPins* pins, size_t count);
// The entry whose pin is the number, else the one whose alias is; null.
RouteEntry* rtFindEntry(int number);
// The entry borrows 4 terms from the neighbour of that number.
void rtLend(RouteEntry& entry, int neighbour);
void rtShareTerms();
// ep312/ep324: requests, loans, and the capacities the limit check sees.
void rtEp3xxSetup(SectionContext& sec, LibraryContext& lib);

// The group selection of a routed ep312/ep324 output while its frame is
// programmed: rtGroupStart picks the first group with terms (false when the
// cell's pin has no routing entry), rtGroupTerm counts one programmed term.
bool rtGroupStart(int pin, uint32_t* row);
void rtGroupTerm(uint32_t* row, bool termsRemain);
void rtGroupEnd();

// v2500b: the steering fuses from the outputs' term counts and partners.
void rtV2500b(SectionContext& sec, LibraryContext& lib);

// The connection bits of the owner's cell: the value of the connection
// record that joins the owner's pin to the first literal of its frame.
void rtConnectionBits(LibraryContext& lib, SectionContext& sec, uint32_t first, int owner, int count);
// A peer record of the symbol's connection group with the pin and type;
// -1 none.
int libFindSymbolConnection(const DeviceRecord& device, const SymbolEntry* symbol, int pin, int type);

// Sets every word of the PROM map that a row of it selects: fuse F + 21 x
// address := 1.
void promDecode(uint32_t outputFuse);

// A fuse that a table or a device record names; one beyond the map is
// internal error 1005, counted, and not written.
void rtSetFuse(uint32_t fuse, unsigned value);
