// The build of a section's fuse map from its OR-term chains: every chain
// programmed row by row into the map, through the family routing where the
// family has its own, and the configuration bits of the cells and inputs.
#pragma once

#include <cstdint>

#include "road/fusemap.h"
#include "road/section.h"

// Builds the map once per section (never on arch 8 or 9): the initial map,
// the xl78c800's buried chains, the v5000 routing, every other chain of
// the OR-term table in cell-id order, the input configuration bits, the
// v2500b steering and fuse.tmp. False when no map is built for the
// section: arch 8 or 9, or slot 8 "1".
bool fuseBuild(SectionContext& sec, LibraryContext& lib);
void fuseProgramEntry(LibraryContext& lib, SectionContext& sec, const OrTermEntry& entry);
// One term into the row at the cursor; the senses of its literals become
// those programmed.
void fuseProgramTerm(LibraryContext& lib, SectionContext& sec, FrameTerm& term, int alternate, int owner);
// Writes a term's row (constant or not) for the owner symbol: a row that a
// term wrote before with other fuses is error 13 on the owner (not on arch 3
// nor with slot 8 "1").
void fuseProgramRow(const LibraryContext& lib, SectionContext& sec, const uint8_t* image, uint32_t row, int width,
                    int owner);
// The OR connections of the term's owners at the cursor.
void fuseProgramOwners(LibraryContext& lib, SectionContext& sec, const FrameTerm& term);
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

